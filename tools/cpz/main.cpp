// cpz build [--watch] SRC OUT | extract ISSUEDIR SRC | info ISSUEDIR | text [--tokens] ISSUEDIR PAGE | dump [--json] ISSUEDIR |
// html [--single-file] [--source SRC] ISSUEDIR OUT | epub [--source SRC] ISSUEDIR OUT.epub | search TEXT ISSUEDIR... |
// notes ISSUEDIR [-o FILE]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cpz.h"
#include "base/state.h"
#include "platform/dos.h"
#include "platform/version.h"
#include "store/issue.h"
#include "store/pagetokens.h"

namespace {

// Both the answer to a help request and the reply to a bad command line print this one text, so a
// command form added to main has to be added here too. The exit statuses it promises are a
// contract for scripts: what the command functions return goes out of main unchanged.
const char UsageText[] =
    "Usage: cpz build SRC OUT        build 20.cpz (and loose files) from a source tree\n"
    "       cpz build --watch SRC OUT  build, and build again whenever the source changes\n"
    "       cpz extract ISSUEDIR SRC  write a source tree that builds the same archive\n"
    "       cpz info ISSUEDIR         directory, sections, pages and layouts\n"
    "       cpz text ISSUEDIR PAGE    a page's bytes as text with escapes\n"
    "       cpz text --tokens ISSUEDIR PAGE  the page as the reader reads it: a token a line\n"
    "       cpz dump ISSUEDIR         everything the archive holds, field by field\n"
    "       cpz dump --json ISSUEDIR  what the reader takes from it, as one JSON object\n"
    "       cpz html [--source SRC] ISSUEDIR OUTDIR  the issue as HTML pages with their\n"
    "                                 pictures (SRC: their alternative texts)\n"
    "       cpz html --single-file [--source SRC] ISSUEDIR OUT.html  the whole issue as one\n"
    "                                 HTML file\n"
    "       cpz epub [--source SRC] ISSUEDIR OUT.epub  the issue as an EPUB 3 book\n"
    "       cpz search TEXT ISSUEDIR...  lines holding TEXT, as CODE PAGE: line\n"
    "       cpz notes ISSUEDIR [-o FILE]  the issue's notes as Markdown\n"
    "       cpz --help | -h | --version\n"
    "The issue toolchain of the reader. ISSUEDIR is a directory holding 20.cpz; SRC is an\n"
    "issue's source tree (manifest.txt, mensajes.txt, seccionNN.txt, pictures).\n"
    "search folds case and accents as the reader's search does.\n"
    "Exit status: 0 on success, 1 when the work failed (the reason is on standard error)\n"
    "or search found nothing, 2 for a bad command line.\n";

// A bad command line: the usage on standard error.
int Usage()
{
    // Standard error keeps the usage out of output that a script may be capturing. Returning the
    // status lets a caller end with "return Usage();", and 2 stays distinct from the 1 of failed
    // work.
    std::fputs(UsageText, stderr);
    return 2;
}

// Running sums over one Info call, in bytes: the unpacked text, then its size under each of the
// two packers. Nothing resets them, which holds because a run of the program carries out a single
// command.
uint32_t TextTotal = 0, OptimalTotal = 0, GreedyTotal = 0;

// Sizes of the loaded text packed by cpz and by the classic greedy parse.
void CountPacking()
{
    // Works on whatever section was loaded last, so it has to follow a successful LoadForTool and
    // come before the next one; calling it twice for one load would count that text twice.
    const Bytes text(CurrentIssue().Sections.SectionBuffer, CurrentIssue().Sections.SectionBuffer + CurrentIssue().Sections.SectionLength);
    TextTotal += CurrentIssue().Sections.SectionLength;
    OptimalTotal += uint32_t(PackOptimal(text).size());
    GreedyTotal += uint32_t(PackGreedy(text).size());
}

int Info(const std::string& dir)
{
    if (!ShowIssueOf(dir)) return 1;
    const IssueDirectoryRecord& d = CurrentIssue().Directory;
    std::printf("issue %s, archive mode %d, %d sections, last page %u\n", d.IssueCode.c_str(), d.ArchiveMode,
                d.SectionCount, d.LastPage);
    // Section 0 stands for the message catalogue. It must be loaded before the next line prints,
    // since the text length, the fixed message count and the list bounds are read from the loaded
    // state, not from the directory.
    if (!LoadForTool(0, MessageChunkPage)) return 1;
    CountPacking();
    // A chunk's stored size sits one entry past its number: with 20 sections the messages are
    // chunk 21 and their size is ChunkTable[22]. The section lines below follow the same rule with
    // ChunkTable[s + 1].
    std::printf("messages: chunk %d, %u bytes stored, %u unpacked, %d fixed messages, list %d..%d, key %u\n",
                d.SectionCount + 1, d.ChunkTable[d.SectionCount + 2], CurrentIssue().Sections.SectionLength, CurrentIssue().Messages.FixedMessageCount, CurrentIssue().Messages.ListFirst,
                CurrentIssue().Messages.ListLast, d.SectionKey[0]);
    for (int16_t s = 1; s <= d.SectionCount; ++s) {
        // Section 1 is shown from page -2, so that the pages before its SectionStart entry are
        // included. A section ends one page before the next one starts: starts of 10 and 25 give
        // 10..24.
        int16_t first = s == 1 ? -2 : d.SectionStart[s];
        std::printf("section %2d: pages %d..%d, key %3u, %s, chunk at %u, %u bytes", s, first, d.SectionStart[s + 1] - 1,
                    d.SectionKey[s], d.SectionPacked[s] ? "packed" : "stored", ChunkOffset(d, s), d.ChunkTable[s + 1]);
        if (s >= 11 && s <= 13) std::printf(" (read from chunk 11)");
        // From here on, first is a page that really lies in the section, which the load below
        // needs; the range was printed before it could change. A section without pages ends its
        // line here and adds nothing to the totals.
        if (!FirstPageOfSection(CurrentIssue().Directory, s, first)) {
            std::printf(", absent: no page lies in it\n");
            continue;
        }
        if (!LoadForTool(s, first)) return 1;
        std::printf(", %u bytes of text, %d pages, %d strings\n", CurrentIssue().Sections.SectionLength, CurrentIssue().Sections.IndexedPages, CurrentIssue().Sections.SectionStringCount);
        CountPacking();
    }
    std::printf("all text: %u bytes; packed %u bytes by cpz, %u by a greedy parse\n", TextTotal, OptimalTotal, GreedyTotal);
    if (d.JumpCount) {
        std::printf("jump list:");
        for (int i = 1; i <= d.JumpCount; ++i) std::printf(" %d", d.JumpList[i]);
        std::printf("\n");
    }
    // The slots number one more than the pictures, because slot 1 holds a starting displacement
    // instead of a size. The test keeps an issue with no slots from showing -1 pictures.
    std::printf("pictures: %d, offsets from %u\n", d.PictureSlots > 0 ? d.PictureSlots - 1 : 0, ArchivePictureBase(d));
    // Only sizes are stored, so each offset is the sum of what precedes it. With a base of 1000,
    // slot 1 at 20 and slot 2 at 300, picture 1 is at 1020 and picture 2 at 1320.
    uint32_t at = ArchivePictureBase(d) + (d.PictureSlots > 0 ? d.PictureTable[1] : 0);
    for (int i = 2; i <= d.PictureSlots; ++i) {
        std::printf("  picture %d at %u, %u bytes\n", i - 1, at, d.PictureTable[i]);
        at += d.PictureTable[i];
    }
    std::printf("layouts (first page, columns, title, tint, background, font, column chars):\n");
    for (int r = 0; r < d.LayoutCount; ++r) {
        const PageLayoutRecord& l = d.PageLayout[r];
        // The cast shows first pages below zero with their sign: a stored 65534 prints as -2.
        std::printf("  %2d: %6d %3d %4d %3d %4d %4d %4u\n", r, int16_t(l.FirstPage), l.Columns, l.TitleMessage, l.Tint,
                    l.Background, l.Font, l.ColumnChars);
    }
    return 0;
}

// A page's tokens, one a line: the offset in its section, the kind of its code and its bytes
// as source text (a line end inside a token written as its codes).
void PrintTokens(const PageRange& r)
{
    // Token positions are offsets into the loaded section, not into the page, so the page's
    // section must still be the loaded one while the walk runs.
    const PageBytes bytes = SectionBytes();
    TokenCursor walk = PageWalk(r.Start, r.End, Walker::SourceText);
    PageToken t;
    while (NextToken(bytes, walk, t)) {
        Bytes token;
        for (uint32_t i = t.Start; i < t.End; ++i) token.push_back(bytes[i]);
        std::string text = EncodeSourceText(token);
        // Drops the line end that closes the encoded text, so that only line ends inside the token
        // are left for the loop below.
        text.pop_back();
        // The replacement contains no line end itself, so searching again from the same position
        // moves on and the loop ends.
        for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at))
            text.replace(at, 1, "\\<CR>\\<LF>");
        std::printf("%u\t%s\t%s\n", t.Start, CodeKindName(CodeRow(t.Code).Kind), text.c_str());
    }
}

int Text(const std::string& dir, const std::string& pageText, bool tokens)
{
    char* end = nullptr;
    const long page = std::strtol(pageText.c_str(), &end, 10);
    // Rejects trailing characters, as in "12x", and numbers that the casts to int16_t below would
    // change. It runs before the issue is opened, so a bad page number gives status 2, not 1.
    if (*end || page < -32768 || page > 32767) return Usage();
    if (!ShowIssueOf(dir)) return 1;
    const int16_t s = SectionOfPage(int16_t(page));
    // A page in section 0 belongs to the message catalogue and has no page range: the whole
    // message buffer is printed, with or without --tokens. The buffer counts from 1, hence the + 1
    // at both ends.
    if (s == 0) {
        if (!LoadForTool(0, int16_t(page))) return 1;
        Bytes text(CurrentIssue().Messages.MessageBuffer + 1, CurrentIssue().Messages.MessageBuffer + 1 + MessageBufferSize);
        std::fputs(EncodeSourceText(text).c_str(), stdout);
        return 0;
    }
    if (!LoadForTool(s, int16_t(page))) return 1;
    const PageRange r = LoadPage(int16_t(page));
    Bytes text;
    // The end is exclusive: a range of 100..105 holds the five bytes 100 to 104.
    for (uint16_t i = r.Start; i < r.End; ++i) text.push_back(SectionByte(i));
    std::printf("# page %ld: section %d, page %d of the section, bytes %u..%u\n", page, s, PageInSection(int16_t(page)),
                r.Start, r.End);
    if (tokens)
        PrintTokens(r);
    else
        std::fputs(EncodeSourceText(text).c_str(), stdout);
    return 0;
}

// cpz html [--single-file] [--source SRC] ISSUEDIR OUT and cpz epub [--source SRC] ISSUEDIR
// OUT: the options in any order, each once, before the two names.
int Export(const std::string& command, int argc, char** argv)
{
    bool singleFile = false;
    std::string source;
    int i = 2;
    // Stops at the first argument that does not begin with "--"; an option placed after the names
    // is therefore counted as a name and fails the count below.
    for (; i < argc && std::string(argv[i]).rfind("--", 0) == 0; ++i) {
        const std::string option = argv[i];
        // A repeated --single-file, or one given to epub, falls through to the usage. --source
        // needs a non-empty value, which is what lets source.empty() detect a second one, and it
        // consumes that value whatever it begins with.
        if (option == "--single-file" && command == "html" && !singleFile) singleFile = true;
        else if (option == "--source" && source.empty() && i + 1 < argc && *argv[i + 1]) source = argv[++i];
        else return Usage();
    }
    if (argc - i != 2) return Usage();
    if (command == "epub") return ExportEpub(argv[i], argv[i + 1], source);
    return singleFile ? ExportSingleFile(argv[i], argv[i + 1], source) : ExportHtml(argv[i], argv[i + 1], source);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return Usage();
    // Set before any command runs, so that it is in place for all the reader code the commands
    // call.
    SetExitHandler(ToolExitHandler);
    const std::string command = argv[1];
    if ((command == "--help" || command == "-h") && argc == 2) {
        std::fputs(UsageText, stdout);
        return 0;
    }
    if (command == "--version" && argc == 2) {
        std::printf("cpz %s\n", ProgramVersion);
        return 0;
    }
    // Must come after the --help and --version tests. Those two with extra arguments also end
    // here.
    if (command.rfind("--", 0) == 0) {
        std::fprintf(stderr, "cpz: unknown option %s (cpz --help lists the commands)\n", command.c_str());
        return 2;
    }
    // argc includes the program and the command, so two names make 4. Each count is tested before
    // the arguments it covers are read.
    if (command == "build" && argc == 4) return BuildIssue(argv[2], argv[3]);
    if (command == "build" && argc == 5 && std::string(argv[2]) == "--watch") return WatchBuild(argv[3], argv[4]);
    if (command == "extract" && argc == 4) return ExtractIssue(argv[2], argv[3]);
    if (command == "info" && argc == 3) return Info(argv[2]);
    if (command == "text" && argc == 4) return Text(argv[2], argv[3], false);
    if (command == "text" && argc == 5 && std::string(argv[2]) == "--tokens") return Text(argv[3], argv[4], true);
    if (command == "dump" && argc == 3) return DumpIssue(argv[2]);
    if (command == "dump" && argc == 4 && std::string(argv[2]) == "--json") return DumpIssueJson(argv[3]);
    // Their argument count varies with the options, so Export does its own checking.
    if (command == "html" || command == "epub") return Export(command, argc, argv);
    if (command == "search" && argc >= 4) return SearchIssues(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    if (command == "notes" && argc == 3) return ListNotes(argv[2], "");
    if (command == "notes" && argc == 5 && std::string(argv[3]) == "-o") return ListNotes(argv[2], argv[4]);
    // Reached by an unknown command and by a known one whose arguments fit none of the forms
    // above.
    return Usage();
}

// cpz dump: every field of an issue archive and what the reader makes of it, read with the
// reader's own directory, section loading and catalogue code, so that the listing shows
// exactly what the reader would see.
#include <cstdio>
#include <filesystem>

#include "cpz.h"
#include "platform/dos.h"
#include "platform/issuename.h"
#include "store/directory.h"
#include "store/messages.h"
#include "store/sections.h"
#include "store/issue.h"

namespace {

// Goes through the source encoder, so a message appears in the listing as the source tree would
// spell it, escapes included.
std::string Escaped(const std::string& text)
{
    std::string s = EncodeSourceText(Bytes(text.begin(), text.end()));
    s.pop_back();   // the source form ends with a newline
    return s;
}

// Prints both ends inclusive, so 100 with length 16 gives "100..115, 16 bytes". Length 0 is a case
// of its own because from + length - 1 would fall before the start, and wrap round at offset 0. No
// newline is written: callers add their own ending.
void Span(uint32_t from, uint32_t length)
{
    if (length == 0) std::printf("none at %u", from);
    else std::printf("%u..%u, %u bytes", from, from + length - 1, length);
}

// Labels run from first, so each table can be numbered as its entries are used. With asSigned the
// same 16 bits are read as signed: 65534 prints as -2.
void Words(const char* what, const uint16_t* words, int count, int first, bool asSigned = false)
{
    std::printf("%s, %d words:", what, count);
    for (int i = 0; i < count; ++i) std::printf(" %d:%d", first + i, asSigned ? int(int16_t(words[i])) : int(words[i]));
    std::printf("\n");
}

// Section 1 starts at page -2 whatever its start word says. This is only the directory's claim;
// whether a page really lies in the section is for FirstPageOfSection to tell.
int16_t FirstPageOf(int16_t section)
{
    return section == 1 ? int16_t(-2) : CurrentIssue().Directory.SectionStart[section];
}

const char* ModeText(int16_t mode)
{
    if (mode == 0) return "loose files: the texts are read from their own files, unpacked, without keys";
    if (mode == 1) return "texts in the archive, keys used";
    return "texts in the archive, keys not used";
}

// Works backwards from the end of the archive: the layout area is last, the 16-byte header lies
// before it, and the tables before that. Both raw and CurrentIssue must come from the same
// ShowIssueOf call, since stored words are printed beside the values the reader made of them.
void DumpDirectory(const DirectoryRawWords& raw, uint32_t size)
{
    const IssueDirectoryRecord& d = CurrentIssue().Directory;
    const uint32_t block = size - DirectoryBlockSize;
    const int n = d.SectionCount;
    // One length word, then seven words a record: 15 words make 30 bytes, which is 14 x 2 + 2 for
    // two records.
    const uint32_t layoutBytes = uint32_t(2 * raw.LayoutWordCount);
    const uint32_t header = size - layoutBytes - 16;
    std::printf("archive %s: %u bytes; archive mode %d (%s)\n", IssueArchiveName, size, d.ArchiveMode, ModeText(d.ArchiveMode));
    std::printf("directory block: ");
    Span(block, DirectoryBlockSize);
    std::printf("\n  layout area: ");
    Span(size - layoutBytes, layoutBytes);
    std::printf(", length word %u = 14 x %d + 2\n", layoutBytes, (raw.LayoutWordCount - 1) / 7);
    std::printf("  header: ");
    Span(header, 16);
    std::printf(": mode %d, jump count %d, reserved word %u, section count %d, code words 0x%04X 0x%04X (code \"%s\"), "
                "flag word %u, picture slots %d\n",
                d.ArchiveMode, d.JumpCount, raw.ReservedWord, n, raw.CodeWords[0], raw.CodeWords[1],
                Escaped(d.IssueCode).c_str(), raw.FlagWord, d.PictureSlots);
    const uint32_t tables = block + uint32_t(raw.TablesOffset);
    std::printf("  tables: ");
    Span(tables, header - tables);
    std::printf("; the first %d bytes of the block are not read\n", raw.TablesOffset);
    // Entry 0 belongs to the catalogue, hence n + 1 words numbered from 0.
    Words(d.ArchiveMode == 1 ? "key table, low bytes are the keys" : "key table, not used in this mode", raw.KeyWords,
          n + 1, 0);
    Words("section start words (section 1's is not used)", raw.SectionStartWords, n, 1, true);
    std::printf("section starts as the reader takes them:");
    // The entry after a section's own gives its end, so n + 1 is needed to bound section n.
    for (int s = 1; s <= n; ++s) std::printf(" %d:%d", s, d.SectionStart[s]);
    std::printf("; other sections start at %d\n", d.SectionStart[n + 1]);
    std::printf("jump list (%d):", d.JumpCount);
    for (int i = 1; i <= d.JumpCount; ++i) std::printf(" %d", d.JumpList[i]);
    std::printf("\n");
    // The table is one-based in memory: ChunkTable[1] is the offset of chunk 1 and ChunkTable[k +
    // 1] the length of chunk k. With 3 sections that is 5 words: the offset, three sections and
    // the catalogue.
    Words("chunk table (word 0: offset of chunk 1, then lengths)", &d.ChunkTable[1], n + 2, 0);
    Words("picture table (word 0: offset of picture 1, then lengths)", &d.PictureTable[1], d.PictureSlots, 0);
    Words("packed table (1: packed)", raw.PackedWords, n, 1);
    std::printf("layout records (first page, columns, title message, tint, background, font, column chars), last page %u:\n",
                d.LastPage);
    for (int r = 0; r < d.LayoutCount; ++r) {
        const PageLayoutRecord& l = d.PageLayout[r];
        std::printf("  %2d: %6d %4d %5d %4d %5d %5d %5u\n", r, int16_t(l.FirstPage), l.Columns, l.TitleMessage, l.Tint,
                    l.Background, l.Font, l.ColumnChars);
    }
    if ((raw.LayoutWordCount - 1) / 7 > d.LayoutCount)
        std::printf("  (%d records stored; the reader keeps %d, the later ones overwrite the last)\n",
                    (raw.LayoutWordCount - 1) / 7, d.LayoutCount);
}

// Describes whatever section was loaded last, so LoadForTool must have succeeded for this one just
// before. The catalogue must have been loaded too, because string numbers continue from its
// message count.
void DumpPages(int16_t section)
{
    const IssueDirectoryRecord& d = CurrentIssue().Directory;
    std::printf("    text: %u bytes, %d pages (the directory gives pages %d..%d)\n", CurrentIssue().Sections.SectionLength, CurrentIssue().Sections.IndexedPages,
                FirstPageOf(section), d.SectionStart[section + 1] - 1);
    for (int q = 1; q <= CurrentIssue().Sections.IndexedPages; ++q) {
        // Pages are indexed from 1. In section 1, q = 1 gives page -2, in step with FirstPageOf;
        // in a section that starts at page 20, q = 3 gives page 22.
        const int page = section == 1 ? q - 3 : d.SectionStart[section] + q - 1;
        std::printf("    page %d: ", page);
        Span(CurrentIssue().Sections.PageStart[q], uint32_t(CurrentIssue().Sections.PageStart[q + 1] - CurrentIssue().Sections.PageStart[q]));
        std::printf("\n");
    }
    if (CurrentIssue().Sections.StringTableStart == 0) {
        std::printf("    string table: none\n");
        return;
    }
    std::printf("    string table: marker at %u, %d strings (messages %d..%d)\n", CurrentIssue().Sections.StringTableStart - 1u,
                CurrentIssue().Sections.SectionStringCount, CurrentIssue().Messages.FixedMessageCount + 1, CurrentIssue().Messages.FixedMessageCount + CurrentIssue().Sections.SectionStringCount);
    for (int j = 1; j <= CurrentIssue().Sections.SectionStringCount; ++j) {
        // With 200 fixed messages, the section's first string is message 201.
        const int16_t k = int16_t(CurrentIssue().Messages.FixedMessageCount + j);
        // A section string's start is kept one slot further on than its number, unlike a fixed
        // message, whose start is at MessageStart[k].
        std::printf("      %d at %u: \"%s\"\n", k, CurrentIssue().Messages.MessageStart[k + 1], Escaped(GetMessage(k)).c_str());
    }
}

// The length comes as a parameter because by now the section state describes the last section
// loaded; the messages themselves stay in their own buffer.
void DumpCatalogue(uint16_t textLength)
{
    std::printf("    text: %u bytes (the first %d are read), %d fixed messages, information list %d..%d\n", textLength,
                MessageBufferSize, CurrentIssue().Messages.FixedMessageCount, CurrentIssue().Messages.ListFirst, CurrentIssue().Messages.ListLast);
    for (int16_t k = 1; k <= CurrentIssue().Messages.FixedMessageCount; ++k) {
        std::string line;
        // Reads the stored line directly, up to CR, LF, NUL or byte 26. The buffer is one-based,
        // so its size is the last valid index, and a message with no terminator stops there.
        for (int i = CurrentIssue().Messages.MessageStart[k]; i <= MessageBufferSize; ++i) {
            const uint8_t c = CurrentIssue().Messages.MessageBuffer[i];
            if (c == 13 || c == 0 || c == 10 || c == 26) break;
            line += char(c);
        }
        std::printf("    %d at %u: \"%s\"", k, CurrentIssue().Messages.MessageStart[k], Escaped(line).c_str());
        // GetMessage can return something other than the stored line; the second form is printed
        // only when the two differ.
        if (GetMessage(k) != line) std::printf(" = \"%s\"", Escaped(GetMessage(k)).c_str());
        std::printf("\n");
    }
}

// Size of a file of the issue directory, or -1.
long FileSize(const std::string& name)
{
    std::error_code ec;
    const std::string path = MapDosName(name);
    const uintmax_t size = std::filesystem::is_regular_file(path, ec) ? std::filesystem::file_size(path, ec) : 0;
    // The second test separates an empty file, which gives 0, from a missing one, which gives -1.
    return ec || !std::filesystem::is_regular_file(path, ec) ? -1 : long(size);
}

} // namespace

// Returns 1 as soon as something cannot be read or loaded, which may be after part of the listing
// has been printed. ShowIssueOf must come first: it sets the directory that MapDosName resolves
// names in.
int DumpIssue(const std::string& dir)
{
    DirectoryRawWords raw;
    uint32_t size = 0;
    if (!ShowIssueOf(dir, &raw, &size)) return 1;
    Bytes archive;
    std::string error;
    // The raw bytes are needed for the last byte of packed chunks and for the padding. Every
    // offset below derives from size, so a file of another length is refused.
    if (!ReadInputFile(MapDosName(IssueArchiveName), MaxArchiveBytes, archive, error) || archive.size() != size) {
        std::fprintf(stderr, "cpz: %s/%s: %s\n", dir.c_str(), IssueArchiveName, error.empty() ? "changed while it was read" : error.c_str());
        return 1;
    }
    DumpDirectory(raw, size);
    const IssueDirectoryRecord& d = CurrentIssue().Directory;
    const int n = d.SectionCount;
    const uint32_t tables = size - DirectoryBlockSize + uint32_t(raw.TablesOffset);

    // The catalogue first: section strings are numbered after its messages.
    if (!LoadForTool(0, MessageChunkPage)) return 1;
    // Saved now because each later LoadForTool overwrites SectionLength.
    const uint16_t catalogueLength = CurrentIssue().Sections.SectionLength;

    std::printf("lead (bytes before chunk 1): ");
    Span(0, d.ChunkTable[1]);
    std::printf("\n");
    for (int k = 1; k <= n + 1; ++k) {
        // The catalogue is stored after the sections but is section 0 to the loader and the key
        // table: with 12 sections, chunk 13 becomes s = 0.
        const int16_t s = int16_t(k <= n ? k : 0);
        const uint32_t at = ChunkOffset(d, k), length = d.ChunkTable[k + 1];
        const bool packed = k > n || d.SectionPacked[k];
        if (s == 0) std::printf("chunk %d, the message catalogue: ", k);
        else std::printf("chunk %d, section %d: ", k, s);
        Span(at, length);
        std::printf(", %s", packed ? "packed" : "stored");
        if (k <= n && raw.PackedWords[k - 1] > 1) std::printf(" (packed word %u)", raw.PackedWords[k - 1]);
        std::printf(", key %u", d.SectionKey[s]);
        // This test also keeps the index below inside the archive, and length > 0 keeps an empty
        // chunk from showing the byte before it.
        if (at + length > tables) std::printf(", reaches past the archive's data");
        else if (packed && length > 0) std::printf(", undecoded last byte 0x%02X", archive[at + length - 1]);
        std::printf("\n");
        // Sections 11 to 13 share chunk 11, decoded with the key of the section that holds page
        // 280, so the key printed above for such a section need not be the one used.
        const int16_t holder = SectionOfPage(280);
        if (d.ArchiveMode == 0) {
            std::printf("    the reader reads %s (%ld bytes)", ChunkFileName(CurrentIssue(), s).c_str(), FileSize(ChunkFileName(CurrentIssue(), s)));
            if (s >= 11 && s <= 13) std::printf(" at chunk 11's place");
            std::printf("\n");
        } else if (s >= 11 && s <= 13) {
            std::printf("    the reader reads chunk 11 for this section, decoded with key %u (of section %d, which holds "
                        "page 280)\n", d.SectionKey[holder], holder);
        }
        if (s == 0) {
            DumpCatalogue(catalogueLength);
            continue;
        }
        int16_t first = 0;
        // Loading needs a page that lies in the section, so one without pages is reported and
        // skipped.
        if (!FirstPageOfSection(CurrentIssue().Directory, s, first)) {
            std::printf("    absent: no page lies in this section (the directory gives pages %d..%d), so the reader never "
                        "loads it\n", FirstPageOf(s), d.SectionStart[s + 1] - 1);
            continue;
        }
        if (!LoadForTool(s, first)) return 1;
        DumpPages(s);
    }

    const uint32_t chunksEnd = PictureAreaBase(d);
    // The base depends on the mode. If the chunks end at 5000, a first word of 20 in mode 1 and of
    // 5020 in the other modes both put picture 1 at 5020.
    const uint32_t base = ArchivePictureBase(d);
    uint32_t end = chunksEnd;
    if (d.PictureSlots > 0) {
        std::printf("pictures: %d, offsets counted from %u (%s)\n", d.PictureSlots - 1, base,
                    d.ArchiveMode == 1 ? "the end of the chunks" : "the start of the file");
        uint32_t at = base + d.PictureTable[1];
        // A first picture that starts before the end of the chunks has no gap, and the subtraction
        // would wrap.
        if (at >= chunksEnd) {
            std::printf("  before picture 1: ");
            Span(chunksEnd, at - chunksEnd);
            std::printf("\n");
        }
        // Slot 1 holds the offset, so slot i is the length of picture i - 1, and each picture
        // starts where the one before ends.
        for (int i = 2; i <= d.PictureSlots; ++i) {
            std::printf("  picture %d: ", i - 1);
            Span(at, d.PictureTable[i]);
            if (at + d.PictureTable[i] > tables) std::printf(", reaches past the archive's data");
            std::printf("\n");
            at += d.PictureTable[i];
        }
        // Padding starts after whichever ends later, the chunks or the pictures.
        if (at > end) end = at;
    } else {
        std::printf("pictures: none\n");
    }
    if (end < tables) {
        uint32_t nonZero = 0;
        for (uint32_t i = end; i < tables; ++i) nonZero += archive[i] != 0;
        std::printf("padding before the tables: ");
        Span(end, tables - end);
        std::printf(", %u of them not zero\n", nonZero);
    }
    return 0;
}

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "cpz.h"
#include "platform/issuename.h"
#include "store/messages.h"
#include "store/sections.h"
#include "store/issue.h"

namespace {

// Where a name of the tree leads, resolved through symbolic links; false (error naming it)
// when it leads outside the tree: an absolute name, "..", or a link to somewhere else.
bool SourcePath(const std::string& dir, const std::string& name, std::string& path, std::string& error)
{
    std::error_code ec;
    const std::filesystem::path root = std::filesystem::canonical(dir, ec);
    if (ec) {
        error = name + ": the source tree cannot be read: " + ec.message();
        return false;
    }
    // The part of the name that exists is resolved; a missing file is refused when read.
    const std::filesystem::path file = std::filesystem::weakly_canonical(std::filesystem::path(dir) / name, ec);
    if (ec) {
        error = name + ": cannot be read: " + ec.message();
        return false;
    }
    const std::string inside = root.string() == "/" ? "/" : root.string() + "/";
    if (file.string().compare(0, inside.size(), inside) != 0) {
        error = name + ": leads outside the source tree (to " + file.string() + "); every source lies inside it";
        return false;
    }
    path = file.string();
    return true;
}

// A file of the source tree, refused before it is read when it is larger than `limit`.
bool ReadSourceFile(const IssueSource& issue, const std::string& name, uint64_t limit, Bytes& out, std::string& error)
{
    if (issue.Files) {
        const auto it = issue.Files->find(name);
        if (it == issue.Files->end() || it->second.size() > limit) {
            error = name + (it == issue.Files->end() ? ": missing" : ": too large");
            return false;
        }
        out = it->second;
        return true;
    }
    std::string path;
    if (!SourcePath(issue.Dir, name, path, error)) return false;
    if (!ReadInputFile(path, limit, out, error)) {
        error = name + ": " + error;
        return false;
    }
    return true;
}

bool ReadText(const IssueSource& issue, const ChunkSource& c, Bytes& text, std::string& error)
{
    Bytes raw;
    if (!ReadSourceFile(issue, c.File, MaxSourceTextBytes, raw, error)) return false;
    if (!DecodeSourceText(std::string(raw.begin(), raw.end()), c.File, text, error)) return false;
    if (text.size() > size_t(SectionBufferSize)) {
        error = c.File + ": the text is " + std::to_string(text.size()) + " bytes, more than the 34815 a chunk may unpack to";
        return false;
    }
    return true;
}

bool ArchiveChunk(const IssueSource& issue, const ChunkSource& c, const Bytes& plain, bool packed, Bytes& out,
                  std::string& error, std::vector<std::string>& warnings)
{
    if (!c.RawChunk.empty()) return ReadSourceFile(issue, c.RawChunk, MaxStoredBytes, out, error);
    if (!packed) {
        out = plain;
    } else {
        bool kept = false;
        if (!c.Stream.empty()) {
            Bytes stream, unpacked;
            if (!ReadSourceFile(issue, c.Stream, MaxStoredBytes, stream, error)) return false;
            kept = UnpackChunk(stream, unpacked, SectionBufferSize) && unpacked == plain;
            if (kept) out = stream;
            else warnings.push_back(c.Stream + ": no longer gives the text of " + c.File + "; packed again");
        }
        if (!kept) out = PackOptimal(plain, c.Padding);
        if (out.size() > size_t(PackedChunkBufferSize)) {
            error = c.File + ": packs to " + std::to_string(out.size()) + " bytes, more than 65532";
            return false;
        }
    }
    if (out.size() > 65535) {
        error = c.File + ": the chunk is " + std::to_string(out.size()) + " bytes, more than a chunk length word holds";
        return false;
    }
    return true;
}

// A list entry whose link holds only its page number, with the title after it on the line
// ("   \<SO>4\<DC1>  La música"): the reader's hit test takes clicks near the link only,
// so a click on the title does nothing. One warning a line, numbered as the source file.
void WarnOfTitlesOutsideLinks(const ChunkSource& c, const Bytes& text, std::vector<std::string>& warnings)
{
    constexpr uint8_t LinkOpen = 14, LinkClose = 17, Indent = 4, FixedBlank = 0xDB;
    int line = 1;
    for (size_t at = 0; at < text.size(); ++line) {
        size_t end = at;
        while (end < text.size() && text[end] != 10) ++end;
        size_t i = at;
        while (i < end && (text[i] == ' ' || text[i] == Indent || text[i] == FixedBlank)) ++i;
        if (i < end && text[i] == LinkOpen) {
            size_t j = i + 1;
            while (j < end && (std::isdigit(text[j]) || text[j] == '-')) ++j;
            if (j > i + 1 && j < end && text[j] == LinkClose) {
                size_t k = j + 1;
                while (k < end && (text[k] == ' ' || text[k] == FixedBlank || text[k] == 13)) ++k;
                // a word: a letter or digit (a sentence's "), ..." after a link is no title)
                if (k < end && (std::isalnum(text[k]) || text[k] >= 128))
                    warnings.push_back(c.File + ":" + std::to_string(line) + ": the title after link " +
                                       std::string(text.begin() + long(i + 1), text.begin() + long(j)) +
                                       " lies outside the link, so a click on it does nothing");
            }
        }
        at = end + 1;
    }
}

// The chunks in archive order (sections 1 .. n, then the catalogue) after the archive's
// lead: each one's plain bytes (text minus key) into `plains` (index 0: the catalogue), and,
// unless the source keeps the archive's body as it is, its stored bytes appended to the
// archive with their lengths in the chunk table. The key, start and packed words go to raw.
bool PutChunks(const IssueSource& issue, const Bytes& catalogue, DirectoryImage& image, Bytes& archive,
               std::vector<Bytes>& plains, std::string& error, std::vector<std::string>& warnings)
{
    const int n = int(issue.Sections.size());
    IssueDirectoryRecord& d = image.Dir;
    DirectoryRawWords& raw = image.Raw;
    plains.assign(size_t(n) + 1, Bytes());
    for (int k = 1; k <= n + 1; ++k) {
        const ChunkSource& c = k == n + 1 ? issue.Messages : issue.Sections[size_t(k - 1)];
        Bytes text;
        if (k == n + 1) text = catalogue;
        else if (!ReadText(issue, c, text, error)) return false;
        if (k <= n) WarnOfTitlesOutsideLinks(c, text, warnings);
        const uint8_t key = EffectiveKey(issue, c);
        Bytes plain(text.size());
        for (size_t i = 0; i < text.size(); ++i) plain[i] = uint8_t(text[i] - key);
        const bool packed = k == n + 1 || c.PackedWord == 1;
        if (issue.Body.empty()) {
            Bytes stored;
            if (!ArchiveChunk(issue, c, plain, packed, stored, error, warnings)) return false;
            d.ChunkTable[k + 1] = uint16_t(stored.size());
            archive.insert(archive.end(), stored.begin(), stored.end());
        }
        if (k <= n) {
            raw.KeyWords[k] = c.KeyWord;
            raw.SectionStartWords[k - 1] = uint16_t(c.Start);
            raw.PackedWords[k - 1] = c.PackedWord;
            plains[size_t(k)] = plain;
        } else {
            raw.KeyWords[0] = c.KeyWord;
            plains[0] = plain;
        }
    }
    return true;
}

// One picture of the source as the store keeps it: a PNG converted, anything else as it is.
bool ReadPicture(const IssueSource& issue, const std::string& name, Bytes& picture, std::string& error)
{
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) {
        Bytes png;
        if (!ReadSourceFile(issue, name, MaxPngBytes, png, error)) return false;
        if (!PngToPicture(png, picture, error)) {
            error = name + ": " + error;
            return false;
        }
    } else if (!ReadSourceFile(issue, name, MaxStoredBytes, picture, error)) {
        return false;
    }
    if (picture.size() > 65535) {
        error = name + ": more than 65535 bytes";
        return false;
    }
    return true;
}

// The picture slots and table, then the gap, the pictures and the tail after the chunks.
bool PutPictures(const IssueSource& issue, const Bytes& gap, const Bytes& tail, IssueDirectoryRecord& d, Bytes& archive,
                 std::string& error)
{
    const int pictures = int(issue.Pictures.size());
    const int K = issue.PictureSlots >= 0 ? issue.PictureSlots : (pictures || !gap.empty() ? pictures + 1 : 0);
    if (K > MaxPictureSlots) {
        error = "manifest.txt: " + std::to_string(pictures) + " pictures, more than the 49 the directory holds";
        return false;
    }
    if ((K == 0 && (pictures || !gap.empty())) || (K > 0 && K != pictures + 1)) {
        error = "manifest.txt: pictureslots " + std::to_string(K) + " does not fit " + std::to_string(pictures) + " pictures";
        return false;
    }
    d.PictureSlots = int16_t(K);
    // Picture offsets count from the end of the chunks in mode 1, from the file's start otherwise.
    const size_t firstPicture = (issue.ArchiveMode == 1 ? 0 : archive.size()) + gap.size();
    if (K > 1 && firstPicture > 65535) {
        error = "manifest.txt: the first picture would start at " + std::to_string(firstPicture) +
                ", beyond the 65535 its offset word holds in this archive mode";
        return false;
    }
    // With one slot there is no picture, and word 0 is a number that nothing reads.
    if (K == 1) d.PictureTable[1] = uint16_t(issue.PictureWord >= 0 ? issue.PictureWord : firstPicture);
    else if (K > 1) d.PictureTable[1] = uint16_t(firstPicture);
    archive.insert(archive.end(), gap.begin(), gap.end());
    for (int i = 0; i < pictures; ++i) {
        Bytes picture;
        if (!ReadPicture(issue, issue.Pictures[size_t(i)], picture, error)) return false;
        d.PictureTable[i + 2] = uint16_t(picture.size());
        archive.insert(archive.end(), picture.begin(), picture.end());
    }
    archive.insert(archive.end(), tail.begin(), tail.end());
    return true;
}

// The jump list, the header words and the layout records, then the directory's bytes at the
// archive's end (padded to the 2000-byte block), read back as the reader reads them.
bool PutDirectory(const IssueSource& issue, DirectoryImage& image, Bytes& archive, IssueDirectoryRecord& check,
                  std::string& error, std::vector<std::string>& warnings)
{
    IssueDirectoryRecord& d = image.Dir;
    DirectoryRawWords& raw = image.Raw;
    if (issue.Jumps.size() > size_t(MaxJumps)) {
        error = "manifest.txt: " + std::to_string(issue.Jumps.size()) + " jump pages, more than 20";
        return false;
    }
    d.JumpCount = int16_t(issue.Jumps.size());
    for (size_t i = 0; i < issue.Jumps.size(); ++i) d.JumpList[i + 1] = issue.Jumps[i];
    raw.FlagWord = issue.FlagWord;
    raw.ReservedWord = issue.ReservedWord;
    for (int i = 0; i < 2; ++i) raw.CodeWords[i] = uint16_t(uint8_t(issue.Code[size_t(i)]) | issue.CodeHigh[i] << 8);
    const int R = int(issue.Layouts.size());
    if (R < MinLayoutRecords) {
        error = "manifest.txt: " + std::to_string(R) + " layout records; pages -2, -1, 0 and at least one more need 4";
        return false;
    }
    if (7 * R + 1 > 1000) {
        error = "manifest.txt: too many layout records";
        return false;
    }
    for (int r = 0; r < R; ++r) {
        const PageLayoutRecord& l = issue.Layouts[size_t(r)];
        const uint16_t f[7] = {l.FirstPage, uint16_t(l.Columns), uint16_t(l.TitleMessage), uint16_t(l.Tint),
                               uint16_t(l.Background), uint16_t(l.Font), l.ColumnChars};
        for (int i = 0; i < 7; ++i) raw.LayoutWords[7 * r + i] = f[i];
    }
    raw.LayoutWords[7 * R] = uint16_t(14 * R + 2);
    raw.LayoutWordCount = 7 * R + 1;
    if (R > LayoutSlots - 1) warnings.push_back("manifest.txt: more than 47 layout records; the reader keeps 47");
    Bytes dirTail;
    if (!BuildDirectoryTail(image, dirTail, &error)) {
        error = "manifest.txt: " + error;
        return false;
    }
    if (archive.size() + dirTail.size() < size_t(DirectoryBlockSize))
        archive.resize(size_t(DirectoryBlockSize) - dirTail.size(), 0);
    archive.insert(archive.end(), dirTail.begin(), dirTail.end());
    std::string problem;
    if (!ParseDirectory(&archive[archive.size() - DirectoryBlockSize], DirectoryBlockSize, check, &problem)) {
        error = "the directory would be refused: " + problem;
        return false;
    }
    return true;
}

// Loose-file mode: the file of each section and of the catalogue, named from the code.
bool PutLooseFiles(const IssueSource& issue, const IssueDirectoryRecord& check, const std::vector<Bytes>& plains,
                   LooseFiles& loose, std::string& error)
{
    loose.clear();
    if (issue.ArchiveMode != 0) return true;
    const int n = int(issue.Sections.size());
    for (int k = 0; k <= n; ++k) {
        const ChunkSource& c = k == 0 ? issue.Messages : issue.Sections[size_t(k - 1)];
        Bytes file;
        if (!c.RawLoose.empty()) {
            if (!ReadSourceFile(issue, c.RawLoose, MaxArchiveBytes, file, error)) return false;
        } else if (k >= 11 && k <= 13) {
            // These sections are read from chunk 11's place in their own files.
            if (n < 11 || (issue.Body.empty() && issue.Sections[10].PackedWord == 1)) {
                error = "manifest.txt: in loose-file mode section 11 must exist and be stored unpacked (packed 0)";
                return false;
            }
            file.assign(ChunkOffset(check, 11), 0);
            file.insert(file.end(), plains[11].begin(), plains[11].end());
        } else {
            file = plains[size_t(k)];
        }
        loose.emplace_back(LooseName(issue.Code, k), file);
    }
    return true;
}

} // namespace

bool BuildArchive(const IssueSource& issue, Bytes& archive, LooseFiles& loose, std::string& error,
                  std::vector<std::string>& warnings)
{
    const int n = int(issue.Sections.size());
    Bytes catalogue;
    if (!ReadText(issue, issue.Messages, catalogue, error)) return false;
    if (catalogue.size() > size_t(MessageBufferSize))
        warnings.push_back(issue.Messages.File + ": only the first 5120 bytes of the catalogue are read");

    Bytes lead, gap, tail, body;
    if (!issue.Body.empty() && !ReadSourceFile(issue, issue.Body, MaxArchiveBytes, body, error)) return false;
    if (!issue.Lead.empty() && !ReadSourceFile(issue, issue.Lead, MaxStoredBytes, lead, error)) return false;
    if (!issue.PictureGap.empty() && !ReadSourceFile(issue, issue.PictureGap, MaxStoredBytes, gap, error)) return false;
    if (!issue.Tail.empty() && !ReadSourceFile(issue, issue.Tail, MaxArchiveBytes, tail, error)) return false;
    if (lead.size() > 65535) {
        error = issue.Lead + ": more than 65535 bytes";
        return false;
    }

    DirectoryImage image;
    IssueDirectoryRecord& d = image.Dir;
    d.SectionCount = int16_t(n);
    d.ArchiveMode = issue.ArchiveMode;
    d.ChunkTable[1] = uint16_t(lead.size());
    archive = lead;
    std::vector<Bytes> plains;
    if (!PutChunks(issue, catalogue, image, archive, plains, error, warnings)) return false;
    if (!issue.Body.empty()) {
        // The archive's bytes as they were, with the table words as given.
        archive = body;
        for (size_t i = 0; i < issue.ChunkWords.size(); ++i) d.ChunkTable[i + 1] = issue.ChunkWords[i];
        d.PictureSlots = int16_t(issue.PictureWords.size());
        for (size_t i = 0; i < issue.PictureWords.size(); ++i) d.PictureTable[i + 1] = issue.PictureWords[i];
    } else if (!PutPictures(issue, gap, tail, d, archive, error)) {
        return false;
    }
    IssueDirectoryRecord check;
    if (!PutDirectory(issue, image, archive, check, error, warnings)) return false;
    if (!PutLooseFiles(issue, check, plains, loose, error)) return false;

    // The reader's own limits, on what it loads: a section it never loads (no page lies in
    // it, or one of 12 and 13, read from chunk 11) may hold more.
    int chunk = 0;
    std::string problem;
    if (!ReaderAccepts(archive, loose, problem, &chunk)) {
        const ChunkSource* c = chunk == n + 1 ? &issue.Messages : chunk >= 1 && chunk <= n ? &issue.Sections[size_t(chunk - 1)] : nullptr;
        error = (c ? c->File + ": " : std::string("manifest.txt: ")) + "the reader would refuse the archive: " + problem;
        return false;
    }
    return true;
}

int BuildIssue(const std::string& srcDir, const std::string& outDir)
{
    IssueSource issue;
    std::string error;
    std::vector<std::string> warnings;
    Bytes archive;
    LooseFiles loose;
    if (!ReadManifest(srcDir, issue, error) || !BuildArchive(issue, archive, loose, error, warnings)) {
        std::fprintf(stderr, "cpz: %s/%s\n", srcDir.c_str(), error.c_str());
        return 1;
    }
    for (const std::string& w : warnings) std::fprintf(stderr, "cpz: warning: %s/%s\n", srcDir.c_str(), w.c_str());
    // Start-up always opens 20.cpz; the sections are read from the issue code's archive.
    LooseFiles files = {{IssueArchiveName, archive}};
    if (issue.Code + ".cpz" != IssueArchiveName) files.emplace_back(issue.Code + ".cpz", archive);
    files.insert(files.end(), loose.begin(), loose.end());
    if (!WriteOutputFiles(outDir, files, error)) {
        std::fprintf(stderr, "cpz: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

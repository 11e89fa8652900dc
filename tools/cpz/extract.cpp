/*
 * Turns a packed issue directory into a source tree of text files, pictures and a manifest. The
 * directory block at the archive's end gives the offsets and lengths by which chunks, gap,
 * pictures and tail are cut out. Bytes that packing the decoded form would not give back are kept
 * in raw files beside it. The results gather in one in-memory map, which is built again and
 * compared with the input before anything reaches the disk. The step that reads the tables must
 * therefore come first and the write last.
 */
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>

#include "cpz.h"
#include "platform/issuename.h"
#include "store/sections.h"

namespace {

// The number has at least two digits. An empty ext leaves the dot at the end, so ("section", 7,
// "") gives "section07.", a stem to which ExtractTree adds "txt", "chunk", "lzss" or "loose".
std::string Numbered(const char* stem, int k, const char* ext)
{
    char name[64];
    std::snprintf(name, sizeof name, "%s%02d.%s", stem, k, ext);
    return name;
}

// Copies the bytes [from, from + length). The range has to lie inside b: nothing is checked here,
// so callers compare or clamp their offsets first.
Bytes Slice(const Bytes& b, uint64_t from, uint64_t length)
{
    return Bytes(b.begin() + long(from), b.begin() + long(from + length));
}


// A file of the issue directory, found whatever the case of its name (as DOS would).
bool ReadIssueFile(const std::string& dir, const std::string& name, Bytes& out, std::string& error)
{
    std::error_code ec;
    // If the directory cannot be opened, ec is set and the loop has no turns; the message after
    // the loop then gives that reason instead of "missing".
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string found = entry.path().filename().string();
        // Equal lengths are also what keeps found[i] in range in the comparison below.
        if (found.size() != name.size()) continue;
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(found[i])) == std::tolower(static_cast<unsigned char>(name[i]));
        if (!same) continue;
        // The first name that matches decides: if it cannot be read, no other spelling is tried.
        if (ReadInputFile(entry.path().string(), MaxArchiveBytes, out, error)) return true;
        error = dir + "/" + name + ": " + error;
        return false;
    }
    error = dir + "/" + name + ": cannot be read: " + (ec ? ec.message() : "missing");
    return false;
}

} // namespace

// Returns Written only when the whole tree is on disk; every other outcome leaves its reason in
// error. Warnings are for an archive that can be extracted but whose text files will not feed a
// build.
ExtractOutcome ExtractTree(const std::string& issueDir, const std::string& srcDir, std::string& error,
                           std::vector<std::string>& warnings)
{
    using enum ExtractOutcome;
    auto fail = [&](ExtractOutcome why, const std::string& text) {
        error = text;
        return why;
    };
    Bytes archive;
    if (!ReadIssueFile(issueDir, IssueArchiveName, archive, error)) return CannotRead;
    // Also guards the subtraction below, which is unsigned and would wrap round for a shorter
    // file.
    if (archive.size() < size_t(DirectoryBlockSize)) return fail(ReaderRefuses, std::string(IssueArchiveName) + ": shorter than its 2000-byte directory block");
    const uint64_t blockAt = archive.size() - DirectoryBlockSize;
    IssueDirectoryRecord d;
    DirectoryRawWords raw;
    std::string problem;
    // d receives the decoded directory and raw the words as stored. Both are needed: the manifest
    // records details, such as the high bytes of the code words, that are taken from raw.
    if (!ParseDirectory(&archive[blockAt], DirectoryBlockSize, d, &problem, &raw))
        return fail(ReaderRefuses, std::string(IssueArchiveName) + ": the reader refuses this directory: " + problem);
    // The stored offset counts from the directory block; here it becomes an offset in the archive.
    // Chunks and pictures have to end at or before it.
    const uint64_t tables = blockAt + uint64_t(raw.TablesOffset);
    const int n = d.SectionCount;
    // A source tree holds at least one section, so such an archive has no tree to go to.
    if (n < 1) return fail(TreeCannotHold, std::string(IssueArchiveName) + ": the archive has no sections; a source tree needs at least one");
    for (char c : d.IssueCode)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return fail(TreeCannotHold, std::string(IssueArchiveName) + ": the issue code is not two letters or digits");
    // In loose-file mode the reader takes the texts from their own files.
    LooseFiles loose;
    // Starts at 0, the number of the messages, so that loose[k] is the file of chunk number k; the
    // loop over the chunks relies on this.
    for (int k = 0; k <= n && d.ArchiveMode == 0; ++k) {
        Bytes file;
        const std::string name = LooseName(d.IssueCode, k);
        if (!ReadIssueFile(issueDir, name, file, error)) {
            std::error_code ec;
            return std::filesystem::exists(issueDir + "/" + name, ec) ? CannotRead : ReaderRefuses;
        }
        loose.emplace_back(name, file);
    }
    if (!ReaderAccepts(archive, loose, problem)) return fail(ReaderRefuses, std::string(IssueArchiveName) + ": the reader refuses this archive: " + problem);
    // Where cpz would put them: chunks after the lead, then the gap and the pictures, all
    // before the tables.
    // With one picture slot there is no picture: word 0 is kept as the number it is.
    const bool pictures = d.PictureSlots > 1;
    const std::string tablesAt = "the tables at " + std::to_string(tables);
    std::string misfit;
    // Chunk n + 1 is the messages. Chunk k has its length in ChunkTable[k + 1], because
    // ChunkTable[1] is the length of the lead. Only the first misfit is reported.
    for (int k = 1; k <= n + 1 && misfit.empty(); ++k)
        if (ChunkOffset(d, k) + d.ChunkTable[k + 1] > tables)
            misfit = "chunk " + std::to_string(k) + " (" + std::to_string(ChunkOffset(d, k)) + ", " +
                     std::to_string(d.ChunkTable[k + 1]) + " bytes) reaches into " + tablesAt;
    const uint64_t chunksEnd = PictureAreaBase(d);
    const uint64_t firstPicture = ArchivePictureBase(d) + (pictures ? d.PictureTable[1] : 0);
    uint64_t pictureEnd = pictures ? firstPicture : chunksEnd;
    // Word 1 places the first picture and the lengths start at word 2. With 3 slots, a first
    // picture at 1000 and lengths 300 and 200, pictureEnd is 1500. With one slot nothing is added
    // and it stays at chunksEnd.
    for (int i = 2; i <= d.PictureSlots; ++i) pictureEnd += d.PictureTable[i];
    if (misfit.empty() && pictureEnd > tables)
        misfit = "the pictures (" + std::to_string(firstPicture) + " to " + std::to_string(pictureEnd) + ") reach into " + tablesAt;
    // The gap is later cut with length firstPicture - chunksEnd, which is unsigned and must not go
    // below zero.
    if (misfit.empty() && pictures && firstPicture < chunksEnd)
        misfit = "picture 1 starts at " + std::to_string(firstPicture) + ", inside the text chunks (which end at " +
                 std::to_string(chunksEnd) + ")";
    // Such an archive's bytes are kept as they are, with its table words as numbers. In
    // loose-file mode the reader takes the texts from the loose files, which build again; in
    // the other modes the text files are only there to be read.
    const bool body = !misfit.empty();
    if (body && d.ArchiveMode != 0)
        warnings.push_back(std::string(IssueArchiveName) + ": " + misfit + "; the archive is kept as body.bin, and building does not take the "
                           "texts from the text files");
    // The tree in memory, written only once it builds the same archive again.
    std::map<std::string, Bytes> files;
    auto write = [&](const std::string& name, const Bytes& data) { files[name] = data; };

    IssueSource issue;
    issue.Dir = srcDir;
    issue.Code = d.IssueCode;
    // IssueCode is kept as characters, so the upper byte of each code word is recorded apart to
    // give the same words again.
    issue.CodeHigh[0] = raw.CodeWords[0] >> 8;
    issue.CodeHigh[1] = raw.CodeWords[1] >> 8;
    issue.ArchiveMode = d.ArchiveMode;
    issue.FlagWord = raw.FlagWord;
    issue.ReservedWord = raw.ReservedWord;
    for (int i = 1; i <= d.JumpCount; ++i) issue.Jumps.push_back(d.JumpList[i]);
    // Seven words a layout and one word over: 15 words give 2 layouts.
    const int R = (raw.LayoutWordCount - 1) / 7;
    for (int r = 0; r < R; ++r) {
        const uint16_t* f = &raw.LayoutWords[7 * r];
        issue.Layouts.push_back({f[0], int16_t(f[1]), int16_t(f[2]), int16_t(f[3]), int16_t(f[4]), int16_t(f[5]), f[6]});
    }

    if (body) {
        // The assignment yields the name, so the manifest field and the file in the map get the
        // same one. The lead, gap and tail below do likewise.
        write(issue.Body = "body.bin", Slice(archive, 0, tables));
        // Copies words 1 to n + 2: the lead, the n sections and the messages. With 2 sections that
        // is 4 words.
        issue.ChunkWords.assign(&d.ChunkTable[1], &d.ChunkTable[n + 3]);
        issue.PictureWords.assign(&d.PictureTable[1], &d.PictureTable[1 + d.PictureSlots]);
    }
    const Bytes lead = body ? Bytes() : Slice(archive, 0, d.ChunkTable[1]);
    if (!lead.empty()) write(issue.Lead = "lead.bin", lead);
    std::vector<Bytes> plains(size_t(n) + 2);
    // Goes upward because sections 12 and 13 are compared with the text that section 11 leaves in
    // plains.
    for (int k = 1; k <= n + 1; ++k) {
        ChunkSource c;
        c.Number = k <= n ? k : 0;
        const std::string stem = k <= n ? Numbered("section", k, "") : "messages.";
        c.File = stem + "txt";
        c.KeyWord = raw.KeyWords[k <= n ? k : 0];
        if (k <= n) {
            c.Start = int16_t(raw.SectionStartWords[k - 1]);
            c.PackedWord = raw.PackedWords[k - 1];
        }
        // The messages are always packed; a section is packed only when its word is exactly 1.
        // Other values stay in PackedWord and the chunk is taken as plain bytes.
        const bool packed = k > n || c.PackedWord == 1;
        // The chunk as the reader reads it (in the body's archives, as far as the file goes).
        const uint64_t at = std::min<uint64_t>(ChunkOffset(d, k), archive.size());
        const Bytes stored = body && d.ArchiveMode == 0 ? Bytes()
                                                        : Slice(archive, at, std::min<uint64_t>(d.ChunkTable[k + 1], archive.size() - at));
        Bytes plain;
        if (packed) {
            if (!UnpackChunk(stored, plain, SectionBufferSize))
                return fail(TreeCannotHold, std::string(IssueArchiveName) + ": chunk " + std::to_string(k) +
                                                " unpacks to more than 34815 bytes, more than a text file of the tree holds");
            // A last byte other than zero is recorded and handed to PackOptimal below, so that
            // packing again can end in the same byte.
            if (!stored.empty() && stored.back() != 0) {
                c.Padding = stored.back();
                c.PaddingGiven = true;
            }
        } else {
            plain = stored;
        }
        if (issue.ArchiveMode == 0) {
            // The reader takes the text from the loose file; the archive's chunk is kept as it is
            // unless building gives it back.
            const std::string& name = loose[size_t(c.Number)].first;
            const Bytes& file = loose[size_t(c.Number)].second;
            Bytes text = file;
            // These three loose files hold their text at chunk 11's offset and with chunk 11's
            // length. With offset 5000 and length 3000, the text is bytes 5000 to 7999. A file
            // other than 5000 zeros followed by section 11's text is also kept whole as a raw
            // loose file.
            if (c.Number >= 11 && c.Number <= 13) {
                const uint64_t at = ChunkOffset(d, 11), length = d.ChunkTable[12];
                if (at + length > file.size())
                    return fail(TreeCannotHold, name + ": too short for the place of chunk 11");
                text = Slice(file, at, length);
                if (c.Number == 11) plains[11] = text;
                Bytes expected(at, 0);
                expected.insert(expected.end(), plains[11].begin(), plains[11].end());
                if (file != expected) {
                    c.RawLoose = stem + "loose";
                    write(c.RawLoose, file);
                }
            }
            const Bytes rebuilt = packed ? PackOptimal(text, c.Padding) : text;
            // With a body the chunk's bytes are already in body.bin, so no separate copy is made.
            if (!body && rebuilt != stored) {
                c.RawChunk = stem + "chunk";
                write(c.RawChunk, stored);
            }
            plain = text;
        } else if (!body && packed && PackOptimal(plain, c.Padding) != stored) {
            c.Stream = stem + "lzss";
            write(c.Stream, stored);
        }
        // The key is worked out from the issue as filled in so far and from this chunk, so the
        // fields set above must come first.
        const uint8_t key = EffectiveKey(issue, c);
        Bytes text(plain.size());
        // The sum wraps at 256: with key 0x20, stored 0xF0 becomes 0x10.
        for (size_t i = 0; i < plain.size(); ++i) text[i] = uint8_t(plain[i] + key);
        const std::string encoded = EncodeSourceText(text);
        write(c.File, Bytes(encoded.begin(), encoded.end()));
        if (k <= n) issue.Sections.push_back(c);
        else issue.Messages = c;
    }

    if (!body) issue.PictureSlots = d.PictureSlots;
    if (!body && d.PictureSlots == 1) issue.PictureWord = d.PictureTable[1];
    if (!body && pictures) {
        const Bytes gap = Slice(archive, chunksEnd, firstPicture - chunksEnd);
        if (!gap.empty()) write(issue.PictureGap = "picturegap.bin", gap);
        uint64_t at = firstPicture;
        for (int i = 2; i <= d.PictureSlots; ++i) {
            const Bytes stored = Slice(archive, at, d.PictureTable[i]);
            std::string name = Numbered("picture", i - 1, "png");
            Bytes png;
            // A picture that does not convert to PNG is kept as its stored bytes under a .bin
            // name, and the manifest lists whichever name was used.
            if (PictureToPng(stored, png)) {
                write(name, png);
            } else {
                name = Numbered("picture", i - 1, "bin");
                write(name, stored);
            }
            issue.Pictures.push_back(name);
            // Advances by the stored length, whatever the size of the PNG.
            at += d.PictureTable[i];
        }
    }
    // Bytes between the last picture, or the last chunk when there are no pictures, and the
    // tables.
    const Bytes tail = body ? Bytes() : Slice(archive, pictureEnd, tables - pictureEnd);
    if (!tail.empty()) write(issue.Tail = "tail.bin", tail);
    const std::string manifest = WriteManifest(issue);
    write("manifest.txt", Bytes(manifest.begin(), manifest.end()));

    // Check the promise before anything is written: building the tree gives the archive back.
    IssueSource again;
    std::vector<std::string> buildWarnings;
    Bytes rebuilt;
    LooseFiles rebuiltLoose;
    // Reads the manifest back from its text instead of reusing issue, so a field lost in writing
    // or parsing shows up here as a failed rebuild.
    if (!ParseManifest(manifest, srcDir, again, error))
        return fail(NotRebuilt, "the extracted manifest does not read: " + error);
    // Lets the build take the tree's files from the map, since none of them is on disk yet.
    again.Files = &files;
    if (!BuildArchive(again, rebuilt, rebuiltLoose, error, buildWarnings))
        return fail(NotRebuilt, "the extracted tree does not build: " + error);
    if (rebuilt != archive) return fail(NotRebuilt, "the extracted tree does not build the same archive");
    // Outside loose-file mode loose is empty, so the build must give no loose files either.
    if (rebuiltLoose != loose) return fail(NotRebuilt, "the extracted tree does not build the same loose files");

    if (!WriteOutputFiles(srcDir, LooseFiles(files.begin(), files.end()), error)) return WriteFailed;
    return Written;
}

// Prints the warnings whatever the outcome and returns the exit status, 0 only for Written. After
// a failed write the message leaves out "nothing was written", which holds for the earlier
// failures only.
int ExtractIssue(const std::string& issueDir, const std::string& srcDir)
{
    std::string error;
    std::vector<std::string> warnings;
    const ExtractOutcome outcome = ExtractTree(issueDir, srcDir, error, warnings);
    for (const std::string& w : warnings) std::fprintf(stderr, "cpz: warning: %s\n", w.c_str());
    if (outcome == ExtractOutcome::Written) return 0;
    std::fprintf(stderr, "cpz: %s%s\n", error.c_str(), outcome == ExtractOutcome::WriteFailed ? "" : "; nothing was written");
    return 1;
}

/*
 * Turns an issue's source tree into one archive and, in loose-file mode, a set of separate text
 * files. BuildIssue reads the manifest, hands it to BuildArchive and writes to disk only when the
 * whole build has succeeded. BuildArchive lays the bytes out in order: lead, section chunks,
 * catalogue chunk, pictures, tail, and the directory last. The helpers read source files, check
 * section limits and pack single chunks. Failures travel upwards as a false return with a filled
 * error text, while warnings collect in a list and do not stop the build.
 */
#include <cstdio>
#include <filesystem>

#include "cpz.h"
#include "store/messages.h"
#include "store/sections.h"

namespace {

struct Built {
    Bytes Archive;
    std::vector<std::pair<std::string, Bytes>> Loose;
};

// The error carries only the name relative to the source tree, because BuildIssue puts the tree's
// path in front when it prints.
bool ReadSourceFile(const IssueSource& issue, const std::string& name, Bytes& out, std::string& error)
{
    if (!ReadFileBytes(issue.Dir + "/" + name, out)) {
        error = name + ": cannot be read";
        return false;
    }
    return true;
}

bool ReadText(const IssueSource& issue, const ChunkSource& c, Bytes& text, std::string& error)
{
    Bytes raw;
    if (!ReadSourceFile(issue, c.File, raw, error)) return false;
    return DecodeSourceText(std::string(raw.begin(), raw.end()), c.File, text, error);
}

// The limits the reader puts on a section's text.
bool CheckSection(const ChunkSource& c, const Bytes& text, int fixedMessages, std::string& error)
{
    // Every message starts with this prefix, so a refused section can be found by file and number.
    const std::string where = c.File + ": section " + std::to_string(c.Number) + ": ";
    if (text.size() > size_t(SectionBufferSize)) {
        error = where + "the text is " + std::to_string(text.size()) + " bytes, more than the 34815 a section may hold";
        return false;
    }
    int pages = 0;
    // Counts page heading lines: a 0xDD counts once its line reaches a 0x0A, and further 0xDD
    // bytes in that line are skipped along with it. A heading cut off by the end of the text is
    // not counted. A 0x0B ends the scan, except in the first five bytes (index 0 to 4).
    for (size_t j = 0; j < text.size(); ++j) {
        if (text[j] == 0x0B && j > 4) break;
        if (text[j] == 0xDD) {
            while (j < text.size() && text[j] != 0x0A) ++j;
            if (j < text.size()) ++pages;
        }
    }
    if (pages > MaxSectionPages) {
        error = where + std::to_string(pages) + " pages, more than the 49 a section may hold";
        return false;
    }
    // Looks backwards for the last 0xC9, which marks the string table. The size of the text stands
    // for "no table"; index 0 is never examined, so a marker there does not count.
    size_t table = text.size();
    for (size_t p = text.size(); p-- > 1;)
        if (text[p] == 0xC9) {
            table = p;
            break;
        }
    int strings = 0;
    // Each 0x0A between the marker and the next 0x0B, or the end of the text, is one string.
    // Without a marker the loop does not run.
    for (size_t j = table + 1; j < text.size() && text[j] != 0x0B; ++j) strings += text[j] == 0x0A;
    // Fixed messages and section strings share one table, and one extra entry is reckoned in. With
    // 100 fixed messages, 923 strings just fit (100 + 1 + 923 = 1024) and 924 are refused.
    if (table < text.size() && fixedMessages + 1 + strings > MessageTableSize) {
        error = where + "the string table has " + std::to_string(strings) + " strings; with the " +
                std::to_string(fixedMessages) + " fixed messages that passes the 1024 entries of the message table";
        return false;
    }
    return true;
}

// Yields the bytes a chunk occupies in the archive, from the first source that applies: the raw
// chunk file, the plain bytes unpacked, a kept packed stream, or a fresh packing. The plain bytes
// passed in already have the key taken off.
bool ArchiveChunk(const IssueSource& issue, const ChunkSource& c, const Bytes& plain, bool packed, Bytes& out,
                  std::string& error, std::vector<std::string>& warnings)
{
    if (!c.RawChunk.empty()) return ReadSourceFile(issue, c.RawChunk, out, error);
    if (!packed) {
        out = plain;
    } else {
        bool kept = false;
        if (!c.Stream.empty()) {
            Bytes stream, unpacked;
            if (!ReadSourceFile(issue, c.Stream, stream, error)) return false;
            // The kept stream must unpack to exactly these bytes. As they are keyed, a changed key
            // makes the stream stale just as a changed text does, and the chunk is then packed
            // again with a warning.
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

} // namespace

// Fills the archive bytes and the directory side by side, so each table word is set at the moment
// its chunk or picture is appended. On a false return the output arguments may be partly filled
// and must not be used.
bool BuildArchive(const IssueSource& issue, Bytes& archive, std::vector<std::pair<std::string, Bytes>>& loose,
                  std::string& error, std::vector<std::string>& warnings)
{
    const int n = int(issue.Sections.size());
    std::vector<const ChunkSource*> chunks;
    // Pointers into the issue put the chunks in archive order: sections 1 to n, then the catalogue
    // as chunk n + 1. The issue must stay unchanged while they are in use.
    for (const ChunkSource& c : issue.Sections) chunks.push_back(&c);
    chunks.push_back(&issue.Messages);

    // The catalogue first: its line count limits the section string tables.
    Bytes catalogue;
    if (!ReadText(issue, issue.Messages, catalogue, error)) return false;
    if (catalogue.size() > size_t(SectionBufferSize)) {
        error = issue.Messages.File + ": the catalogue is more than 34815 bytes";
        return false;
    }
    // Indexes no more than the message buffer's length, so messages beyond it do not count towards
    // the limit on section strings.
    if (!IndexCatalogue(catalogue.data(), int(std::min<size_t>(catalogue.size(), MessageBufferSize)))) {
        error = issue.Messages.File + ": more than 1024 messages";
        return false;
    }
    // The count sits in the message store's shared state, so it is copied here before
    // ResetMessages runs.
    const int fixed = FixedMessageCount;
    ResetMessages();
    if (catalogue.size() > size_t(MessageBufferSize))
        warnings.push_back(issue.Messages.File + ": only the first 5120 bytes of the catalogue are read");

    Bytes lead, gap, tail, body;
    if (!issue.Body.empty() && !ReadSourceFile(issue, issue.Body, body, error)) return false;
    if (!issue.Lead.empty() && !ReadSourceFile(issue, issue.Lead, lead, error)) return false;
    if (!issue.PictureGap.empty() && !ReadSourceFile(issue, issue.PictureGap, gap, error)) return false;
    if (!issue.Tail.empty() && !ReadSourceFile(issue, issue.Tail, tail, error)) return false;

    DirectoryImage image;
    IssueDirectoryRecord& d = image.Dir;
    DirectoryRawWords& raw = image.Raw;
    d.SectionCount = int16_t(n);
    d.ArchiveMode = issue.ArchiveMode;
    archive = lead;
    if (lead.size() > 65535) {
        error = issue.Lead + ": more than 65535 bytes";
        return false;
    }
    // The first table word is the offset of chunk 1 and the following ones are lengths. With a
    // lead of 16 bytes and chunks of 300 and 200, the words are 16, 300, 200, and chunk 2 starts
    // at 316.
    d.ChunkTable[1] = uint16_t(lead.size());
    std::vector<Bytes> plains(size_t(n) + 1);
    for (int k = 1; k <= n + 1; ++k) {
        const ChunkSource& c = *chunks[size_t(k - 1)];
        Bytes text;
        if (k == n + 1) text = catalogue;
        else if (!ReadText(issue, c, text, error) || !CheckSection(c, text, fixed, error)) return false;
        // The key is subtracted modulo 256, so adding it again restores the text: byte 0x41 with
        // key 0x50 is stored as 0xF1.
        const uint8_t key = EffectiveKey(issue, c);
        Bytes plain(text.size());
        for (size_t i = 0; i < text.size(); ++i) plain[i] = uint8_t(text[i] - key);
        // The catalogue is packed whatever its packed word says. A section is packed only for the
        // word 1; other values are stored unpacked, yet still go into the directory as given.
        const bool packed = k == n + 1 || c.PackedWord == 1;
        Bytes stored;
        // With a given body no chunk is assembled, but the loop still has to run for the key,
        // start and packed words and for the plain texts the loose files need.
        if (issue.Body.empty()) {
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
            // The catalogue is the last chunk but entry 0 of the key table and of plains, so the
            // two numberings must not be mixed.
            raw.KeyWords[0] = c.KeyWord;
            plains[0] = plain;
        }
    }

    if (!issue.Body.empty()) {
        // The archive's bytes as they were, with the table words as given.
        archive = body;
        // These words replace the lead size set earlier; ChunkWords[0] lands in ChunkTable[1]
        // because the table is used from index 1.
        for (size_t i = 0; i < issue.ChunkWords.size(); ++i) d.ChunkTable[i + 1] = issue.ChunkWords[i];
        d.PictureSlots = int16_t(issue.PictureWords.size());
        for (size_t i = 0; i < issue.PictureWords.size(); ++i) d.PictureTable[i + 1] = issue.PictureWords[i];
    } else {
        // Pictures.
        const int pictures = int(issue.Pictures.size());
        // A slot count from the manifest wins. Otherwise there is one slot more than pictures, as
        // the first slot holds an offset: three pictures need four slots. A gap without pictures
        // still takes one slot.
        int K = issue.PictureSlots >= 0 ? issue.PictureSlots : (pictures || !gap.empty() ? pictures + 1 : 0);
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
        // Only checked when a picture exists. In mode 1 the chunks do not count, so a gap of 10
        // bytes gives offset 10; in other modes, with 20000 bytes before the gap, it gives 20010.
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
            const std::string& name = issue.Pictures[size_t(i)];
            // The test is case-sensitive. Files with another ending are taken as picture bytes
            // already in their stored form.
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) {
                if (!PngToPicture(issue.Dir + "/" + name, picture, error)) {
                    error = name + ": " + error;
                    return false;
                }
            } else if (!ReadSourceFile(issue, name, picture, error)) {
                return false;
            }
            if (picture.size() > 65535) {
                error = issue.Pictures[size_t(i)] + ": more than 65535 bytes";
                return false;
            }
            // Slot 1 holds the offset, so the length of the first picture (i = 0) goes into slot
            // 2.
            d.PictureTable[i + 2] = uint16_t(picture.size());
            archive.insert(archive.end(), picture.begin(), picture.end());
        }
        archive.insert(archive.end(), tail.begin(), tail.end());
    }

    // Directory.
    if (issue.Jumps.size() > size_t(MaxJumps)) {
        error = "manifest.txt: " + std::to_string(issue.Jumps.size()) + " jump pages, more than 20";
        return false;
    }
    d.JumpCount = int16_t(issue.Jumps.size());
    for (size_t i = 0; i < issue.Jumps.size(); ++i) d.JumpList[i + 1] = issue.Jumps[i];
    raw.FlagWord = issue.FlagWord;
    raw.ReservedWord = issue.ReservedWord;
    // The low byte is a character of the issue code and the high byte comes from CodeHigh. With a
    // high byte of 0, the character '2' gives 0x0032.
    for (int i = 0; i < 2; ++i) raw.CodeWords[i] = uint16_t(uint8_t(issue.Code[size_t(i)]) | issue.CodeHigh[i] << 8);
    const int R = int(issue.Layouts.size());
    if (R < MinLayoutRecords) {
        error = "manifest.txt: " + std::to_string(R) + " layout records; pages -2, -1, 0 and at least one more need 4";
        return false;
    }
    // Seven words a record plus the closing length word must fit in 1000 words: 142 records need
    // 995, 143 would need 1002.
    if (7 * R + 1 > 1000) {
        error = "manifest.txt: too many layout records";
        return false;
    }
    for (int r = 0; r < R; ++r) {
        const PageLayoutRecord& l = issue.Layouts[size_t(r)];
        // The order of these seven words is the stored record format; DumpDirectory prints its
        // columns in the same order.
        const uint16_t f[7] = {l.FirstPage, uint16_t(l.Columns), uint16_t(l.TitleMessage), uint16_t(l.Tint),
                               uint16_t(l.Background), uint16_t(l.Font), l.ColumnChars};
        for (int i = 0; i < 7; ++i) raw.LayoutWords[7 * r + i] = f[i];
    }
    // The closing word gives the layout area's length in bytes, itself included: 7 words of 2
    // bytes a record, plus 2. Four records give 58.
    raw.LayoutWords[7 * R] = uint16_t(14 * R + 2);
    raw.LayoutWordCount = 7 * R + 1;
    if (R > LayoutSlots - 1) warnings.push_back("manifest.txt: more than 47 layout records; the reader keeps 47");
    Bytes dirTail;
    if (!BuildDirectoryTail(image, dirTail, &error)) {
        error = "manifest.txt: " + error;
        return false;
    }
    // The directory is parsed from the last DirectoryBlockSize bytes of the archive. A short
    // archive gets zeros between its data and the directory, so that a whole block exists.
    if (archive.size() + dirTail.size() < size_t(DirectoryBlockSize))
        archive.resize(size_t(DirectoryBlockSize) - dirTail.size(), 0);
    archive.insert(archive.end(), dirTail.begin(), dirTail.end());
    IssueDirectoryRecord check;
    std::string problem;
    // Parses the finished bytes back, so a directory that the parser refuses never leaves this
    // function. The parsed record also supplies the chunk offset for the loose files.
    if (!ParseDirectory(&archive[archive.size() - DirectoryBlockSize], DirectoryBlockSize, check, &problem)) {
        error = "the directory would be refused: " + problem;
        return false;
    }

    // Loose files.
    loose.clear();
    if (issue.ArchiveMode == 0) {
        // Here k counts as the key table does: 0 is the catalogue, then sections 1 to n.
        for (int k = 0; k <= n; ++k) {
            const ChunkSource& c = k == 0 ? issue.Messages : issue.Sections[size_t(k - 1)];
            Bytes file;
            if (!c.RawLoose.empty()) {
                if (!ReadSourceFile(issue, c.RawLoose, file, error)) return false;
            } else if (k >= 11 && k <= 13) {
                // These sections are read from chunk 11's place in their own files.
                if (n < 11 || (issue.Body.empty() && issue.Sections[10].PackedWord == 1)) {
                    error = "manifest.txt: in loose-file mode section 11 must exist and be stored unpacked (packed 0)";
                    return false;
                }
                // Zeros fill the file up to chunk 11's offset and the text follows. If chunk 11
                // starts at 5000, the file has 5000 zeros first. Sections 12 and 13 also receive
                // section 11's text, unless a raw loose file is given.
                file.assign(ChunkOffset(check, 11), 0);
                file.insert(file.end(), plains[11].begin(), plains[11].end());
            } else {
                file = plains[size_t(k)];
            }
            loose.emplace_back(LooseName(issue.Code, k), file);
        }
    }
    return true;
}

int BuildIssue(const std::string& srcDir, const std::string& outDir)
{
    IssueSource issue;
    std::string error;
    std::vector<std::string> warnings;
    Bytes archive;
    std::vector<std::pair<std::string, Bytes>> loose;
    // The build runs only if the manifest could be read. On failure only the error is printed;
    // warnings gathered so far are dropped.
    if (!ReadManifest(srcDir, issue, error) || !BuildArchive(issue, archive, loose, error, warnings)) {
        std::fprintf(stderr, "cpz: %s/%s\n", srcDir.c_str(), error.c_str());
        return 1;
    }
    for (const std::string& w : warnings) std::fprintf(stderr, "cpz: warning: %s/%s\n", srcDir.c_str(), w.c_str());
    std::error_code ec;
    // The error code is not looked at, since a missing directory shows up as a failed write below.
    std::filesystem::create_directories(outDir, ec);
    // Start-up always opens 20.cpz; the sections are read from the issue code's archive.
    bool ok = WriteFileBytes(outDir + "/20.cpz", archive);
    if (issue.Code != "20") ok = ok && WriteFileBytes(outDir + "/" + issue.Code + ".cpz", archive);
    // After the first failed write the remaining files are skipped, but those already written stay
    // on disk.
    for (const auto& [name, data] : loose) ok = ok && WriteFileBytes(outDir + "/" + name, data);
    if (!ok) {
        std::fprintf(stderr, "cpz: cannot write into %s\n", outDir.c_str());
        return 1;
    }
    return 0;
}

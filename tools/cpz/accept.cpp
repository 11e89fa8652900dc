// Whether the reader takes an archive: what its section loader does with each chunk it can
// ever load (the catalogue at start-up, and every section that holds a page), read from the
// archive's bytes and its loose files. cpz build refuses only what the reader would refuse,
// and cpz extract refuses up front what the reader refuses; the extract fuzzing harness holds
// this against the reader's own loading code.
#include <memory>

#include "cpz.h"
#include "store/issue.h"
#include "store/directory.h"
#include "store/messages.h"

namespace {

const Bytes* FindLoose(const LooseFiles& loose, const std::string& name)
{
    for (const auto& [n, data] : loose)
        if (n == name) return &data;
    return nullptr;
}

// The bytes the loader puts into the section buffer for section s (0: the catalogue), not
// yet decoded, and the key they are decoded with; false with the reason where it stops.
bool LoadedBytes(const Issue& issue, const Bytes& archive, const LooseFiles& loose, int16_t s, int16_t page, Bytes& out,
                 uint8_t& key, std::string& problem)
{
    const IssueDirectoryRecord& d = issue.Directory;
    const std::string name = ChunkFileName(issue, s);
    const Bytes* file = d.ArchiveMode == 0 ? FindLoose(loose, name) : &archive;
    if (!file) {
        problem = name + " is missing";
        return false;
    }
    bool packed = d.ArchiveMode != 0 && (s == 0 || d.SectionPacked[s]);
    int chunk = d.ArchiveMode == 0 ? 0 : s == 0 ? d.SectionCount + 1 : s;
    if (s >= 11 && s <= 13) {   // these sections share chunk 11, with the key of page 280's section
        chunk = 11;
        page = 280;
    }
    const uint64_t offset = chunk > 0 ? ChunkOffset(d, chunk) : 0;
    const uint64_t length = chunk > 0 ? d.ChunkTable[chunk + 1] : file->size();
    if (offset + length > file->size()) {
        problem = "chunk " + std::to_string(chunk) + " (" + std::to_string(offset) + ", " + std::to_string(length) +
                  " bytes) reaches past the end of " + name;
        return false;
    }
    const Bytes stored(file->begin() + long(offset), file->begin() + long(offset + length));
    if (packed && length > uint64_t(PackedChunkBufferSize)) {
        problem = "the packed chunk is " + std::to_string(length) + " bytes, more than 65532";
        return false;
    }
    if (packed && !UnpackChunk(stored, out, SectionBufferSize)) {
        problem = "the chunk unpacks to more than 34815 bytes";
        return false;
    }
    if (!packed && length > uint64_t(SectionBufferSize)) {
        problem = "the chunk is " + std::to_string(length) + " bytes, more than the 34815 of the section buffer";
        return false;
    }
    if (!packed) out = stored;
    const int16_t table = SectionOfPage(d, page);
    key = table >= 0 && table <= 50 ? d.SectionKey[table] : 0;
    return true;
}

// The catalogue's lines as the start-up read counts them: the first 5120 bytes of the buffer
// (past the text, bytes the load left at 0), decoded, up to the first 26.
bool CountCatalogue(const Bytes& text, uint8_t key, int& fixed, std::string& problem)
{
    int lines = 0;
    for (int i = 0; i < MessageBufferSize; ++i) {
        const uint8_t c = uint8_t((size_t(i) < text.size() ? text[size_t(i)] : 0) + key);
        if (c == 26) break;
        if (c == 10 && ++lines >= MessageTableSize) {
            problem = "more than 1024 messages, as the reader reads them";
            return false;
        }
    }
    fixed = lines + 1;
    return true;
}

// The page index and the string table of a loaded section, as the loader builds them.
bool CheckSection(const Bytes& text, uint8_t key, int fixed, std::string& problem)
{
    auto at = [&](size_t j) { return uint8_t(text[j] + key); };
    int pages = 0;
    for (size_t j = 0; j < text.size(); ++j) {
        if (at(j) == 0x0B && j > 4) break;
        if (at(j) == 0xDD) {
            while (j < text.size() && at(j) != 0x0A) ++j;
            if (j >= text.size()) break;
            if (++pages > MaxSectionPages) {
                problem = std::to_string(pages) + " pages, more than the 49 a section may hold";
                return false;
            }
        }
    }
    if (text.size() < 2) return true;
    size_t p = text.size() - 1;
    while (p >= 1 && at(p) != 0xC9) --p;
    if (p < 1) return true;
    int entries = fixed + 1, strings = 0;
    for (size_t j = p + 1; j < text.size() && at(j) != 0x0B; ++j) strings += at(j) == 0x0A;
    if (entries + strings > MessageTableSize) {
        problem = "the string table has " + std::to_string(strings) + " strings; with the " + std::to_string(fixed) +
                  " fixed messages that passes the 1024 entries of the message table";
        return false;
    }
    return true;
}

} // namespace

bool ReaderAccepts(const Bytes& archive, const LooseFiles& loose, std::string& problem, int* chunk)
{
    if (chunk) *chunk = 0;
    if (archive.size() < size_t(DirectoryBlockSize)) {
        problem = "the archive is shorter than its 2000-byte directory block";
        return false;
    }
    IssueDirectoryRecord d;
    if (!ParseDirectory(&archive[archive.size() - DirectoryBlockSize], DirectoryBlockSize, d, &problem)) return false;
    if (!IssueCodeStaysInside(d.IssueCode)) {
        problem = "the issue code would lead outside the issue directory";
        return false;
    }
    // The loader's names and page arithmetic on a record of this issue.
    const auto issue = std::make_unique<Issue>();
    issue->Directory = d;
    NameIssueFiles(*issue);
    auto refuse = [&](int k, const std::string& where) {
        problem = where + ": " + problem;
        if (chunk) *chunk = k;
        return false;
    };
    Bytes text;
    uint8_t key = 0;
    int fixed = 0;
    const int n = d.SectionCount;
    if (!LoadedBytes(*issue, archive, loose, 0, MessageChunkPage, text, key, problem) || !CountCatalogue(text, key, fixed, problem))
        return refuse(n + 1, "the message catalogue");
    for (int16_t s = 1; s <= n; ++s) {
        int16_t page = 0;
        if (!FirstPageOfSection(d, s, page)) continue;   // the reader never loads it
        if (!LoadedBytes(*issue, archive, loose, s, page, text, key, problem) || !CheckSection(text, key, fixed, problem))
            return refuse(s >= 11 && s <= 13 && d.ArchiveMode != 0 ? 11 : s, "section " + std::to_string(s));
    }
    return true;
}

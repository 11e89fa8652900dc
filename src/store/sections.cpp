#include "store/sections.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "base/state.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "store/currentissue.h"

void (*ToggleWaitingSign)() = nullptr;
bool (*ReportIssueFault)(const IssueError& error) = nullptr;

namespace {

constexpr int StreamBlockSize = 1024;

// The decoder's ring as it starts: spaces up to RingStart, zeros after it. The ring itself
// is never kept: every byte written since the start is in the output, so a reference reads
// the output `distance` bytes back, and the start value only where it reaches before it.
inline uint8_t StartRingByte(int64_t outputIndex)
{
    return ((RingStart + outputIndex) & (RingSize - 1)) < RingStart ? ' ' : 0;
}

// Where decoding stands between two pieces of input: the flag bits left (bit 8 marks the
// end of a flag byte) and the bytes written.
struct DecoderState {
    unsigned Flags = 0;
    uint32_t Out = 0;
    bool Full = false;    // the output reached its capacity before a token was complete
};

// Decodes every whole token of in[0, length) into output; a token whose bytes are not all
// there is left unread. Gives the input bytes used.
uint32_t DecodeTokens(const uint8_t* in, uint32_t length, uint8_t* output, uint32_t capacity, DecoderState& s)
{
    uint32_t at = 0, out = s.Out;
    unsigned flags = s.Flags;
    for (;;) {
        if ((flags & 0x100) == 0) {
            if (at == length) break;
            flags = in[at++] | 0xFF00u;
            // Eight literals in a row: one copy.
            if ((flags & 0xFF) == 0xFF && length - at >= 8 && capacity - out >= 8) {
                std::memcpy(output + out, in + at, 8);
                at += 8;
                out += 8;
                flags = 0;
                continue;
            }
        }
        if (flags & 1) {
            if (at == length) break;
            if (out == capacity) {
                s.Full = true;
                break;
            }
            output[out++] = in[at++];
        } else {
            if (length - at < 2) break;
            const unsigned lo = in[at], hi = in[at + 1];
            const unsigned position = lo | ((hi & 0xF0u) << 4);
            const uint32_t count = (hi & 0x0Fu) + 3;
            at += 2;
            // The ring position is `distance` bytes behind the next one written (a whole
            // ring when they meet: the byte about to be replaced).
            const uint32_t back = (uint32_t(RingStart) + out - position) & (RingSize - 1);
            const uint32_t distance = back == 0 ? RingSize : back;
            const uint32_t n = std::min(count, capacity - out);
            uint8_t* to = output + out;
            if (distance > out) {
                for (uint32_t k = 0; k < n; ++k) {
                    const int64_t from = int64_t(out) + k - distance;
                    to[k] = from < 0 ? StartRingByte(from) : output[from];
                }
            } else if (distance >= n) {
                std::memcpy(to, to - distance, n);   // apart: one copy
            } else {
                // Overlapping: the copy repeats the last `distance` bytes.
                const uint8_t* from = to - distance;
                for (uint32_t k = 0; k < n; ++k) to[k] = from[k];
            }
            out += n;
            if (n < count) {
                s.Full = true;
                break;
            }
        }
        flags >>= 1;
    }
    s.Out = out;
    s.Flags = flags;
    return at;
}

uint8_t KeyOf(const IssueDirectoryRecord& d, int16_t section)
{
    return section >= 0 && section <= 50 ? d.SectionKey[section] : 0;
}

// A damaged chunk: what the reader reports as the run-time error `number` at `place`.
IssueError Damaged(const std::string& file, int chunk, const std::string& reason, uint16_t number, uint32_t place)
{
    IssueError e;
    e.Fault = IssueFault::Damaged;
    e.File = file;
    e.Where = chunk > 0 ? "chunk " + std::to_string(chunk) : "file";
    e.Reason = reason;
    e.Number = number;
    e.Place = place;
    return e;
}

} // namespace

// The last input byte (the one that reaches the limit) is read but never decoded; in
// stream mode it is still fetched, as every byte before it is, in blocks from the file.
uint32_t Unpack(uint32_t inputLimit, uint8_t* output, uint32_t capacity,
                const UnpackSource& source, bool* overflow, uint16_t* readError)
{
    if (overflow) *overflow = false;
    if (readError) *readError = 0;
    DecoderState s;
    const uint32_t usable = inputLimit == 0 ? 0 : inputLimit - 1;
    if (source.Mode == UnpackMode::Memory) {
        DecodeTokens(source.Input, usable, output, capacity, s);
    } else if (inputLimit > 0) {
        // A block at a time, with the unread start of a token carried to the next block.
        uint8_t block[StreamBlockSize + 2];
        uint32_t carried = 0, fetched = 0;
        while (!s.Full) {
            uint16_t error = 0;
            DosSeek(source.Handle, int32_t(source.Start + int32_t(fetched)), 0, &error);
            const int got = error ? 0 : DosRead(source.Handle, block + carried, StreamBlockSize, &error);
            if (error && readError) *readError = error;
            if (error || got <= 0) break;
            const uint32_t before = fetched;
            fetched += uint32_t(got);
            if (before >= usable) break;   // the block of the limit byte only
            const uint32_t have = carried + std::min(fetched, usable) - before;
            const uint32_t used = DecodeTokens(block, have, output, capacity, s);
            carried = have - used;
            std::memmove(block, block + used, carried);
            if (fetched >= inputLimit) break;
        }
    }
    if (overflow && s.Full) *overflow = true;
    return s.Out;
}

int16_t SectionOfPage(const IssueDirectoryRecord& d, int16_t page)
{
    if (page >= 0 && uint16_t(page) > d.LastPage) return 1;
    if (page < -2) return 0;
    for (int i = 1; i <= 50; ++i)
        if (d.SectionStart[i] <= page && page < d.SectionStart[i + 1]) return int16_t(i);
    return 1;
}

int16_t PageInSection(const IssueDirectoryRecord& d, int16_t page)
{
    if (page < -2) return 1;
    if (page < d.SectionStart[2]) return int16_t(page + 3);
    return int16_t(page - d.SectionStart[SectionOfPage(d, page)] + 1);
}

// The code comes from the issue and becomes part of a file name, so separators, drive colons and
// ".." are ruled out.
bool IssueCodeStaysInside(const std::string& code)
{
    return code.find_first_of("/\\:") == std::string::npos && code.find("..") == std::string::npos;
}

std::string IssueFileName(const Issue& issue, const std::string& name)
{
    if (issue.Archive == IssueArchiveName) return name;
    std::string a = name, b = issue.Code + ".cpz";
    for (char& c : a) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : b) c = char(std::tolower(static_cast<unsigned char>(c)));
    return a == b ? issue.Archive : name;
}

std::string ChunkFileName(const Issue& issue, int16_t section)
{
    const IssueDirectoryRecord& d = issue.Directory;
    if (!IssueCodeStaysInside(d.IssueCode)) return "";
    if (d.ArchiveMode != 0) return issue.Dir + IssueFileName(issue, d.IssueCode + ".cpz");
    return issue.Dir + (section == 0 ? "tx" + d.IssueCode : d.IssueCode + "-" + std::to_string(section));
}

bool FirstPageOfSection(const IssueDirectoryRecord& d, int16_t section, int16_t& page)
{
    if (section <= 1) {
        page = section == 1 ? -2 : MessageChunkPage;
        return true;
    }
    const int from = std::max<int>(d.SectionStart[section], -2);
    const int to = std::min<int>(d.SectionStart[section + 1] - 1, d.LastPage);
    for (int p = from; p <= to; ++p)
        if (SectionOfPage(d, int16_t(p)) == section) {
            page = int16_t(p);
            return true;
        }
    return false;
}

PageRange LoadPage(Issue& issue, int16_t page, IssueError& error)
{
    error = IssueError();
    const IssueDirectoryRecord& d = issue.Directory;
    SectionState& loaded = issue.Sections;
    const int16_t s = SectionOfPage(d, page);
    if (s != loaded.LoadedSection) {
        ++loaded.LoadCount;
        const std::string name = ChunkFileName(issue, s);
        if (d.ArchiveMode == 0) error = LoadSection(issue, name, false, 0, page);
        else if (s == 0) error = LoadSection(issue, name, true, d.SectionCount + 1, page);
        else error = LoadSection(issue, name, d.SectionPacked[s], s, page);
        loaded.LoadedSection = error.Failed() ? int16_t(-1) : s;
        if (error.Failed()) return {0, 0};
    }
    if (s < 1) return {0, 1};
    const int q = PageInSection(d, page);
    if (q < 1 || q > loaded.IndexedPages) return {0, 0};   // a page the section does not hold
    return {loaded.PageStart[q], loaded.PageStart[q + 1]};
}

IssueError LoadSection(Issue& issue, const std::string& name, bool packed, int chunk, int16_t page)
{
    const IssueDirectoryRecord& d = issue.Directory;
    SectionState& loaded = issue.Sections;
    const int16_t keep = page;
    const int16_t s = SectionOfPage(d, page);
    if (s >= 11 && s <= 13) {   // these sections share chunk 11
        page = 280;
        chunk = 11;
    }
    uint16_t error = 0;
    const int handle = name.empty() ? -1 : DosOpen(name, DosAccess::Read, &error);   // "": a refused name
    if (handle < 0 || error != 0) {
        IssueError e;
        e.Fault = IssueFault::CannotOpen;
        e.File = name.empty() ? "the chunk file of section " + std::to_string(s) : name;
        e.Reason = name.empty() ? "the issue code \"" + d.IssueCode + "\" would lead outside the issue directory"
                                : "cannot be opened (DOS error " + std::to_string(error) + ")";
        e.Number = error;
        return e;
    }
    // Every way out of the read closes the file.
    auto fail = [&](const std::string& reason, uint16_t number, uint32_t place) {
        uint16_t closeError = 0;
        DosClose(handle, &closeError);
        return Damaged(name, chunk, reason, number, place);
    };
    const int32_t size = DosFileSize(handle, &error);
    if (error) return fail("its size cannot be read", error, PlaceSectionSeek);
    uint32_t offset = 0, length = uint32_t(size);
    if (chunk > 0) {
        offset = ChunkOffset(d, chunk);
        length = d.ChunkTable[chunk + 1];
        DosSeek(handle, int32_t(offset), 0, &error);
        if (error) return fail("cannot seek to offset " + std::to_string(offset), error, PlaceSectionSeek);
    }
    if (offset + length > uint32_t(size))
        return fail("offset " + std::to_string(offset) + " + length " + std::to_string(length) + " passes the file's " +
                        std::to_string(size) + " bytes", ErrDiskRead, PlaceSectionSeek);
    const std::string readFailed = "cannot read " + std::to_string(length) + " bytes at offset " + std::to_string(offset);
    if (packed) {
        if (length > PackedChunkBufferSize)
            return fail("packed length " + std::to_string(length) + " is over 65532 bytes", ErrDiskRead, PlaceSectionSize);
        std::vector<uint8_t> input(length);
        if (DosRead(handle, input.data(), int(length), &error) != int(length) || error)
            return fail(readFailed, error ? error : uint16_t(ErrDiskRead), PlaceSectionRead);
        UnpackSource source;
        source.Input = input.data();
        bool overflow = false;
        loaded.SectionLength = uint16_t(Unpack(length, loaded.SectionBuffer, SectionBufferSize, source, &overflow));
        if (overflow) return fail("unpacks to more than 34815 bytes", ErrDiskRead, PlaceSectionSize);
    } else {
        if (length > uint32_t(SectionBufferSize))
            return fail("length " + std::to_string(length) + " is over 34815 bytes", ErrDiskRead, PlaceSectionSize);
        if (DosRead(handle, loaded.SectionBuffer, int(length), &error) != int(length) || error)
            return fail(readFailed, error ? error : uint16_t(ErrDiskRead), PlaceSectionRead);
        loaded.SectionLength = uint16_t(length);
    }
    DosClose(handle, &error);

    // The chunk is decoded everywhere with this one key: for sections 11 to 13 the key of
    // the section that holds page 280, whichever of the three is shown.
    const int16_t tableSection = SectionOfPage(d, page);
    loaded.LoadedKey = KeyOf(d, tableSection);
    if (!IndexStringTable(issue, tableSection))
        return Damaged(name, chunk, "its string table has more lines than the message table holds", ErrDiskRead,
                       PlaceStringTable);
    if (!BuildPageIndex(issue, keep))
        return Damaged(name, chunk, "more than 49 pages in one section", ErrDiskRead, PlaceSectionPages);
    return IssueError();
}

bool IndexStringTable(Issue& issue, int16_t section)
{
    SectionState& loaded = issue.Sections;
    MessageCatalogue& m = issue.Messages;
    loaded.StringTableStart = 0;
    loaded.SectionStringCount = 0;
    if (section < 1 || loaded.SectionLength < 2) return true;
    int p = loaded.SectionLength - 1;
    while (p >= 1 && SectionByte(loaded, uint16_t(p)) != 0xC9) --p;
    if (p < 1) return true;
    int entry = m.FixedMessageCount + 1;
    if (entry > MessageTableSize) return false;
    loaded.StringTableStart = uint16_t(p + 1);
    m.MessageStart[entry] = uint16_t(p + 1);
    for (int j = p + 1; j < loaded.SectionLength; ++j) {
        const uint8_t c = SectionByte(loaded, uint16_t(j));
        if (c == 0x0B) break;
        if (c == 0x0A) {
            if (++entry > MessageTableSize) {
                loaded.StringTableStart = 0;
                loaded.SectionStringCount = 0;
                return false;
            }
            m.MessageStart[entry] = uint16_t(j + 1);
            ++loaded.SectionStringCount;
        }
    }
    return true;
}

bool BuildPageIndex(Issue& issue, int16_t page)
{
    SectionState& loaded = issue.Sections;
    loaded.PageStart[1] = 0;
    loaded.IndexedPages = 0;
    if (SectionOfPage(issue.Directory, page) == 0) return true;
    const int length = loaded.SectionLength;
    auto byte = [&](int j) { return SectionByte(loaded, uint16_t(j)); };
    int i = 2;
    for (int j = 0; j < length; ++j) {
        const uint8_t c = byte(j);
        if (c == 0x0B && j > 4) break;
        if (c == 0xDD) {
            while (j < length && byte(j) != 0x0A) ++j;
            if (j >= length) break;   // a page without its line end is not a page
            if (i > MaxSectionPages + 1) return false;
            loaded.PageStart[i++] = uint16_t(j + 1);
        }
    }
    loaded.IndexedPages = int16_t(i - 2);
    return true;
}

uint8_t SectionByte(uint16_t i)
{
    return SectionByte(CurrentIssue().Sections, i);
}

int16_t SectionOfPage(int16_t page)
{
    return SectionOfPage(CurrentIssue().Directory, page);
}

int16_t PageInSection(int16_t page)
{
    return PageInSection(CurrentIssue().Directory, page);
}

PageRange LoadPage(int16_t page)
{
    Issue& issue = CurrentIssue();
    if (SectionOfPage(issue.Directory, page) == issue.Sections.LoadedSection) {
        IssueError none;
        return LoadPage(issue, page, none);
    }
    if (ToggleWaitingSign) ToggleWaitingSign();
    PageRange range{0, 0};
    for (;;) {
        IssueError error;
        range = LoadPage(issue, page, error);
        if (!error.Failed() || !ReportIssueFault || !ReportIssueFault(error)) break;
    }
    if (ToggleWaitingSign) ToggleWaitingSign();
    ClearKeyBuffer();
    return range;
}

void ResetSections()
{
    SectionState& loaded = CurrentIssue().Sections;
    loaded = SectionState();
}

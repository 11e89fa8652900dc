#include "store/sections.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "base/state.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "store/directory.h"
#include "store/messages.h"

uint8_t SectionBuffer[SectionBufferSize];
uint16_t SectionLength = 0;
int16_t LoadedSection = -1;
uint8_t LoadedKey = 0;
uint16_t PageStart[51];
int16_t IndexedPages = 0;
uint16_t StringTableStart = 0;
int16_t SectionStringCount = 0;
uint16_t SearchHitLength = 0;
void (*ToggleWaitingSign)() = nullptr;
bool (*AskToRetrySection)() = nullptr;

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

int16_t KeyOf(int16_t section)
{
    return section >= 0 && section <= 50 ? IssueDirectory.SectionKey[section] : 0;
}

} // namespace

// The last input byte (the one that reaches the limit) is read but never decoded; in
// stream mode it is still fetched, as every byte before it is, in blocks from the file.
uint32_t Unpack(uint32_t inputLimit, uint8_t* output, uint32_t capacity,
                const UnpackSource& source, bool* overflow)
{
    if (overflow) *overflow = false;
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
            if (error) RunTimeError(error, PlaceUnpackRead);
            const int got = DosRead(source.Handle, block + carried, StreamBlockSize, &error);
            if (error) RunTimeError(error, PlaceUnpackRead);
            if (got <= 0) break;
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

int16_t SectionOfPage(int16_t page)
{
    const IssueDirectoryRecord& d = IssueDirectory;
    if (page >= 0 && uint16_t(page) > d.LastPage) return 1;
    if (page < -2) return 0;
    for (int i = 1; i <= 50; ++i)
        if (d.SectionStart[i] <= page && page < d.SectionStart[i + 1]) return int16_t(i);
    return 1;
}

int16_t PageInSection(int16_t page)
{
    if (page < -2) return 1;
    if (page < IssueDirectory.SectionStart[2]) return int16_t(page + 3);
    return int16_t(page - IssueDirectory.SectionStart[SectionOfPage(page)] + 1);
}

bool IssueCodeStaysInside(const std::string& code)
{
    return code.find_first_of("/\\:") == std::string::npos && code.find("..") == std::string::npos;
}

std::string ChunkFileName(int16_t section)
{
    const IssueDirectoryRecord& d = IssueDirectory;
    if (!IssueCodeStaysInside(d.IssueCode)) return "";
    if (d.ArchiveMode != 0) return d.IssueCode + ".cpz";
    return section == 0 ? "tx" + d.IssueCode : d.IssueCode + "-" + std::to_string(section);
}

PageRange LoadPage(int16_t page)
{
    const int16_t s = SectionOfPage(page);
    if (s != LoadedSection) {
        SearchHitLength = 0;
        const IssueDirectoryRecord& d = IssueDirectory;
        const std::string name = ChunkFileName(s);
        if (d.ArchiveMode == 0) LoadSection(name, false, 0, page);
        else if (s == 0) LoadSection(name, true, d.SectionCount + 1, page);
        else LoadSection(name, d.SectionPacked[s], s, page);
        LoadedSection = s;
    }
    if (s < 1) return {0, 1};
    const int q = PageInSection(page);
    if (q < 1 || q > IndexedPages) return {0, 0};   // a page the section does not hold
    return {PageStart[q], PageStart[q + 1]};
}

void LoadSection(const std::string& name, bool packed, int chunk, int16_t page)
{
    const int16_t keep = page;
    const int16_t s = SectionOfPage(page);
    if (s >= 11 && s <= 13) {   // these sections share chunk 11
        page = 280;
        chunk = 11;
    }
    if (ToggleWaitingSign) ToggleWaitingSign();
    uint16_t error = 0;
    int handle;
    for (;;) {
        handle = name.empty() ? -1 : DosOpen(name, DosAccess::Read, &error);   // "": a refused name
        if (handle >= 0 && error == 0) break;
        if (!AskToRetrySection || !AskToRetrySection()) Halt(9);
    }
    const int32_t size = DosFileSize(handle, &error);
    if (error) RunTimeError(error, PlaceSectionSeek);
    uint32_t offset = 0, length = uint32_t(size);
    if (chunk > 0) {
        offset = ChunkOffset(IssueDirectory, chunk);
        length = IssueDirectory.ChunkTable[chunk + 1];
        DosSeek(handle, int32_t(offset), 0, &error);
        if (error) RunTimeError(error, PlaceSectionSeek);
    }
    if (offset + length > uint32_t(size)) RunTimeError(ErrDiskRead, PlaceSectionSeek);
    if (packed) {
        if (length > PackedChunkBufferSize) RunTimeError(ErrDiskRead, PlaceSectionSize);
        std::vector<uint8_t> input(length);
        if (DosRead(handle, input.data(), int(length), &error) != int(length) || error)
            RunTimeError(error ? error : uint16_t(ErrDiskRead), PlaceSectionRead);
        UnpackSource source;
        source.Input = input.data();
        bool overflow = false;
        SectionLength = uint16_t(Unpack(length, SectionBuffer, SectionBufferSize, source, &overflow));
        if (overflow) RunTimeError(ErrDiskRead, PlaceSectionSize);
    } else {
        if (length > uint32_t(SectionBufferSize)) RunTimeError(ErrDiskRead, PlaceSectionSize);
        if (DosRead(handle, SectionBuffer, int(length), &error) != int(length) || error)
            RunTimeError(error ? error : uint16_t(ErrDiskRead), PlaceSectionRead);
        SectionLength = uint16_t(length);
    }
    DosClose(handle, &error);

    // The chunk is decoded everywhere with this one key: for sections 11 to 13 the key of
    // the section that holds page 280, whichever of the three is shown.
    const int16_t tableSection = SectionOfPage(page);
    LoadedKey = uint8_t(KeyOf(tableSection));
    if (!IndexStringTable(tableSection)) RunTimeError(ErrDiskRead, PlaceStringTable);
    page = keep;
    BuildPageIndex(page);
    if (ToggleWaitingSign) ToggleWaitingSign();
    ClearKeyBuffer();
}

bool IndexStringTable(int16_t section)
{
    StringTableStart = 0;
    SectionStringCount = 0;
    if (section < 1 || SectionLength < 2) return true;
    int p = SectionLength - 1;
    while (p >= 1 && SectionByte(uint16_t(p)) != 0xC9) --p;
    if (p < 1) return true;
    int entry = FixedMessageCount + 1;
    if (entry > MessageTableSize) return false;
    StringTableStart = uint16_t(p + 1);
    MessageStart[entry] = uint16_t(p + 1);
    for (int j = p + 1; j < SectionLength; ++j) {
        const uint8_t c = SectionByte(uint16_t(j));
        if (c == 0x0B) break;
        if (c == 0x0A) {
            if (++entry > MessageTableSize) {
                StringTableStart = 0;
                SectionStringCount = 0;
                return false;
            }
            MessageStart[entry] = uint16_t(j + 1);
            ++SectionStringCount;
        }
    }
    return true;
}

void BuildPageIndex(int16_t page)
{
    PageStart[1] = 0;
    IndexedPages = 0;
    if (SectionOfPage(page) == 0) return;
    auto byte = [](int j) { return SectionByte(uint16_t(j)); };
    int i = 2;
    for (int j = 0; j < SectionLength; ++j) {
        const uint8_t c = byte(j);
        if (c == 0x0B && j > 4) break;
        if (c == 0xDD) {
            while (j < SectionLength && byte(j) != 0x0A) ++j;
            if (j >= SectionLength) break;   // a page without its line end is not a page
            if (i > MaxSectionPages + 1) RunTimeError(ErrDiskRead, PlaceSectionPages);
            PageStart[i++] = uint16_t(j + 1);
        }
    }
    IndexedPages = int16_t(i - 2);
}

void ResetSections()
{
    SectionLength = 0;
    LoadedSection = -1;
    LoadedKey = 0;
    for (uint16_t& p : PageStart) p = 0;
    IndexedPages = 0;
    StringTableStart = 0;
    SectionStringCount = 0;
    SearchHitLength = 0;
    for (uint8_t& b : SectionBuffer) b = 0;
}

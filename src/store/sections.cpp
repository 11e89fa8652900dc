/*
 * Brings the section that holds a page into SectionBuffer and finds the page's text range in it.
 * LoadPage maps the page to a section and, when another section is loaded, has LoadSection read or
 * unpack the chunk, set the key and rebuild the string and page indexes. The buffer and indexes
 * are shared globals describing one section at a time, so a range from LoadPage is valid only
 * until another section is loaded. The directory must have been read before, and the message
 * catalogue before any section with strings.
 */
#include "store/sections.h"

#include <cctype>
#include <vector>

#include "base/state.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "store/directory.h"
#include "store/messages.h"

uint8_t SectionBuffer[SectionBufferSize];
uint16_t SectionLength = 0;
// -1 matches no section, so the next LoadPage has to load.
int16_t LoadedSection = -1;
uint8_t LoadedKey = 0;
uint16_t PageStart[51];
int16_t IndexedPages = 0;
uint16_t StringTableStart = 0;
int16_t SectionStringCount = 0;
uint16_t SearchHitLength = 0;
// Optional hooks: without the first no sign is toggled, and without the second a failed open halts
// the program at once.
void (*ToggleWaitingSign)() = nullptr;
bool (*AskToRetrySection)() = nullptr;

namespace {

constexpr int StreamBlockSize = 1024;

struct InputCursor {
    const UnpackSource& Source;
    uint32_t Limit;
    uint32_t Count = 0;
    // Stream mode: the current block.
    std::vector<uint8_t> Block;
    // Equal values mean that the block is used up, which also makes the first Read fetch one.
    int BlockLength = 0, BlockPos = 0;
    // Bytes in the blocks before the current one, counted from Source.Start.
    uint32_t Fetched = 0;

    // One byte of input; false when the input ends (the limit was reached with this very
    // byte, which is then not used, or the file has no more bytes).
    bool Read(uint8_t& b)
    {
        if (Count >= Limit) return false;
        if (Source.Mode == UnpackMode::Memory) {
            b = Source.Input[Count];
        } else {
            if (BlockPos == BlockLength) {
                Fetched += uint32_t(BlockLength);
                uint16_t error = 0;
                // Seeking before each block makes the read independent of where the handle was
                // left.
                DosSeek(Source.Handle, int32_t(Source.Start + Fetched), 0, &error);
                if (error) RunTimeError(error, PlaceUnpackRead);
                BlockLength = DosRead(Source.Handle, Block.data(), StreamBlockSize, &error);
                if (error) RunTimeError(error, PlaceUnpackRead);
                BlockPos = 0;
                if (BlockLength <= 0) { BlockLength = 0; return false; }
            }
            b = Block[size_t(BlockPos++)];
        }
        ++Count;
        // With a limit of 5, four bytes are delivered and the fifth ends the input; this is how
        // the padding byte at the end of a packed stream is consumed without being decoded.
        return Count != Limit;
    }
};

int16_t KeyOf(int16_t section)
{
    return section >= 0 && section <= 50 ? IssueDirectory.SectionKey[section] : 0;
}

} // namespace

// Tokens come in groups of eight behind a flag byte, lowest bit first: 1 is a literal byte, 0 a
// two-byte match copied from the ring. A match cut off by the end of the input writes nothing.
// When the output is full, decoding stops with the first capacity bytes kept.
uint32_t Unpack(uint32_t inputLimit, uint8_t* output, uint32_t capacity,
                const UnpackSource& source, bool* overflow)
{
    uint8_t ring[RingSize];
    for (int i = 0; i < RingStart; ++i) ring[i] = ' ';
    for (int i = RingStart; i < RingSize; ++i) ring[i] = 0;
    InputCursor in{source, inputLimit, 0, {}, 0, 0, 0};
    if (source.Mode == UnpackMode::Stream) in.Block.resize(StreamBlockSize);
    if (overflow) *overflow = false;
    uint32_t out = 0;
    unsigned r = RingStart, flags = 0;
    auto put = [&](uint8_t c) {
        if (out >= capacity) {
            if (overflow) *overflow = true;
            return false;
        }
        output[out++] = c;
        ring[r] = c;
        r = (r + 1) & (RingSize - 1);
        return true;
    };
    for (;;) {
        flags >>= 1;
        if ((flags & 0x100) == 0) {
            uint8_t b;
            if (!in.Read(b)) break;
            // The high byte counts the tokens: bit 8 stays set through seven shifts and is clear
            // after the eighth, when the next flag byte is due.
            flags = b | 0xFF00u;
        }
        if (flags & 1) {
            uint8_t c;
            if (!in.Read(c)) break;
            if (!put(c)) break;
        } else {
            uint8_t lo, hi;
            if (!in.Read(lo) || !in.Read(hi)) break;
            // The match names an absolute ring position of 12 bits, not a distance back, and a
            // length of 3 to 18. Bytes 0xEE and 0xF0 give position 0xFEE (4078) and length 3.
            const unsigned position = lo | ((hi & 0xF0u) << 4);
            const unsigned length = (hi & 0x0Fu) + 3;
            bool full = false;
            // Copied byte by byte, because a match may run into bytes it has just written:
            // starting one byte behind r, it repeats that byte.
            for (unsigned k = 0; k < length && !full; ++k)
                full = !put(ring[(position + k) & (RingSize - 1)]);
            if (full) break;
        }
    }
    return out;
}

// Pages below -2, such as MessageChunkPage, belong to section 0. A page past the last one falls
// back to section 1.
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
    // Section 1 starts at page -2, so pages -2, -1, 0 and 1 are its pages 1, 2, 3 and 4.
    if (page < IssueDirectory.SectionStart[2]) return int16_t(page + 3);
    return int16_t(page - IssueDirectory.SectionStart[SectionOfPage(page)] + 1);
}

// The code comes from the issue and becomes part of a file name, so separators, drive colons and
// ".." are ruled out.
bool IssueCodeStaysInside(const std::string& code)
{
    return code.find_first_of("/\\:") == std::string::npos && code.find("..") == std::string::npos;
}

// An issue with code 20 gives "20.cpz" in the archive modes; in mode 0 it gives "tx20" for section
// 0 and "20-3" for section 3. A refused code gives "", which LoadSection treats as a failed open.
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
        // Chunk 0 stands for the whole file. In an archive the message chunk comes after those of
        // the n sections, as chunk n + 1.
        if (d.ArchiveMode == 0) LoadSection(name, false, 0, page);
        else if (s == 0) LoadSection(name, true, d.SectionCount + 1, page);
        else LoadSection(name, d.SectionPacked[s], s, page);
        LoadedSection = s;
    }
    // The message chunk has no page index, so it gets a fixed range.
    if (s < 1) return {0, 1};
    const int q = PageInSection(page);
    if (q < 1 || q > IndexedPages) return {0, 0};   // a page the section does not hold
    return {PageStart[q], PageStart[q + 1]};
}

void LoadSection(const std::string& name, bool packed, int chunk, int16_t page)
{
    const int16_t keep = page;
    const int16_t s = SectionOfPage(page);
    // From here page 280 stands in for the requested page, so that the key and string table follow
    // its section; keep holds the real one.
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
        // A short read without an error code counts as a disk-read error too.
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
    // Set before the two index builders, which search the decoded text for control bytes.
    LoadedKey = uint8_t(KeyOf(tableSection));
    if (!IndexStringTable(tableSection)) RunTimeError(ErrDiskRead, PlaceStringTable);
    page = keep;
    BuildPageIndex(page);
    if (ToggleWaitingSign) ToggleWaitingSign();
    ClearKeyBuffer();
}

// Appends the section's strings to MessageStart behind the fixed messages. The table follows the
// last 0xC9 byte, and the rest of that line takes the first entry without being a text. With 100
// fixed messages, entry 101 is the marker line and the first line feed sets entry 102, where text
// 101 begins. False means the message table is full; a section without a marker is valid.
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

// A page ends with the line that holds a 0xDD byte, so PageStart[q + 1] is both the end of page q
// and the start of the next. If those lines end at offsets 99 and 249, the pages are 0 to 99 and
// 100 to 249, and IndexedPages is 2. Text after the last such line belongs to no page.
void BuildPageIndex(int16_t page)
{
    PageStart[1] = 0;
    IndexedPages = 0;
    if (SectionOfPage(page) == 0) return;
    auto byte = [](int j) { return SectionByte(uint16_t(j)); };
    int i = 2;
    for (int j = 0; j < SectionLength; ++j) {
        const uint8_t c = byte(j);
        // 0x0B ends the text, but not within the first five bytes.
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

// The two hooks are left installed.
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

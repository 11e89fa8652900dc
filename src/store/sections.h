// Section loading: finding a page's section, reading its chunk from the archive (or a
// loose file), unpacking it with LZSS into the SectionBuffer and indexing its pages and
// its string table. The buffer keeps the stored bytes; readers add the section key.
#pragma once

#include <cstdint>
#include <string>

constexpr int SectionBufferSize = 34815;
constexpr int PackedChunkBufferSize = 65532;
constexpr int MaxSectionPages = 49;
constexpr int RingSize = 4096;
constexpr int RingStart = 4078;          // first ring position the packer writes to

extern uint8_t SectionBuffer[SectionBufferSize];
extern uint16_t SectionLength;
extern int16_t LoadedSection;            // -1: nothing loaded
extern uint8_t LoadedKey;                // key the loaded chunk is decoded with, everywhere
extern uint16_t PageStart[51];           // 1 .. 50
extern int16_t IndexedPages;             // pages found by BuildPageIndex
extern uint16_t StringTableStart;        // 0: the section has no string table
extern int16_t SectionStringCount;       // strings of the loaded section's table
extern uint16_t SearchHitLength;         // the text search's highlight; cleared on a load

// Decoded byte i of the loaded section.
inline uint8_t SectionByte(uint16_t i) { return uint8_t(SectionBuffer[i] + LoadedKey); }

int16_t SectionOfPage(int16_t page);
int16_t PageInSection(int16_t page);

// The issue code goes into the chunk files' names. A code with a path separator, a drive
// or ".." would lead outside the issue directory: such a name is refused as not found.
bool IssueCodeStaysInside(const std::string& code);
// The file holding a section's chunk (0: the catalogue): the archive, or in loose-file mode
// the section's own file; "" when the issue code is refused.
std::string ChunkFileName(int16_t section);

struct PageRange { uint16_t Start, End; };
// Makes sure the page's section is loaded and gives its byte range [Start, End).
// Sections below 1 give 0, 1; a page that the section does not hold is empty.
PageRange LoadPage(int16_t page);
// An empty name is a file that cannot be opened: the retry prompt.
void LoadSection(const std::string& name, bool packed, int chunk, int16_t page);
// Fills PageStart for the page's section from the loaded bytes, decoded with LoadedKey.
void BuildPageIndex(int16_t page);

// The LZSS decoder. Memory mode reads `input`; stream mode reads the open file `handle`
// from `start` in 1024-byte blocks. Decoding ends when `inputLimit` bytes have been read
// (the last of them is not decoded). Output beyond `capacity` is refused: *overflow is set
// and decoding stops. Gives the number of bytes written.
enum class UnpackMode { Memory, Stream };
struct UnpackSource {
    UnpackMode Mode = UnpackMode::Memory;
    const uint8_t* Input = nullptr;
    int Handle = -1;
    int32_t Start = 0;
};
uint32_t Unpack(uint32_t inputLimit, uint8_t* output, uint32_t capacity,
                const UnpackSource& source, bool* overflow);

// The section's string table: finds the 0xC9 marker searching backwards and records the
// positions of its strings. False when the table would overflow the message table.
bool IndexStringTable(int16_t section);

// What the store asks of the screen, installed by the shell at start-up (the store draws
// nothing itself). ToggleWaitingSign draws or removes the waiting sign around a load;
// AskToRetrySection asks whether to try a section file that cannot be opened again, and
// a refusal (or no hook) ends the program with exit code 9.
extern void (*ToggleWaitingSign)();
extern bool (*AskToRetrySection)();

void ResetSections();

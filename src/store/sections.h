// Section loading: finding a page's section, reading its chunk from the archive (or a
// loose file), unpacking it with LZSS into the issue's SectionBuffer and indexing its pages
// and its string table. The buffer keeps the stored bytes; readers add the section key.
#pragma once

#include <cstdint>
#include <string>

#include "store/directory.h"
#include "store/fault.h"
#include "store/issuerecord.h"

constexpr int PackedChunkBufferSize = 65532;
constexpr int MaxSectionPages = 49;
constexpr int RingSize = 4096;
constexpr int RingStart = 4078;          // first ring position the packer writes to

// Decoded byte i of the loaded section.
inline uint8_t SectionByte(const SectionState& s, uint16_t i) { return uint8_t(s.SectionBuffer[i] + s.LoadedKey); }

int16_t SectionOfPage(const IssueDirectoryRecord& dir, int16_t page);
int16_t PageInSection(const IssueDirectoryRecord& dir, int16_t page);

// The issue code goes into the chunk files' names. A code with a path separator, a drive
// or ".." would lead outside the issue directory: such a name is refused as not found.
bool IssueCodeStaysInside(const std::string& code);
// The file holding a section's chunk (0: the catalogue), named from the issue's directory:
// the archive, or in loose-file mode the section's own file; "" when the issue code is refused.
std::string ChunkFileName(const Issue& issue, int16_t section);
// The file a name of the issue's own stands for: the code's archive (CODE.cpz, where
// pictures and sections are looked for) is the issue's archive when that has a name of
// its own; any other name is itself. Both are names inside the issue's Dir.
std::string IssueFileName(const Issue& issue, const std::string& name);

// The first page that the reader shows from a section; false for an absent section (no page
// lies in it, so the reader never loads it).
bool FirstPageOfSection(const IssueDirectoryRecord& dir, int16_t section, int16_t& page);

struct PageRange { uint16_t Start, End; };
// Makes sure the page's section is loaded and gives its byte range [Start, End). Sections
// below 1 give 0, 1; a page that the section does not hold is empty. A section that cannot
// be loaded gives an empty range and the error; nothing is loaded then.
PageRange LoadPage(Issue& issue, int16_t page, IssueError& error);
// Reads chunk `chunk` of file `name` (an empty name is a file that cannot be opened) as the
// section of `page`, and indexes it.
IssueError LoadSection(Issue& issue, const std::string& name, bool packed, int chunk, int16_t page);
// Fills PageStart for the page's section from the loaded bytes, decoded with LoadedKey;
// false when the section holds more pages than the table.
bool BuildPageIndex(Issue& issue, int16_t page);
// The section's string table: finds the 0xC9 marker searching backwards and records the
// positions of its strings. False when the table would overflow the message table.
bool IndexStringTable(Issue& issue, int16_t section);

// The LZSS decoder. Memory mode reads `input`; stream mode reads the open file `handle`
// from `start` in 1024-byte blocks. Decoding ends when `inputLimit` bytes have been read
// (the last of them is not decoded). Output beyond `capacity` is refused: *overflow is set
// and decoding stops. A failed seek or read of the stream ends the input and is given in
// *readError. Gives the number of bytes written.
enum class UnpackMode { Memory, Stream };
struct UnpackSource {
    UnpackMode Mode = UnpackMode::Memory;
    const uint8_t* Input = nullptr;
    int Handle = -1;
    int32_t Start = 0;
};
uint32_t Unpack(uint32_t inputLimit, uint8_t* output, uint32_t capacity,
                const UnpackSource& source, bool* overflow, uint16_t* readError = nullptr);

// The same on the issue the program shows (CurrentIssue, store/issue.h), for the layers
// that draw and search it. LoadPage draws the waiting sign around a load; a section that
// cannot be loaded goes to ReportIssueFault, which may have it tried again; without it, or
// when it declines, the page is empty.
uint8_t SectionByte(uint16_t i);
int16_t SectionOfPage(int16_t page);
int16_t PageInSection(int16_t page);
PageRange LoadPage(int16_t page);

// What the store asks of the program, installed by its start-up (the store draws nothing
// and decides nothing itself). ToggleWaitingSign draws or removes the waiting sign around
// a load; ReportIssueFault is given a fault met while reading the current issue and says
// whether to try again (the reader asks the user, or ends with the run-time error).
extern void (*ToggleWaitingSign)();
extern bool (*ReportIssueFault)(const IssueError& error);

// Tests: the current issue's section state back to nothing loaded.
void ResetSections();

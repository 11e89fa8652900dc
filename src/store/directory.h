// The issue archive's directory: the block at the end of the archive that lists the sections,
// their start pages, chunks and keys, the jump list, the pictures and the page layouts.
#pragma once

#include <cstdint>
#include <string>

#include "store/issuerecord.h"

constexpr int DirectoryBlockSize = 2000;
constexpr int MaxSections = 48;        // the chunk table holds n + 2 of its 50 words
constexpr int MaxJumps = 20;
constexpr int MaxPictureSlots = 50;
constexpr int MinLayoutRecords = 4;    // the three special pages and one ordinary record

// Everything the block holds that the reader skips, so that a tool can write the same
// block again. Filled by ParseDirectory on request.
struct DirectoryRawWords {
    int TablesOffset = 0;              // offset of the first table within the block
    uint16_t KeyWords[49] = {};        // the key table as stored (sections 0 .. n)
    uint16_t SectionStartWords[48] = {};
    uint16_t PackedWords[48] = {};
    uint16_t FlagWord = 0, ReservedWord = 0, CodeWords[2] = {};
    uint16_t LayoutWords[1000] = {};   // the whole layout area, end word included
    int LayoutWordCount = 0;
};

// Parses a directory block of `count` bytes (normally 2000) into `dir`. A block beyond the
// format's limits (n > 48, m > 20, K > 50, a layout area that is not 14 R + 2 bytes, fewer
// than 4 records, tables that do not fit the block) is refused: false with a description.
bool ParseDirectory(const uint8_t* block, int count, IssueDirectoryRecord& dir,
                    std::string* problem = nullptr, DirectoryRawWords* raw = nullptr);

// Index of the PageLayout record for a page (the second form: of the current issue).
int LayoutForPage(const IssueDirectoryRecord& dir, int16_t page);
int LayoutForPage(int16_t page);

// Offset of chunk k (1 .. n + 1) in the archive and the base of the picture area (32-bit sums).
uint32_t ChunkOffset(const IssueDirectoryRecord& dir, int chunk);
uint32_t PictureAreaBase(const IssueDirectoryRecord& dir);
// Where the picture offsets of the archive count from: the picture area in archive mode 1,
// the start of the file in every other mode.
uint32_t ArchivePictureBase(const IssueDirectoryRecord& dir);

// Tests: the current issue's directory back to an empty one.
void ResetDirectory();

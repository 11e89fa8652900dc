// The records of an open issue: its archive's directory, the section in memory, the
// message catalogue and the issue that holds them, with the sizes of their tables. Types
// only, so that every part of the store can name them (store/issue.h opens an issue).
#pragma once

#include <cstdint>
#include <string>

#include "platform/issuename.h"

constexpr int LayoutSlots = 48;          // 47 records and the end mark
constexpr int SectionBufferSize = 34815;
constexpr int MessageBufferSize = 5120;
constexpr int MessageTableSize = 1024;
constexpr int16_t MessageChunkPage = -500;   // the page that stands for the message chunk

struct PageLayoutRecord {
    uint16_t FirstPage;     // compared as unsigned
    int16_t Columns;
    int16_t TitleMessage;
    int16_t Tint;
    int16_t Background;     // 100: the paper colour
    int16_t Font;           // 100 or more: keep the current font
    uint16_t ColumnChars;   // 500 added: lines are not stretched
};

// Tables are indexed as the reader indexes them: from 1, except SectionKey (section 0 is
// the message chunk) and PageLayout (record 0 is page -2).
struct IssueDirectoryRecord {
    int16_t ArchiveMode = 0;
    int16_t SectionCount = 0;
    int16_t JumpCount = 0;
    int16_t PictureSlots = 0;
    std::string IssueCode;
    uint16_t LastPage = 0;
    uint8_t SectionKey[51] = {};
    int16_t SectionStart[52] = {};     // 1 .. 50, and 51 = LastPage + 1 as a sentinel
    int16_t JumpList[21] = {};
    uint16_t ChunkTable[51] = {};
    uint16_t PictureTable[51] = {};
    bool SectionPacked[51] = {};
    PageLayoutRecord PageLayout[LayoutSlots] = {};
    int16_t LayoutCount = 0;           // complete records read (slots in use)
};

// The one section of an issue that is in memory.
struct SectionState {
    uint8_t SectionBuffer[SectionBufferSize] = {};
    uint16_t SectionLength = 0;
    int16_t LoadedSection = -1;          // -1: nothing loaded
    uint8_t LoadedKey = 0;               // key the loaded chunk is decoded with, everywhere
    uint16_t PageStart[51] = {};         // 1 .. 50
    int16_t IndexedPages = 0;            // pages found by BuildPageIndex
    uint16_t StringTableStart = 0;       // 0: the section has no string table
    int16_t SectionStringCount = 0;      // strings of the loaded section's table
    uint32_t LoadCount = 0;              // sections loaded into it so far
};

// A hit of the text search: where it starts in the section it was found in and how many
// characters it covers. It is marked on its page until another section is loaded.
struct SearchHit {
    uint16_t Pos = 0;
    uint16_t Length = 0;      // 0: nothing to mark
    uint32_t LoadCount = 0;   // the sections' LoadCount when it was found
};
// Whether the hit is still in the section in memory, so that its page marks it.
inline bool SearchHitShown(const SearchHit& hit, const SectionState& s)
{
    return hit.Length > 0 && hit.LoadCount == s.LoadCount;
}

struct MessageCatalogue {
    int16_t FixedMessageCount = 0;
    int16_t ListFirst = 0, ListLast = 0;
    uint8_t MessageBuffer[MessageBufferSize + 2] = {};     // 1-based, decoded
    // Fixed message k: 1-based position in MessageBuffer; section string: 0-based position
    // in the SectionBuffer. Index 1 .. MessageTableSize.
    uint16_t MessageStart[MessageTableSize + 2] = {};
};

// One issue directory read into one record. The archive's name in every issue directory is
// IssueArchiveName (platform/issuename.h); every other name comes from its code.
struct Issue {
    std::string Dir;                   // DOS directory of its files: "" or ending with "\"
    std::string Code;                  // the IssueCode of its directory
    std::string Archive = IssueArchiveName;   // the archive's file name in Dir
    IssueDirectoryRecord Directory;
    SectionState Sections;
    MessageCatalogue Messages;
    // Names of its files outside the archive, from the code: the settings file that "/O"
    // reads (CODE.cfg), the notes index (nCODE.idx, notes directory) and the page it was
    // left at (CODE.pag, store/issuedata.h).
    std::string SettingsFile;
    std::string NoteIndexFile;
    std::string PageLeftFile;
};

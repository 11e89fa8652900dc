// The open issue: one issue directory read into one record (its archive's directory, the
// section in memory, the message catalogue, the names of its own files). Every store
// function takes the record, so several issues can be open at once; the program's start-up
// opens the one it shows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/issuename.h"
#include "store/directory.h"
#include "store/fault.h"
#include "store/messages.h"
#include "store/sections.h"

// The archive's name in every issue directory is IssueArchiveName (platform/issuename.h);
// an archive file of another name is read as both the directory and the section archive.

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

// Opens the issue in a DOS directory ("" the current one): the directory of its archive
// and its message catalogue. Null, with the error, when the issue cannot be read.
std::unique_ptr<Issue> OpenIssue(const std::string& dir, IssueError& error,
                                 const std::string& archive = IssueArchiveName);
// The first step of OpenIssue: the archive's directory only (and, on request, the words
// that the record skips and the archive's size, for the tools).
std::unique_ptr<Issue> ReadIssueDirectory(const std::string& dir, IssueError& error,
                                          DirectoryRawWords* raw = nullptr, uint32_t* archiveSize = nullptr,
                                          const std::string& archive = IssueArchiveName);
// Code, SettingsFile, NoteIndexFile and PageLeftFile from the directory's IssueCode (a character that is
// not a letter or digit is written "_", so no name leads out of its directory).
void NameIssueFiles(Issue& issue);
// The file a name of the issue's own stands for: the code's archive (CODE.cpz, where
// pictures and sections are looked for) is the issue's archive when that has a name of
// its own; any other name is itself. Both are names inside the issue's Dir.
std::string IssueFileName(const Issue& issue, const std::string& name);
// The note file of a page: nCODE-PAGE.txt (notes directory).
std::string NoteTextFile(const Issue& issue, int16_t page);

// The issue the program shows, for the layers that draw, search and print it. It is set
// only by a program's start-up (the reader's shell, a tool's main, a test's fixture: see
// scripts/check-layers.sh), which owns the record; until then it is an empty issue.
Issue& CurrentIssue();
void SetCurrentIssue(Issue* issue);

// The open issue: one issue directory read into one record (its archive's directory, the
// section in memory, the message catalogue, the names of its own files). Every store
// function takes the record, so several issues can be open at once; the program's start-up
// opens the one it shows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/issuename.h"
#include "store/currentissue.h"
#include "store/directory.h"
#include "store/fault.h"
#include "store/issuerecord.h"
#include "store/messages.h"
#include "store/sections.h"

// An archive file of another name than IssueArchiveName (platform/issuename.h) is read as
// both the directory and the section archive (Issue::Archive, store/issuerecord.h).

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
// The note file of a page: nCODE-PAGE.txt (notes directory).
std::string NoteTextFile(const Issue& issue, int16_t page);

// Each issue's own data: its settings, notes, bookmark and the page it was left at. An issue
// whose directory can be written keeps them beside itself; one that cannot be written, and
// every issue installed with the program, keeps them in its folder on the data drive
// (IssueDataFolderOf, platform/dos.h), where what an earlier version kept in its one folder
// for every read-only issue (EarlierDataFolder) is moved when first looked for.
#pragma once

#include <cstdint>
#include <string>

#include "store/issue.h"

// "No page left": the issue has not been read past its title screen yet.
constexpr int16_t NoPageLeft = -100;

// The issue's folder on drive U: ("U:\CODE-HASH\"), whether or not it exists or is used: the
// hash is of its directory's path, or of its archive's when that has a name of its own.
std::string IssueDataHome(const Issue& issue);
// Whether the issue keeps its data beside itself: its directory can be written and is not
// an installed one.
bool KeepsDataBeside(const Issue& issue);
// Makes the issue's folder on drive U: when missing and moves into it the issue's files
// from the earlier version's folder (CODE.cfg, nCODE.idx, nCODE-PAGE.txt); "" when there is
// no data drive or the folder cannot be made.
std::string MakeIssueDataHome(const Issue& issue);
// Where the issue's data are: its own directory when KeepsDataBeside, else its folder on
// drive U: (made, earlier files moved in), else (no folder can be made) its own directory.
std::string IssueDataDir(const Issue& issue);

// The page-left file: the issue's PageLeftFile (CODE.pag) in IssueDataDir, the page's
// number as text and CR LF.
std::string PageLeftName(const Issue& issue);
// The page the issue was left at: a page of the issue (-1 .. its last page), else NoPageLeft
// (no file, or one that names no page of it).
int16_t ReadPageLeft(const Issue& issue);
// Keeps `page` as the page left; the DOS result (0 = written). The old file is replaced only
// once the new one is complete.
uint16_t SavePageLeft(const Issue& issue, int16_t page);

// Whether the issue has notes: its notes index in IssueDataDir marks a page.
bool IssueHasNotes(const Issue& issue);

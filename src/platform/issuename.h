// The name every issue directory is known by: the archive it holds, whose stem also names
// the reader's data folder for the issue. The issue's own code, read from the archive's
// directory, names every other file of the issue.
#pragma once

constexpr char IssueArchiveStem[] = "20";
constexpr char IssueArchiveName[] = "20.cpz";

// Finding a text in the lines an issue's pages show, compared as the reader's own search
// compares (store/fold.h): for a search over whole issues (cpz search, the shelf) rather
// than from a position of the section on screen. A page is read token by token, so codes
// and their operands never take part in a hit or show in a line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/fault.h"
#include "store/pagetokens.h"
#include "store/sections.h"

struct Issue;

// A line of a page that holds the text: the page and the line in code page 437, without codes.
struct LineHit {
    int16_t Page = 0;
    std::string Line;
};

// Text in the form hits are compared in (FoldForSearch, byte by byte).
std::string FoldedText(const std::string& cp437);
// The page's text lines in code page 437, without codes; empty lines left out.
std::vector<std::string> PageTextLines(const PageBytes& bytes, PageRange range);
// Every line of every page of the issue holding the folded text, in page order; false,
// with the error, when a section cannot be loaded (the hits before it are kept).
bool FindLinesInIssue(Issue& issue, const std::string& folded, std::vector<LineHit>& hits, IssueError& error);
// A line as a person reads it: UTF-8, without the blanks at its ends.
std::string LineAsUtf8(const std::string& cp437);

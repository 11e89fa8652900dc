// The shelf of issues: every issue of the run (the command line's, or the library's with
// the sample issues), shown on the virtual PC as cards with the title picture, code,
// title, page left and notes sign (a plain list where the screen shows no pictures);
// the choice opens an issue, whose own start-up follows. The shelf also searches all its
// issues at once and takes the issues dropped on the window into the library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/library.h"
#include "store/shelf.h"

// The issues of the run, given before Main: their places in shelf order, and the
// library whose list keeps the shelf ("" for a shelf of the command line only; drops
// still go into the default library then).
void OfferIssues(const std::vector<IssuePlace>& places, const std::string& libraryDir, bool fromLibrary,
                 std::vector<std::string>& problems);
// More than one issue: the shelf comes first (and after each issue).
bool ShelfOffered();
// The archive of the one issue when the shelf is not offered.
std::string ShownArchive();

// The shelf on screen until an issue is chosen (true, with its place) or Esc ends the
// program (false). A path dropped meanwhile is added and opened.
bool ChooseFromShelf(IssuePlace& place);
// After an issue's run: the issue to open next, without the shelf, when one was dropped
// on it; else the shelf's choice when it is offered; false when the program ends.
bool NextIssue(IssuePlace& place);
// An issue's run ended: its entry reads again the page it was left at and its notes.
void NoteIssueLeft(const IssuePlace& place);
// The page an issue chosen from a search hit opens at (and the text marked there), taken
// once by its start-up; false when it opens as usual.
bool TakeShelfPage(int16_t& page, std::string& text);

// The shelf's part of the state: "Shelf", "ShelfChoice" and "IssueCode" as JSON fields.
std::string ShelfStateJson();
// Where the shelf is shown: for the state's IssueCode (empty on the shelf).
bool ShelfOnScreen();

// The shelf's entries in their order (for tests and the benchmark).
const std::vector<ShelfEntry>& ShelfEntries();
// Tests and the benchmark: the shelf's pictures made and the first screen drawn.
void DrawShelf();
void ResetShelf();

// What the shelf knows of each issue without opening it for reading: its code, its
// title, the page it was left at and whether it has notes, read from its archive's
// directory, its catalogue and its notes index.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/library.h"
#include "store/fault.h"

struct ShelfEntry {
    IssuePlace Place;
    std::string Code;
    std::string Title;         // code page 437: message 2 of its catalogue
    int16_t PageLeft = -1;     // the page it was left at; the start page, -1, before it is read
    bool HasNotes = false;
    int Added = 0;             // its place in the order the issues came onto the shelf
};

// Message of the catalogue that names the issue (the title screen's text).
constexpr int16_t IssueTitleMessage = 2;

// Reads one issue's entry; false, with the error, when its archive cannot be read. The
// virtual PC's directory is the issue's while it reads and is given back after.
bool ReadShelfEntry(const IssuePlace& place, ShelfEntry& entry, IssueError& error);
// The entries of places in their order; those that cannot be read are left out and
// their errors given in `problems`, one text each.
std::vector<ShelfEntry> ReadShelf(const std::vector<IssuePlace>& places, std::vector<std::string>& problems);
// Puts the shelf in the order the issues came (byCode false) or by code, then by that order.
void SortShelf(std::vector<ShelfEntry>& shelf, bool byCode);

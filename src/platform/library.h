// Where the issues of a run are on the host: the paths of the command line, the user's
// library folder and the sample issues installed with the program, each found as the
// places of the issues it holds; and the library's list of what is on the shelf.
#pragma once

#include <string>
#include <vector>

// One issue on the host: the directory of its files and the name of its archive there
// (IssueArchiveName for an issue directory; an archive of another name holds both its
// directory and its sections, and its loose files lie beside it).
struct IssuePlace {
    std::string HostDir;   // resolved, without a trailing "/"
    std::string Archive;
};
// The place as one text, the key the library's list and the shelf know it by.
std::string PlaceKey(const IssuePlace& place);
// The place of a key (a path to an archive); false when it names no file.
bool PlaceOfKey(const std::string& key, IssuePlace& place);

// The issues a path names: an issue directory (it holds IssueArchiveName), an archive
// file of any name, or a folder that holds several of these (its issue directories and
// its .cpz files, in name order). False, with the reason, when the path names none.
bool FindIssuePlaces(const std::string& path, std::vector<IssuePlace>& places, std::string& error);

// The user's library folder: $XDG_DATA_HOME/reader/library (see DosDataRoot); "" when
// there is no data directory.
std::string DefaultLibraryDir();

// The library's list (the file "shelf.txt" in its folder): the keys of the issues in the
// order they came onto the shelf, and those taken off it, whose files stay where they are.
struct LibraryList {
    std::vector<std::string> Order;
    std::vector<std::string> TakenOff;
};
// A missing file is an empty list.
LibraryList ReadLibraryList(const std::string& libraryDir);
// Written whole, replacing the old file only once the new one is complete; false when the
// folder cannot be made or written (the shelf then lasts only the run).
bool WriteLibraryList(const std::string& libraryDir, const LibraryList& list);

// The places the library shows, in shelf order: the list's order first, then what is new
// in the folder (in name order) and the samples given, each once, without those taken off.
// New places go to the end of the list's order.
std::vector<IssuePlace> LibraryPlaces(const std::string& libraryDir, const std::vector<std::string>& samples,
                                      LibraryList& list);

/*
 * Turns paths into issue places and keeps the shelf's order in a text file. FindIssuePlaces works
 * out what a path holds, and PlaceKey and PlaceOfKey convert between a place and its absolute
 * path, the form the list stores. LibraryPlaces merges what it finds with a LibraryList, usually
 * one from ReadLibraryList. It changes that list in memory only, so new issues are remembered for
 * later runs only after WriteLibraryList.
 */
#include "platform/library.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos.h"
#include "platform/issuename.h"

namespace fs = std::filesystem;

namespace {

constexpr char ListFileName[] = "shelf.txt";
constexpr char TakenOffMark[] = "- ";

std::string Lower(std::string s)
{
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool IsFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Resolving symbolic links and dots gives one issue the same key by whatever route it is reached;
// otherwise it could stand on the shelf twice. If resolving fails, the path is kept as given.
std::string Resolved(const std::string& path)
{
    std::error_code ec;
    const fs::path r = fs::weakly_canonical(fs::absolute(path, ec), ec);
    std::string s = ec ? path : r.string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// The archive of an issue directory, whatever the case of its letters (as DOS finds it).
bool HoldsIssueArchive(const std::string& dir)
{
    std::error_code ec;
    if (IsFile(dir + "/" + IssueArchiveName)) return true;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec))
        if (Lower(e.path().filename().string()) == IssueArchiveName && e.is_regular_file(ec)) return true;
    return false;
}

// Splits at the last slash: "/shelf/a/X.cpz" becomes "/shelf/a" and "X.cpz". A file right under
// the root keeps "/" as its directory instead of an empty string.
IssuePlace PlaceOfFile(const std::string& file)
{
    const std::string path = Resolved(file);
    const size_t slash = path.find_last_of('/');
    IssuePlace place{slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
    // The fixed name in any case is the issue directory's own archive.
    if (Lower(place.Archive) == IssueArchiveName) place.Archive = IssueArchiveName;
    return place;
}

bool IsArchiveName(const std::string& name)
{
    const std::string n = Lower(name);
    // A name that is nothing but ".cpz" is refused, as it must be longer than the extension.
    return n.size() > 4 && n.compare(n.size() - 4, 4, ".cpz") == 0;
}

}  // namespace

std::string PlaceKey(const IssuePlace& place)
{
    // The root is the one directory that ends in a slash, so it is dropped here to avoid a key
    // such as "//x.cpz".
    return (place.HostDir == "/" ? "" : place.HostDir) + "/" + place.Archive;
}

bool PlaceOfKey(const std::string& key, IssuePlace& place)
{
    // Keys are absolute, so a relative path is refused even if it names a file.
    if (key.empty() || key[0] != '/' || !IsFile(key)) return false;
    place = PlaceOfFile(key);
    return true;
}

// Places are appended and earlier ones stay, so several calls can fill one vector.
bool FindIssuePlaces(const std::string& path, std::vector<IssuePlace>& places, std::string& error)
{
    if (IsFile(path)) {
        places.push_back(PlaceOfFile(path));
        return true;
    }
    if (!IsDirectory(path)) {
        error = path + ": no such file or directory";
        return false;
    }
    const std::string dir = Resolved(path);
    // A directory with the fixed archive counts as a single issue; other .cpz files in it are not
    // listed.
    if (HoldsIssueArchive(dir)) {
        places.push_back({dir, IssueArchiveName});
        return true;
    }
    // A folder of issues: its issue directories and archives, in name order.
    std::vector<fs::path> names;
    std::error_code ec;
    // A folder that cannot be opened yields no entries and ends in the "holds no issue" error
    // below.
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) names.push_back(e.path());
    // The directory iterator promises no order, so sorting is what keeps new issues in a stable
    // order.
    std::sort(names.begin(), names.end());
    // The vector may already hold places from earlier calls, so success means growth, not just a
    // vector that isn't empty.
    const size_t before = places.size();
    for (const fs::path& p : names) {
        const std::string s = p.string();
        if (IsDirectory(s) && HoldsIssueArchive(s)) places.push_back({Resolved(s), IssueArchiveName});
        else if (IsFile(s) && IsArchiveName(p.filename().string())) places.push_back(PlaceOfFile(s));
    }
    if (places.size() == before) {
        error = path + ": holds no issue (no " + std::string(IssueArchiveName) + ", no issue directory, no .cpz file)";
        return false;
    }
    return true;
}

std::string DefaultLibraryDir()
{
    const std::string& data = DosDataRoot();
    return data.empty() ? "" : data + "/library";
}

LibraryList ReadLibraryList(const std::string& libraryDir)
{
    LibraryList list;
    std::ifstream in(libraryDir + "/" + ListFileName);
    for (std::string line; std::getline(in, line);) {
        // Lets a list saved with CR LF line ends still match its keys.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The 2 is the length of TakenOffMark. Lines that are neither marked nor absolute paths,
        // such as the heading, are dropped and do not survive a rewrite.
        if (line.rfind(TakenOffMark, 0) == 0) list.TakenOff.push_back(line.substr(2));
        else if (!line.empty() && line[0] == '/') list.Order.push_back(line);
    }
    return list;
}

bool WriteLibraryList(const std::string& libraryDir, const LibraryList& list)
{
    std::error_code ec;
    fs::create_directories(libraryDir, ec);
    const std::string file = libraryDir + "/" + ListFileName;
    const std::string fresh = file + ".new";
    {
        std::ofstream out(fresh, std::ios::trunc);
        out << "# The issues on the shelf, in the order they came; \"- \" marks one taken off.\n";
        for (const std::string& key : list.Order) out << key << "\n";
        for (const std::string& key : list.TakenOff) out << TakenOffMark << key << "\n";
        // Flushing first brings a late write error, such as a full disk, to light before the old
        // list is replaced.
        out.flush();
        if (!out) {
            std::remove(fresh.c_str());
            return false;
        }
    }
    // The stream was closed at the end of the block above. Both names are in one folder, so the
    // rename swaps the lists in one step.
    return std::rename(fresh.c_str(), file.c_str()) == 0;
}

std::vector<IssuePlace> LibraryPlaces(const std::string& libraryDir, const std::vector<std::string>& samples,
                                      LibraryList& list)
{
    std::vector<IssuePlace> found;
    std::string ignored;
    if (!libraryDir.empty() && IsDirectory(libraryDir)) FindIssuePlaces(libraryDir, found, ignored);
    for (const std::string& sample : samples) FindIssuePlaces(sample, found, ignored);
    auto listed = [](const std::vector<std::string>& keys, const std::string& key) {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    };
    for (const IssuePlace& p : found) {
        const std::string key = PlaceKey(p);
        // A key is looked up in the list as it grows, so an issue found both in the folder and
        // among the samples is added once.
        if (!listed(list.Order, key) && !listed(list.TakenOff, key)) list.Order.push_back(key);
    }
    std::vector<IssuePlace> places;
    for (const std::string& key : list.Order) {
        IssuePlace p;
        // An issue whose file is missing is left out of the result but stays in Order, so it
        // regains its old position when the file returns.
        if (!listed(list.TakenOff, key) && PlaceOfKey(key, p)) places.push_back(p);
    }
    return places;
}

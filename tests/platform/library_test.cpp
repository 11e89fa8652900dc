// Finding issues on the host: what a path names, the library's list of the shelf's order
// and of the issues taken off it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../common/files.h"
#include "platform/library.h"

namespace fs = std::filesystem;

namespace {

// Only names matter here: the files hold no archive.
void Touch(const fs::path& p)
{
    fs::create_directories(p.parent_path());
    WriteHostFile(p, "x");
}

std::vector<std::string> Keys(const std::vector<IssuePlace>& places)
{
    std::vector<std::string> keys;
    for (const IssuePlace& p : places) keys.push_back(PlaceKey(p));
    return keys;
}

TEST(Library, APathNamesAnIssueDirectoryAnArchiveOrAFolderOfThem)
{
    const fs::path dir = MakeScratchDir("library_");
    const std::string d = fs::canonical(dir).string();
    Touch(dir / "one" / "20.CPZ");            // the fixed name in any case
    Touch(dir / "one" / "21.cpz");            // the sections of an issue directory
    Touch(dir / "shelf" / "b" / "20.cpz");
    Touch(dir / "shelf" / "a-revista.cpz");
    Touch(dir / "shelf" / "notas.txt");
    Touch(dir / "shelf" / "empty" / "x.txt");
    Touch(dir / "nothing" / "x.txt");
    struct Case {
        std::string Path;
        bool Found;
        std::vector<std::string> Keys;
    } cases[] = {
        {d + "/one", true, {d + "/one/20.cpz"}},
        {d + "/one/", true, {d + "/one/20.cpz"}},
        {d + "/one/21.cpz", true, {d + "/one/21.cpz"}},
        {d + "/shelf/a-revista.cpz", true, {d + "/shelf/a-revista.cpz"}},
        {d + "/shelf", true, {d + "/shelf/a-revista.cpz", d + "/shelf/b/20.cpz"}},
        {d + "/nothing", false, {}},
        {d + "/missing", false, {}},
    };
    for (const Case& c : cases) {
        std::vector<IssuePlace> places;
        std::string error;
        EXPECT_EQ(FindIssuePlaces(c.Path, places, error), c.Found) << c.Path;
        EXPECT_EQ(Keys(places), c.Keys) << c.Path;
        EXPECT_EQ(error.empty(), c.Found) << c.Path << ": " << error;
    }
    std::vector<IssuePlace> places;
    std::string error;
    ASSERT_TRUE(FindIssuePlaces(d + "/one", places, error));
    EXPECT_EQ(places[0].HostDir, d + "/one");
    EXPECT_EQ(places[0].Archive, "20.cpz");
    fs::remove_all(dir);
}

TEST(Library, TheListKeepsTheOrderTheIssuesCameInAndThoseTakenOff)
{
    const fs::path dir = MakeScratchDir("library_");
    const std::string d = fs::canonical(dir).string();
    const std::string lib = d + "/lib";
    Touch(dir / "lib" / "b" / "20.cpz");
    Touch(dir / "lib" / "a.cpz");
    Touch(dir / "sample" / "20.cpz");
    Touch(dir / "dropped.cpz");

    // A missing list: the folder's issues in name order, then the samples.
    LibraryList list = ReadLibraryList(lib);
    EXPECT_TRUE(list.Order.empty());
    EXPECT_EQ(Keys(LibraryPlaces(lib, {d + "/sample"}, list)),
              (std::vector<std::string>{lib + "/a.cpz", lib + "/b/20.cpz", d + "/sample/20.cpz"}));

    // Kept and read back; one dropped from elsewhere comes last, one taken off is not shown,
    // and an issue new in the folder comes after those the list holds.
    list.Order.push_back(d + "/dropped.cpz");
    list.Order.erase(list.Order.begin());
    list.TakenOff.push_back(lib + "/a.cpz");
    ASSERT_TRUE(WriteLibraryList(lib, list));
    Touch(dir / "lib" / "0-new.cpz");
    LibraryList again = ReadLibraryList(lib);
    EXPECT_EQ(again.TakenOff, std::vector<std::string>{lib + "/a.cpz"});
    EXPECT_EQ(Keys(LibraryPlaces(lib, {d + "/sample"}, again)),
              (std::vector<std::string>{lib + "/b/20.cpz", d + "/sample/20.cpz", d + "/dropped.cpz", lib + "/0-new.cpz"}));

    // An issue whose files are gone is left out.
    fs::remove(dir / "dropped.cpz");
    EXPECT_EQ(Keys(LibraryPlaces(lib, {}, again)).size(), 3u);
    fs::remove_all(dir);
}

}  // namespace

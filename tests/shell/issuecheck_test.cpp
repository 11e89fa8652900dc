// The check a browser page makes before it keeps an issue the user gave it: the reader's own
// opening of the directory, its fault named by file, place and reason, or the issue's code
// and last page.
#include <gtest/gtest.h>

#include <filesystem>

#include "../common/files.h"
#include "../store/fixture.h"
#include "shell/issuecheck.h"
#include "shell/startup.h"

namespace {

FixtureIssue Coded(const std::string& code)
{
    FixtureIssue f;
    f.Code = code;
    f.Catalogue = NumberedCatalogue(80);
    f.Sections = {{Text("pagina\r\n"), -2, 7, true}};
    return f;
}

std::string Of(const Bytes& b) { return std::string(b.begin(), b.end()); }

struct CheckCase {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Files;   // name, bytes
    const char* Expected;   // the whole answer
};

class IssueCheck : public ::testing::Test {
protected:
    std::filesystem::path Dir;
    void SetUp() override
    {
        ResetStartup();
        Dir = UseScratchDosRoot("issue-check-");
    }
    void TearDown() override { DropScratchDosRoot(Dir); }
};

TEST_F(IssueCheck, AnswersAsTheReadersOwnOpeningFindsTheFolder)
{
    const std::string good = Of(MakeArchive(Coded("20")));
    const std::string other = Of(MakeArchive(Coded("31")));
    std::string badCounts = good;
    // The section count word just before the layout area of four records: 60 sections.
    badCounts[badCounts.size() - 2 - 56 - 10] = 60;
    const CheckCase cases[] = {
        {"empty", {}, R"j({"Readable":false,"Fault":"open","File":"20.cpz","Where":"","Reason":"cannot be opened (DOS error 2)"})j"},
        {"short", {{"20.cpz", std::string(1500, 'x')}},
         R"j({"Readable":false,"Fault":"damaged","File":"20.cpz","Where":"directory block","Reason":"the file's 1500 bytes are shorter than its 2000-byte directory block"})j"},
        {"counts", {{"20.cpz", badCounts}},
         R"j({"Readable":false,"Fault":"damaged","File":"20.cpz","Where":"directory block","Reason":"section count 60 is outside 0 .. 48"})j"},
        {"chunks elsewhere", {{"20.cpz", other}},
         R"j({"Readable":false,"Fault":"open","File":"31.cpz","Where":"","Reason":"cannot be opened (DOS error 2)"})j"},
        {"good", {{"20.cpz", good}, {"musica1.mod", "m"}}, R"j({"Readable":true,"Code":"20","LastPage":1,"Title":"Mensaje 2"})j"},
        {"good other code", {{"20.CPZ", other}, {"31.cpz", other}}, R"j({"Readable":true,"Code":"31","LastPage":1,"Title":"Mensaje 2"})j"},
    };
    for (const CheckCase& c : cases) {
        const std::filesystem::path folder = Dir / c.Name;
        std::filesystem::create_directories(folder);
        for (const auto& [name, bytes] : c.Files) WriteHostFile(folder / name, bytes);
        EXPECT_EQ(IssueFolderCheckJson(folder.string()), c.Expected) << c.Name;
        EXPECT_EQ(IssueFolderCheckJson(folder.string() + "/"), c.Expected) << c.Name << " with a final /";
    }
}

} // namespace

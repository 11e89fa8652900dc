/*
 * Writes module files into a scratch directory, points the title music's catalogue entry at them
 * and checks which ones CheckMusicFile accepts.
 */
#include "module_fixture.h"

namespace {

using SetupTest = SoundTest;

std::vector<uint8_t> SignedModule(bool matching)
{
    std::vector<uint8_t> bytes(14000, 0x11);
    // The four signature bytes go to offsets 1, 2, 3 and 5 from MusicCheckOffset, so offset 4
    // keeps its 0x11. XOR with 0x5A changes all four of them, because the mask is not zero.
    const int at[4] = {1, 2, 3, 5};
    for (int i = 0; i < 4; ++i)
        bytes[MusicCheckOffset + at[i]] = uint8_t(matching ? TitleMusicSignature[i] : TitleMusicSignature[i] ^ 0x5A);
    return bytes;
}

TEST_F(SetupTest, CheckMusicFile)
{
    struct Case { const char* Name; bool Write, Matching; bool Result; };
    const Case cases[] = {
        {"tune.mod", true, true, true},
        {"tune.mod", true, false, false},
        {"tune.mod", false, false, false},
    };
    for (const Case& c : cases) {
        // The third case needs this: the file written for the second would otherwise still be
        // there.
        std::filesystem::remove(ScratchDir() / c.Name);
        if (c.Write) WriteBytes(c.Name, SignedModule(c.Matching));
        UseCatalogue({{TitleMusic, c.Name}});
        EXPECT_EQ(CheckMusicFile(TitleMusic), c.Result) << c.Write << c.Matching;
    }
    // The name is cut to 12 characters, as DOS would.
    WriteBytes("abcdefgh.mod", SignedModule(true));
    UseCatalogue({{TitleMusic, "abcdefgh.modXYZ"}});
    EXPECT_TRUE(CheckMusicFile(TitleMusic));
    // Cut to 12 characters this is "../abcdefgh.", which is not the file written above.
    UseCatalogue({{TitleMusic, "../abcdefgh.mod"}});
    EXPECT_FALSE(CheckMusicFile(TitleMusic));
}

TEST_F(SetupTest, TheShippedTitleMusicPassesItsCheck)
{
    std::filesystem::path built = std::filesystem::path(BUILD_DIR) / "issue" / "titulo.mod";
    if (!std::filesystem::exists(built)) GTEST_SKIP() << "the sample issue's music is not built";
    std::filesystem::copy_file(built, ScratchDir() / "titulo.mod", std::filesystem::copy_options::overwrite_existing);
    UseCatalogue({{TitleMusic, "titulo.mod"}});
    EXPECT_TRUE(CheckMusicFile(TitleMusic));
}

}  // namespace

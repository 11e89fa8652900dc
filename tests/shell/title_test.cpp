// The resume question at start: which stored bookmarks are offered and how the answer
// decides the first page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "shell/navigator.h"
#include "../layout/page_fixture.h"
#include "platform/dos.h"
#include "platform/mouse.h"
#include "shell/startup.h"
#include "shell/title.h"

namespace fs = std::filesystem;

namespace {

class StartPageTest : public ::testing::Test {
protected:
    fs::path Dir = fs::temp_directory_path() / ("reading_title_" + std::to_string(getpid()));
    void SetUp() override
    {
        StartScreen(AdapterKind::Vga, VgaMed);
        std::vector<std::string> texts(79, "x");
        texts[18] = "\xA8Seguir leyendo en la p\xA0gina marcada (S/N)?";
        texts[78] = "revista.cfg";
        UseMessages(texts);
        UsePages({"", "", "", "", "", "", "", ""});   // LastPage 5
        ResetStartup();
        fs::create_directories(Dir);
        SetDosRoot(Dir.string());
    }
    void TearDown() override
    {
        fs::remove_all(Dir);
        StopScreen();
    }
    void Store(const std::string& bytes)
    {
        std::ofstream(Dir / "revista.cfg", std::ios::binary) << bytes;
    }
};

TEST_F(StartPageTest, OffersOnlyAPageOfTheIssue)
{
    struct Case {
        const char* what;
        std::string file;   // empty: no file at all
        char answer;
        int16_t page, bookmark;
        bool asked;
    } cases[] = {
        {"no file", "", 's', -1, NoBookmark, false},
        {"one byte", std::string("\x04", 1), 's', -1, NoBookmark, false},
        {"page 4, s", std::string("\x04\x00", 2), 's', 4, 4, true},
        {"page 4, S", std::string("\x04\x00", 2), 'S', 4, 4, true},
        {"page 4, n", std::string("\x04\x00", 2), 'n', -1, 4, true},
        {"last page", std::string("\x05\x00", 2), 's', 5, 5, true},
        {"page 0", std::string("\x00\x00", 2), 's', -1, NoBookmark, false},
        {"page -3", std::string("\xFD\xFF", 2), 's', -1, NoBookmark, false},
        {"no bookmark", std::string("\x9C\xFF", 2), 's', -1, NoBookmark, false},
        {"beyond", std::string("\x06\x00", 2), 's', -1, NoBookmark, false},
    };
    for (const Case& c : cases) {
        fs::remove(Dir / "revista.cfg");
        if (!c.file.empty())
            Store(c.file);
        RestoreBookmark(3);
        ClearKeyBuffer();
        PushKey({uint8_t(c.answer), 0x1F});
        EXPECT_EQ(StartPage(), c.page) << c.what;
        EXPECT_EQ(Bookmark, c.bookmark) << c.what;
        // A question takes the answer; without one the key is still waiting.
        EXPECT_EQ(KeysInBuffer(), c.asked ? 0 : 1) << c.what;
    }
}

// The title screen ends with the key waiting, or with a space while a mouse button is
// down, even when a key is waiting too (Esc with a button held does not end the program).
TEST(TitleScreenTest, AButtonDownGivesASpaceWhateverKeyWaits)
{
    struct Case {
        bool Button;
        uint8_t Key;   // 0: none
        uint8_t Expected;
    };
    for (const Case& c : {Case{true, 27, ' '}, Case{true, 'x', ' '}, Case{false, 27, 27}, Case{true, 0, ' '}}) {
        SCOPED_TRACE(int(c.Key));
        StartScreen(AdapterKind::Vga, VgaMed);
        UseMessages(std::vector<std::string>(140, ""));
        ResetMouse();
        StartMouse();
        ClearKeyBuffer();
        if (c.Key) PushKey({c.Key, uint8_t(c.Key == 27 ? 1 : 0x2D)});
        HostMouseButtons(c.Button ? 1 : 0);
        EXPECT_EQ(TitleScreen(), c.Expected);
        HostMouseButtons(0);
        ResetInput();
        StopScreen();
    }
}

}  // namespace

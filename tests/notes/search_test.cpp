// The text search over a three-section archive: hits across pages and sections, the
// case, accent, blank and soft-hyphen rules, wrap-around, not found, the prompt, and a
// waiting key that abandons the search between sections.
#include <gtest/gtest.h>

#include <filesystem>

#include "../common/current_issue.h"
#include "base/navigation.h"
#include "../common/files.h"
#include "../common/speaker.h"
#include "../store/fixture.h"
#include "../toolkit/screen_testutil.h"
#include "notes/search.h"
#include "platform/dos.h"
#include "platform/ports.h"
#include "shell/startup.h"
#include "store/sections.h"
#include "store/issue.h"

namespace {

// Section 1: pages -2, -1, 0; section 2: pages 1..3 and a string table; section 3: 4 .. 6.
const char* const Section1 = "ayuda portada\r\n\xDD\r\nla portada gato\r\n\xDD\r\nindice\r\n\xDD\r\n\x0B";
const char* const Section2 =
    "El gato negro\r\n\xDD\r\n"
    "Pe\x1Frro y ga\x1Fto\r\n\xDD\r\n"
    "Ni\xA4o\xDB" "azul\r\n\xDD\r\n"
    "\xC9 tabla\r\ngato oculto\r\n\x0B";
const char* const Section3 = "\x04GATO final\r\n\xDD\r\nfin\r\n\xDD\r\n\x90XITO DEL A\xA5O\r\n\xDD\r\n\x0B";

class Search : public ::testing::Test {
protected:
    std::string Dir;
    SearchHit Hit;
    void SetUp() override
    {
        StartScreen(AdapterKind::Vga);
        UseMessages(WithMessages(std::vector<std::string>(100, "M"), {{64, "Buscar:"}}));
        Dir = UseScratchDosRoot("searchtest").string();
        FixtureIssue f;
        f.Catalogue = NumberedCatalogue(3);
        f.Sections = {{Text(Section1), -2, 0, true}, {Text(Section2), 1, 23, true}, {Text(Section3), 4, 200, false}};
        f.Records = 5;
        f.LastPage = 6;
        const Bytes archive = MakeArchive(f);
        WriteHostFile(Dir + "/20.cpz", std::string(archive.begin(), archive.end()));
        ResetSections();
        UseDirectory(&archive[archive.size() - 2000], 2000);
        SearchText.clear();
        Hit = SearchHit();
        Go(1);
    }
    void TearDown() override
    {
        RecordPortWrites(false);
        DropScratchDosRoot(Dir);
        StopScreen();
    }
    // A search from the current page, and the move to the page it returns.
    void Find(bool again) { NavigationToWrite().CurrentPage = TextSearch(again, CurrentPage, Hit); }
    // The length of the hit that its page marks (0: none).
    uint16_t MarkedLength() const { return SearchHitShown(Hit, CurrentIssue().Sections) ? Hit.Length : 0; }
    void Go(int16_t page)
    {
        NavigationToWrite().CurrentPage = page;
        LoadPage(page);
    }
    // The text of the hit as it stands in the section (soft hyphens included).
    std::string HitText(size_t n)
    {
        std::string s;
        for (uint16_t i = Hit.Pos; s.size() < n; ++i)
            s += char(SectionByte(i));
        return s;
    }
};

TEST_F(Search, HitsFollowThroughPagesAndSectionsAndWrapAround)
{
    TypeKeys("gato\r");
    Find(false);
    EXPECT_EQ(SearchText, "gato");
    struct Step { int16_t Page; int16_t Section; const char* Text; };
    const Step steps[] = {
        {1, 2, "gato"},       // page 1: from the start of the section on screen
        {2, 2, "ga\x1Ft"},    // the soft hyphen is skipped
        {4, 3, "GATO"},       // next section, any case; the string table of section 2 is not searched
        {-1, 1, "gato"},      // wrapped; page -2 of section 1 is skipped
        {1, 2, "gato"},
    };
    for (size_t k = 0; k < std::size(steps); ++k) {
        if (k > 0)
            Find(true);
        EXPECT_EQ(CurrentPage, steps[k].Page) << k;
        EXPECT_EQ(CurrentIssue().Sections.LoadedSection, steps[k].Section) << k;
        EXPECT_EQ(MarkedLength(), 4) << k;
        EXPECT_EQ(HitText(std::string(steps[k].Text).size()), steps[k].Text) << k;
    }
}

TEST_F(Search, CaseAccentAndBlankRules)
{
    struct Case { const char* Typed; bool Found; int16_t Page; };
    const Case cases[] = {
        {"GaTo NeGrO", true, 1},
        {"ni\xA4o", true, 3},          // ñ finds ñ
        {"NI\xA5O", true, 3},          // Ñ finds ñ
        {"nino", false, 0},            // ñ is a letter of its own, not an accented n
        {"\x82xito", true, 6},         // é finds É
        {"exito", true, 6},            // typed without its accent
        {"a\xA4o", true, 6},           // ñ finds Ñ
        {" azul", true, 3},            // a typed space matches the fixed-width blank
        {"perro", true, 2},            // typed without the soft hyphen
        {"oculto", false, 0},          // only in the string table
        {"ayuda", false, 0},           // only on page -2, which is never searched
        {"indice", true, 0},           // the contents page
    };
    for (const Case& c : cases) {
        Go(1);
        Hit = SearchHit();
        RecordPortWrites(true);
        TypeKeys(std::string(c.Typed) + "\r");
        Find(false);
        EXPECT_EQ(SearchText, c.Typed);
        if (c.Found) {
            EXPECT_EQ(CurrentPage, c.Page) << c.Typed;
            EXPECT_EQ(MarkedLength(), std::string(c.Typed).size()) << c.Typed;
            EXPECT_TRUE(Tones().empty()) << c.Typed;
        } else {
            EXPECT_EQ(CurrentPage, 1) << c.Typed;
            EXPECT_EQ(CurrentIssue().Sections.LoadedSection, 2) << c.Typed;
            EXPECT_EQ(MarkedLength(), 0) << c.Typed;
            EXPECT_EQ(Hit.Pos, 0) << c.Typed;
            EXPECT_EQ(Tones(), std::vector<int>{135}) << c.Typed;
        }
        RecordPortWrites(false);
    }
}

TEST_F(Search, AgainAfterAFailureStartsAtTheSectionOnScreen)
{
    SearchText = "nada de esto";
    Find(true);
    EXPECT_EQ(CurrentPage, 1);
    EXPECT_EQ(Hit.Pos, 0);
    SearchText = "gato";
    Go(2);
    Find(true);
    EXPECT_EQ(CurrentPage, 1);   // the first hit of section 2, not the one on page 2
}

TEST_F(Search, AgainWithoutAStringDoesNothing)
{
    RecordPortWrites(true);
    Find(true);
    EXPECT_EQ(CurrentPage, 1);
    EXPECT_TRUE(Tones().empty());
}

TEST_F(Search, EscapeOrAnEmptyStringLeavesEverything)
{
    SearchText = "antes";
    for (const char* keys : {"ga\x1b", "\r", "x\b\r"}) {
        RecordPortWrites(true);
        TypeKeys(keys);
        Find(false);
        EXPECT_EQ(SearchText, "antes") << keys;
        EXPECT_EQ(CurrentPage, 1) << keys;
        EXPECT_EQ(MarkedLength(), 0) << keys;
        EXPECT_TRUE(Tones().empty()) << keys;
        RecordPortWrites(false);
    }
}

TEST_F(Search, AWaitingKeyAbandonsTheSearchBetweenSections)
{
    Go(4);
    SearchText = "portada";
    Find(true);
    EXPECT_EQ(CurrentPage, -1);   // found after the wrap when nothing interrupts

    Go(4);
    Hit = SearchHit();
    RecordPortWrites(true);
    PushKey({0, ScanPgDn});
    Find(true);
    EXPECT_EQ(CurrentPage, 4);
    EXPECT_EQ(CurrentIssue().Sections.LoadedSection, 3);
    EXPECT_EQ(MarkedLength(), 0);
    EXPECT_EQ(Tones(), std::vector<int>{135});
    EXPECT_EQ(KeysInBuffer(), 1);   // the key is left for the main loop
}

TEST_F(Search, PromptShowsTheTypedCharactersAndBackspaceErasesThem)
{
    const int16_t bar = ScreenMetrics.BarHeight;
    TypeKeys("ab\b");
    PushKey({0, ScanLeft});   // extended keys are no characters
    TypeKeys("\x1b");
    Find(false);
    EXPECT_GT(CountColour(108, bar + 2, 115, bar + 14, 14), 0);    // "a" at 100 + 8
    EXPECT_EQ(CountColour(116, bar + 2, 140, bar + 14, 14), 0);    // "b" erased, nothing after
    EXPECT_GT(CountColour(0, bar, 60, bar + 16, ColourScheme.FrameLight), 0);   // the prompt button
}

// Typed bytes that are renderer codes are drawn as their glyphs: "_" draws no rule beyond
// its cell (which Backspace would leave behind), 127 no tree figure. Compared with the
// prompt as it is with nothing typed, only the typed cells change.
TEST_F(Search, TypedCodesAreDrawnAsTheirGlyphsInTheirCells)
{
    const ScreenMetricsType& m = ScreenMetrics;
    auto screen = [&m]() {
        std::vector<int> pixels;
        for (int y = 0; y <= m.MaxY; ++y)
            for (int x = 0; x <= m.MaxX; ++x) pixels.push_back(Pixel(x, y));
        return pixels;
    };
    TypeKeys("\x1b");
    Find(false);
    const std::vector<int> empty = screen();
    for (const std::string& typed : {std::string("_"), std::string("\x7f"), std::string("a_\x7f" "b")}) {
        SCOPED_TRACE(typed);
        TypeKeys(typed + "\x1b");
        Find(false);
        const std::vector<int> shown = screen();
        const int cells = int(typed.size());
        std::vector<int> inCell(size_t(cells), 0);
        int outside = 0;
        for (int y = 0; y <= m.MaxY; ++y)
            for (int x = 0; x <= m.MaxX; ++x) {
                const size_t i = size_t(y * (m.MaxX + 1) + x);
                if (shown[i] == empty[i]) continue;
                const int cell = (x - 108) / 8;
                if (x >= 108 && cell < cells && y >= m.BarHeight && y < m.BarHeight + 16) ++inCell[size_t(cell)];
                else ++outside;
            }
        EXPECT_EQ(outside, 0);
        for (int c = 0; c < cells; ++c) EXPECT_GT(inCell[size_t(c)], 0) << "cell " << c;
    }
}

TEST_F(Search, AStartOutsideTheSectionsStillEnds)
{
    NavigationToWrite().CurrentPage = 1;
    LoadPage(-500);   // the message chunk, which no wrap-around comes back to
    SearchText = "nada de esto";
    Find(true);
    EXPECT_EQ(CurrentPage, 1);
    EXPECT_EQ(MarkedLength(), 0);
}

TEST_F(Search, FindInSectionStopsAtTheEndOfTheText)
{
    Go(4);
    EXPECT_EQ(FindInSection("fin", 0), 6u);
    EXPECT_EQ(FindInSection("fin", 6), 16u);
    EXPECT_EQ(FindInSection("fin", 16), 0u);        // section 3 has no string table: its end stops the scan
    EXPECT_EQ(FindInSection("\x04", 0), 0u);        // position 0 means "no hit": the scan starts after it
    int16_t page = 99;
    EXPECT_TRUE(PageOfPosition(6, &page));
    EXPECT_EQ(page, 4);
    EXPECT_TRUE(PageOfPosition(16, &page));
    EXPECT_EQ(page, 5);
    EXPECT_FALSE(PageOfPosition(CurrentIssue().Sections.SectionLength, &page));
}

}  // namespace

TEST_F(Search, TheHitIsMarkedUntilAnotherSectionIsLoaded)
{
    SearchText = "gato";
    Find(true);
    ASSERT_EQ(CurrentPage, 1);
    EXPECT_EQ(MarkedLength(), 4);
    Go(2);   // the same section: nothing is loaded
    EXPECT_EQ(MarkedLength(), 4);
    Go(4);
    EXPECT_EQ(MarkedLength(), 0);
    Go(1);   // its section again, loaded anew: the hit stays forgotten
    EXPECT_EQ(MarkedLength(), 0);
}

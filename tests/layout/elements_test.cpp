// Page elements: the picture sets by screen, the enlarged view's first quarter, the
// contents panel on 200 lines, the grey pictures and palette, framed, full and centred
// pictures, the title box, and the title screen's cover, strip and frames.
#include <gtest/gtest.h>

#include "../toolkit/pictures_testutil.h"
#include "layout/charts.h"
#include "layout/elements.h"

namespace {

int Solid(int c)
{
    return c;
}

// Pictures 1 .. 24, each a plain block of its own size and colour (colour number k mod
// 16, never 0), except those given.
std::vector<Bytes> Store(const std::vector<std::pair<int, Bytes>>& special = {})
{
    std::vector<Bytes> pictures;
    for (int k = 1; k <= 24; ++k) {
        int c = k % 15 + 1;
        pictures.push_back(MakePicture(20 + 2 * k, 10 + k, 4, [c](int, int) { return Solid(c); }));
    }
    for (const auto& [k, bytes] : special)
        pictures[size_t(k - 1)] = bytes;
    return pictures;
}

// A 40 x 20 picture drawn in the middle of the screen: its first `split` columns all in
// colour `left`, the others all in colour `right`.
void ExpectCentredHalves(int split, int left, int right)
{
    const ScreenMetricsType& s = ScreenMetrics;
    const int x = (s.MaxX - 39) / 2, y = (s.MaxY - 19) / 2;
    EXPECT_EQ(CountColour(x, y, x + split - 1, y + 19, left), split * 20);
    EXPECT_EQ(CountColour(x + split, y, x + 39, y + 19, right), (40 - split) * 20);
}

class Elements : public ::testing::Test {
protected:
    void Use(AdapterKind adapter, const std::vector<Bytes>& pictures)
    {
        StartScreen(adapter);
        ResetDirectory();
        UsePictures(pictures);
        ResetElements();
        PageTop = 40;
    }
    void TearDown() override
    {
        ResetElements();
        DropPictures();
        ResetDirectory();
        ResetLayout();
        StopScreen();
    }
};

TEST_F(Elements, SetOneChoosesThePictureByScreen)
{
    struct Case {
        AdapterKind Adapter;
        int Width;   // w0 of the picture drawn
        int Colour;
    };
    // Picture 10 is a colour picture (mode 110); 11 a one-bit picture for mode 2.
    auto store = Store({{11, MakePicture(64, 30, 1, [](int, int) { return 1; })}});
    for (const Case& k : {Case{AdapterKind::Vga, 39, 11}, Case{AdapterKind::Ega, 39, 11}, Case{AdapterKind::Hercules, 63, 0}}) {
        Use(k.Adapter, store);
        const ScreenMetricsType& s = ScreenMetrics;
        PageElement('1', 0);
        EXPECT_EQ(ElementX, k.Width) << int(k.Adapter);
        if (k.Colour) {
            EXPECT_EQ(Pixel((s.MaxX - 39) / 2 + 5, (s.MaxY - 19) / 2 + 5), k.Colour);
        } else {
            // Mode 2 with ink 0 and paper 0: the pixels of the picture in colour 0, its
            // ring border of pattern 195 (bits 7, 6, 1, 0: white at 9, 8, 3 and 2).
            EXPECT_EQ(Pixel((s.MaxX - 63) / 2 + 1 - 9, s.MaxY / 2), 1);
            EXPECT_EQ(Pixel((s.MaxX - 63) / 2 + 1 - 5, s.MaxY / 2), 0);
        }
        TearDown();
    }
}

TEST_F(Elements, SetsAndCoverTitleOnlyInTheFirstQuarter)
{
    Use(AdapterKind::Vga, Store());
    UsePictureMessages();
    ZoomView = PageZoomable = true;
    ZoomColumn = 2;
    ZoomFirstLine = 1;
    for (uint8_t letter : {'1', '2', '3', '7'})
        PageElement(letter, 0);
    CoverTitle(100, 40);
    EXPECT_EQ(CountColour(0, 0, 639, 349, 0), 640 * 350);
    ZoomColumn = 1;
    PageElement('7', 0);
    EXPECT_GT(CountColour(0, 0, 639, 349, 24 % 15 + 1), 0);
}

TEST_F(Elements, SetTwoStacksTwoPictures)
{
    Use(AdapterKind::Vga, Store());
    const ScreenMetricsType& s = ScreenMetrics;
    PageElement('2', 0);
    const int x = s.CentreX - 214, y = s.CentreY - 157;
    EXPECT_EQ(CountColour(x, y, x + 31, y + 15, 7), 32 * 16);               // picture 6
    EXPECT_EQ(CountColour(x, y + 16, x + 33, y + 16 + 16, 8), 34 * 17);     // picture 7 below it
}

TEST_F(Elements, ContentsPanelShowsSeventeenEntriesOn200Lines)
{
    struct Case {
        AdapterKind Adapter;
        int First, Last;   // the entries given a text
        bool Changed;      // the panel differs from one with no entries
    };
    const Case cases[] = {{AdapterKind::Cga, 18, 22, false}, {AdapterKind::Cga, 17, 17, true},
                          {AdapterKind::Vga, 22, 22, true}, {AdapterKind::Vga, 1, 1, true}};
    for (const Case& k : cases) {
        std::vector<uint8_t> empty;
        for (bool entries : {false, true}) {
            Use(k.Adapter, {});
            std::vector<std::string> texts(40, "");
            for (int i = k.First; entries && i <= k.Last; ++i)
                texts[size_t(i)] = "XXXXXXXXXX";   // message 1 + i
            UseMessages(texts);
            ContentsPanel(1);
            EXPECT_EQ(ColourScheme.HighlightFill, 0);
            if (!entries) {
                empty.assign(Video.Pixels, Video.Pixels + Video.Width * Video.Height);
                TearDown();
            }
        }
        bool changed = !std::equal(empty.begin(), empty.end(), Video.Pixels);
        EXPECT_EQ(changed, k.Changed) << "entries " << k.First << ".." << k.Last << " on " << ScreenMetrics.MaxY + 1;
        TearDown();
    }
}

TEST_F(Elements, GreyPictureOnVgaAndItsOneBitSiblingElsewhere)
{
    auto store = Store({{15, MakePicture(30, 20, 4, [](int x, int) { return x % 16; })},
                        {16, MakePicture(50, 40, 1, [](int, int) { return 1; })}});
    Use(AdapterKind::Vga, store);
    PageElement('n', 0);
    EXPECT_EQ(ElementX, 29);
    for (int i = 0; i < 16; ++i) {
        uint32_t c = Video.Colours[i];
        EXPECT_EQ(c & 0xFF, (c >> 8) & 0xFF) << i;
        EXPECT_EQ(c & 0xFF, (c >> 16) & 0xFF) << i;
        if (i > 0 && i < 14) {
            EXPECT_GT(c & 0xFF, Video.Colours[i - 1] & 0xFF) << i;
        }
    }
    TearDown();

    Use(AdapterKind::Ega, store);
    uint32_t before[16];
    std::copy(std::begin(Video.Colours), std::end(Video.Colours), before);
    PageElement('n', 0);
    EXPECT_EQ(ElementX, 49);
    EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(Video.Colours)));
    TearDown();

    // Numbers from 4 on draw nothing.
    Use(AdapterKind::Vga, store);
    ElementX = 7;
    PageElement('n', 4);
    EXPECT_EQ(ElementX, 7);
    EXPECT_EQ(CountColour(0, 0, 639, 349, 0), 640 * 350);
}

TEST_F(Elements, FullPictureIsDrawnDarkOnTheLightGround)
{
    auto store = Store({{3, MakePicture(40, 20, 1, [](int x, int) { return x < 20; })}});
    Use(AdapterKind::Vga, store);
    PageElement('f', 3);
    ExpectCentredHalves(20, 0, 15);
    EXPECT_EQ(Pixel(5, ScreenMetrics.BarHeight + 5), 15);
}

TEST_F(Elements, FramedPictureSitsInItsFrame)
{
    Use(AdapterKind::Vga, Store());
    const ScreenMetricsType& s = ScreenMetrics;
    PageElement('6', 1);
    EXPECT_EQ(Pixel(s.CentreX - 150, s.CentreY), 8);
    EXPECT_EQ(Pixel(s.CentreX, s.CentreY), 13 % 15 + 1);
    TearDown();

    Use(AdapterKind::Cga, Store());
    PageElement('6', 2);
    EXPECT_EQ(Pixel(ScreenMetrics.CentreX - 150, ScreenMetrics.CentreY), 0);
}

TEST_F(Elements, FramedPictureColourOnVga)
{
    Use(AdapterKind::Vga, Store());
    PageElement('6', 1);
    // Register 56, which colour 8 shows, in 6-bit DAC values.
    auto dac = [](uint32_t r, uint32_t g, uint32_t b) { return (r * 255 / 63) << 16 | (g * 255 / 63) << 8 | b * 255 / 63; };
    EXPECT_EQ(Video.Colours[8], dac(12, 12, 60));
    PageElement('6', 2);
    EXPECT_EQ(Video.Colours[8], dac(32, 32, 32));
}

TEST_F(Elements, InvertedSetsClearInTheInk)
{
    // Set "3": picture 12 one-bit, order 4, cleared and inverted: set bits keep the ink
    // (15), clear bits take the paper (1 on colour screens).
    auto store = Store({{12, MakePicture(40, 20, 1, [](int x, int) { return x < 10; })}});
    Use(AdapterKind::Ega, store);
    PageElement('3', 0);
    ExpectCentredHalves(10, 15, 1);
}

TEST_F(Elements, SetsFourAndFiveHaveNoDrawingOrderOfTheirOwn)
{
    // Orders 8 and 7 only clear: set "4" (picture 11, 42 x 21, cleared and inverted)
    // leaves a block in its ink, set "5" (picture 14, 48 x 24, not cleared) nothing.
    Use(AdapterKind::Vga, Store());
    const ScreenMetricsType& s = ScreenMetrics;
    PageElement('4', 0);
    EXPECT_EQ(ElementX, 41);
    const int x = (s.MaxX - 41) / 2, y = (s.MaxY - 20) / 2;
    EXPECT_EQ(CountColour(x, y, x + 41, y + 20, 15), 42 * 21);
    ClearDevice();
    PageElement('5', 0);
    EXPECT_EQ(ElementX, 47);
    EXPECT_EQ(ElementY, 23);
    EXPECT_EQ(CountColour(0, 0, 639, 349, 0), 640 * 350);
}

TEST_F(Elements, CoverTitleLayersAndFace)
{
    for (AdapterKind adapter : {AdapterKind::Vga, AdapterKind::Hercules}) {
        Use(adapter, {});
        std::vector<std::string> texts(27, "REVISTA 20");
        UseMessages(texts);
        const ScreenMetricsType& s = ScreenMetrics;
        const int x = s.CentreX - 170, y = s.BarHeight + 10, top = y + ScaleY(40);
        CoverTitle(int16_t(x), int16_t(y));
        if (s.MaxColour > 1) {
            EXPECT_GT(CountColour(x, top, x + 320, top + 45, 15), 500);   // the face
            EXPECT_GT(CountColour(x, y, x + 320, top, 9), 100);           // the growing layers
            EXPECT_GT(CountColour(x, y, x + 320, top, 1), 100);
        } else {
            EXPECT_GT(CountColour(x, y, x + 320, top + 45, ColourScheme.Ink), 500);
        }
        EXPECT_EQ(GetColor(), ColourScheme.Ink & s.MaxColour);
        TearDown();
    }
}

TEST_F(Elements, CentredPictureForms)
{
    Use(AdapterKind::Vga, Store());
    const ScreenMetricsType& s = ScreenMetrics;
    // "q": picture 9 (38 x 19) at the centre line from the top of the page.
    PageElement('q', 0);
    const int x = s.CentreX - 37 / 2;
    EXPECT_EQ(CountColour(x, PageTop, x + 37, PageTop + 18, 10), 38 * 19);
    // "o": picture 17 (54 x 27) centred on the screen; the registers end below it.
    PageElement('o', 0);
    EXPECT_EQ(ElementX, s.CentreX - 53 / 2);
    EXPECT_EQ(ElementY, PageTop + 26);
    EXPECT_EQ(Pixel(s.CentreX, s.CentreY), 17 % 15 + 1);
}

TEST_F(Elements, TitleBoxLeavesItsHighlightAndTheFont)
{
    Use(AdapterKind::Vga, {});
    UseMessages({"Titulo", "uno", "dos", "tres", "cuatro"});
    SelectFont(2, 0, 0);
    TitleBox(1);
    const ScreenMetricsType& s = ScreenMetrics;
    EXPECT_EQ(ColourScheme.HighlightFill, 6);
    EXPECT_EQ(CurrentFont, 2);
    EXPECT_EQ(Pixel(s.CentreX - 250, s.CentreY + ScaleY(120)), 3);
    EXPECT_GT(CountColour(s.CentreX - 170, s.CentreY - ScaleY(100), s.CentreX + 170, s.CentreY - ScaleY(46), 11), 100);
}

TEST_F(Elements, UnknownLettersDrawNothing)
{
    Use(AdapterKind::Vga, Store());
    for (uint8_t letter : {'a', 'z', '8', '0', 'Q'})
        PageElement(letter, 1);
    EXPECT_EQ(CountColour(0, 0, 639, 349, 0), 640 * 350);
}

int StripColour(int x, int y)
{
    return (x / 3 + y) % 16;
}

Bytes Strip()
{
    return MakePicture(640, 162, 4, StripColour);
}

TEST_F(Elements, CutFrameTakesOneCellOfTheStrip)
{
    Use(AdapterKind::Vga, Store({{4, Strip()}}));
    FrameBuffer.assign(FrameBufferSize, 0);
    PictureCall c;
    c.Keep = KeepLoaded;
    c.Number = 4;
    Load(c);
    CutFrame(100, 100, 3, 1, 64, 54);
    int bad = 0;
    for (int y = 0; y < 54; ++y)
        for (int x = 0; x < 64; ++x)
            bad += Pixel(100 + x, 100 + y) != StripColour(3 * 64 + x, 54 + y);
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(FrameBuffer[0] | FrameBuffer[1] << 8, 63);
    EXPECT_EQ(FrameBuffer[2] | FrameBuffer[3] << 8, 53);
    // A cell beyond the plane row is refused.
    ClearDevice();
    CutFrame(100, 100, 10, 0, 64, 54);
    EXPECT_EQ(CountColour(0, 0, 639, 349, 0), 640 * 350);
}

TEST_F(Elements, TitlePictureOnColourScreensKeepsTheStrip)
{
    auto store = Store({{1, MakePicture(640, 175, 4, [](int, int) { return 9; })},
                        {2, MakePicture(640, 174, 4, [](int, int) { return 12; })},
                        {4, Strip()},
                        {5, MakePicture(640, 350, 1, [](int, int) { return 1; })}});
    Use(AdapterKind::Vga, store);
    TitlePicture();
    EXPECT_EQ(Pixel(10, 10), 9);
    EXPECT_EQ(Pixel(10, 175), 12);
    EXPECT_EQ(Pixel(10, 348), 12);
    EXPECT_EQ(FrameBuffer.size(), size_t(FrameBufferSize));
    EXPECT_EQ(PictureBuffer.size(), PictureBufferSize);
    // A waiting key ends the animation before any frame.
    PushKey({'x', 0x2D});
    TitleAnimation(436, 250, 30);
    EXPECT_EQ(Pixel(440, 255), 12);
    ClearKeyBuffer();
    FreeTitleAnimation();
    EXPECT_TRUE(FrameBuffer.empty());
    EXPECT_TRUE(PictureBuffer.empty());
    TearDown();

    Use(AdapterKind::Hercules, store);
    TitlePicture();
    EXPECT_TRUE(FrameBuffer.empty());
    EXPECT_TRUE(PictureBuffer.empty());
    EXPECT_EQ(CountColour(0, 0, 719, 347, 1), 640 * 348);
}

TEST_F(Elements, BoardOfKindTenShowsPictureOne)
{
    // Picture 1 is 22 x 11 in colour 2, picture 10 is 40 x 20 in colour 11.
    Use(AdapterKind::Vga, Store());
    const int16_t d = 20, px = 10, py = 40;
    CompareBoard(1, 2, 10, 288, 3, d, 0, 0, px, py, 0);
    EXPECT_EQ(ElementX, 21);
    EXPECT_EQ(ElementY, 10);
    const int16_t x = int16_t(d + px + 215), y = int16_t(PageTop + ScaleY(py));
    EXPECT_EQ(CountColour(x, y, x + 21, y + 10, 2), 22 * 11);
    EXPECT_EQ(CountColour(x, y, x + 39, y + 19, 11), 0);
}

} // namespace

// Pictures: finding and unpacking, the adapter forms (colour, plane, one-bit, halved),
// the transition orders, borders, captions, keep modes, variants, the quarter test, the
// refused names, and the captioned picture of the page code with its placeholder.
#include <gtest/gtest.h>

#include "pictures_testutil.h"
#include "shell/startup.h"
#include "store/issue.h"

namespace {

// Colour numbers that use every plane.
int Pattern(int x, int y)
{
    // Gives 0..15 and shifts each row by three, so a slipped row or a swapped plane shows up as
    // mismatches. Pattern(2, 5) is 17 % 16 = 1.
    return (x + 3 * y) % 16;
}

// One-bit test image: a diagonal band and a frame.
int Bits(int x, int y)
{
    // The frame is only the top row and the left column, so a mirrored or turned picture fails.
    // (2, 3) is set because its sum is 5, (2, 2) is not.
    return (x == 0 || y == 0 || (x + y) % 5 == 0) ? 1 : 0;
}

// Has no SetUp: each test picks its adapter through Use or StartScreen. Tests that go through
// several adapters call TearDown themselves between rounds, and gtest calls it once more at the
// end.
class Pictures : public ::testing::Test {
protected:
    // The order matters: the directory is reset before UsePictures writes the issue code, the
    // archive mode and the picture table into it.
    void Use(AdapterKind adapter, const std::vector<Bytes>& pictures)
    {
        StartScreen(adapter);
        ResetDirectory();
        UsePictures(pictures);
    }
    // May run twice in a row, by hand in a loop and then by gtest, so each step has to stand being
    // repeated when nothing is set up.
    void TearDown() override
    {
        DropPictures();
        ResetDirectory();
        StopScreen();
    }
    // The screen area (w x h at x, y) against a colour function.
    static int Mismatches(int x0, int y0, int w, int h, const ColourOf& want)
    {
        // A count instead of a yes or no, so a failure tells how much of the area is wrong. The
        // colour function gets coordinates relative to the picture, not to the screen.
        int bad = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                bad += Pixel(x0 + x, y0 + y) != want(x, y);
        return bad;
    }
};

TEST_F(Pictures, SizeOnlyGivesTheHeaderWordsAndDrawsNothing)
{
    Use(AdapterKind::Vga, {MakePicture(37, 21, 4, Pattern)});
    PictureCall c;
    c.X = 10;
    c.Y = 20;
    c.Mode = SizeOnly;
    c.Clear = true;
    Load(c);
    // X goes in as a position and comes back as the header word, which is the width less one: 37
    // columns give 36.
    EXPECT_EQ(c.X, 36);
    EXPECT_EQ(c.Y, 20);
    EXPECT_EQ(CountColour(0, 0, 639, 349, 0), 640 * 350);
    EXPECT_TRUE(PictureBuffer.empty());
}

TEST_F(Pictures, ColourPictureIsPutAsItIs)
{
    // Drawing picture 2 makes the loader step over picture 1 by the sizes in the directory's
    // table; a wrong offset would not give this pattern.
    Use(AdapterKind::Vga, {MakePicture(5, 3, 4, [](int, int) { return 1; }), MakePicture(37, 21, 4, Pattern)});
    PictureCall c;
    c.X = 100;
    c.Y = 50;
    c.Number = 2;
    Load(c);
    EXPECT_EQ(Mismatches(100, 50, 37, 21, Pattern), 0);
    EXPECT_EQ(c.X, 36);
    EXPECT_EQ(c.Y, 20);
    // 100 + 37 = 137 is the first column right of the picture, which has to stay untouched.
    EXPECT_EQ(Pixel(137, 50), 0);
}

TEST_F(Pictures, CentredPictureSitsInTheMiddle)
{
    Use(AdapterKind::Ega, {MakePicture(41, 31, 4, Pattern)});
    PictureCall c;
    c.Centre = true;
    Load(c);
    // The position comes from the last screen coordinates and the size words, both one less than
    // the size: (639 - 40) / 2 = 299 and (349 - 30) / 2 = 159, rounded down.
    EXPECT_EQ(Mismatches((639 - 40) / 2, (349 - 30) / 2, 41, 31, Pattern), 0);
}

TEST_F(Pictures, PlaneModeIsColourOnVgaAndTheRedPlaneOnHercules)
{
    Use(AdapterKind::Vga, {MakePicture(24, 10, 4, Pattern)});
    PictureCall c;
    c.Mode = 112;
    c.X = 8;
    c.Y = 8;
    Load(c);
    EXPECT_EQ(Mismatches(8, 8, 24, 10, Pattern), 0);
    TearDown();

    // The 3270 screen has two colours as Hercules has.
    for (AdapterKind adapter : {AdapterKind::Hercules, AdapterKind::Pc3270}) {
        Use(adapter, {MakePicture(24, 10, 4, Pattern)});
        // Load writes the size back into X and Y, so a call used again needs its position set
        // afresh.
        c = PictureCall{};
        c.Mode = 112;
        c.X = 8;
        c.Y = 8;
        Load(c);
        // Bit 2 of the colour decides: colours 4..7 and 12..15 light the pixel, the others leave
        // it dark.
        EXPECT_EQ(Mismatches(8, 8, 24, 10, [](int x, int y) { return (Pattern(x, y) >> 2) & 1; }), 0)
            << int(adapter);
        TearDown();
    }
}

TEST_F(Pictures, PlaneModeOnCgaKeepsEverySecondRow)
{
    Use(AdapterKind::Cga, {MakePicture(16, 10, 4, Pattern)});
    PictureCall c;
    c.Mode = 111;
    Load(c);
    // The reported height is still that of the stored picture, 10 - 1 = 9, although only five rows
    // are drawn.
    EXPECT_EQ(c.Y, 9);
    // Mode 111 takes bit 1 of the colour where mode 112 takes bit 2. Screen row y comes from
    // picture row 2 * y, so rows 0, 2, 4, 6 and 8 are kept.
    EXPECT_EQ(Mismatches(0, 0, 16, 5, [](int x, int y) { return (Pattern(x, 2 * y) >> 1) & 1; }), 0);
}

TEST_F(Pictures, HalfHeightModesReportHalfTheHeight)
{
    Use(AdapterKind::Vga, {MakePicture(8, 21, 4, Pattern)});
    for (int16_t mode : {int16_t(101), int16_t(102)}) {
        PictureCall c;
        c.Mode = mode;
        Load(c);
        // 21 rows are stored as 20, and half of that is 10. The halving is reported on VGA too,
        // not just on a screen with 200 lines.
        EXPECT_EQ(c.Y, 10) << mode;
    }
}

TEST_F(Pictures, HalvingOnTwoHundredLinesKeepsTheSecondRowOfEachPair)
{
    // Nine rows, an odd number, so that the last one has no partner and must be dropped.
    Use(AdapterKind::Cga, {MakePicture(16, 9, 1, [](int x, int y) { return (x + y) % 3 == 0; })});
    PictureCall c;
    c.Halve = true;
    c.AdapterFormat = true;
    c.Mode = 2;
    Load(c);
    // Four rows are left of nine, reported as 4 - 1 = 3.
    EXPECT_EQ(c.Y, 3);
    // Screen row y shows picture row 2 * y + 1, that is rows 1, 3, 5 and 7. Plane mode on the same
    // adapter keeps the even rows instead.
    EXPECT_EQ(Mismatches(0, 0, 16, 4, [](int x, int y) { return (x + 2 * y + 1) % 3 == 0; }), 0);
    EXPECT_EQ(CountColour(0, 4, 15, 8, 1), 0);
}

// One run of a transition: Order goes into the call's Mode, while Invert and Clear settle which of
// ink, paper and ground end up visible.
struct OrderCase {
    int16_t Order;
    bool Invert, Clear;
};

// Every pixel-by-pixel order draws the same finished picture; only the sequence differs.
TEST_F(Pictures, EveryTransitionOrderDrawsTheWholePicture)
{
    // Inverted, the fill is the ink and the zero bits are plotted in the paper: cleared,
    // the picture looks the same; not cleared, its set bits let the ground show.
    const OrderCase cases[] = {{2, false, true}, {3, false, true}, {4, false, true}, {9, false, true},
                               {13, false, true}, {15, false, true}, {16, false, true}, {17, false, true},
                               {2, true, true}, {13, true, true}, {16, true, false}, {4, false, false}};
    for (const OrderCase& k : cases) {
        // Neither width is a multiple of eight, so the last byte of each row is only partly used.
        // One size is wider than tall and the other taller than wide, for orders that walk along
        // columns or diagonals.
        for (const auto& [w, h] : {std::pair{33, 17}, std::pair{12, 40}}) {
            Use(AdapterKind::Ega, {MakePicture(w, h, 1, Bits)});
            PictureCall c;
            c.X = 50;
            c.Y = 40;
            c.Clear = k.Clear;
            c.Invert = k.Invert;
            c.Ink = 14;
            c.Paper = 1;
            c.Mode = k.Order;
            Load(c);
            // Cleared pictures show 14 on 1 whether inverted or not. Not cleared, an inverted one
            // gives 0 on 1, since only its zero bits are plotted, and a plain one gives 14 on 0.
            const int on = !k.Clear && k.Invert ? 0 : 14, off = !k.Clear && !k.Invert ? 0 : 1;
            EXPECT_EQ(Mismatches(50, 40, w, h, [&](int x, int y) { return Bits(x, y) ? on : off; }), 0)
                << "order " << k.Order << " invert " << k.Invert << " clear " << k.Clear << " size " << w << "x" << h;
            TearDown();
        }
    }
}

TEST_F(Pictures, OrderOneExpandsRowsToWhiteAndBlack)
{
    Use(AdapterKind::Vga, {MakePicture(20, 6, 1, Bits)});
    // A coloured ground is laid first, so the zero bits must be written as 0 and not merely
    // skipped: skipped pixels would still show 4.
    SetFillStyle(SolidFill, 4);
    Bar(0, 0, 100, 100);
    PictureCall c;
    c.X = 10;
    c.Y = 10;
    c.Mode = 1;
    Load(c);
    EXPECT_EQ(Mismatches(10, 10, 20, 6, [](int x, int y) { return Bits(x, y) ? 15 : 0; }), 0);
}

TEST_F(Pictures, UnknownOrderOnlyClears)
{
    Use(AdapterKind::Vga, {MakePicture(20, 6, 1, Bits)});
    PictureCall c;
    c.X = 10;
    c.Y = 10;
    c.Mode = 7;
    c.Clear = true;
    c.Paper = 3;
    Load(c);
    // The cleared area is exactly the picture's own, 20 x 6 from (10, 10) to (29, 15), in the
    // paper colour, with no ink in it.
    EXPECT_EQ(CountColour(10, 10, 29, 15, 3), 20 * 6);
}

TEST_F(Pictures, MonochromeViewsOfAColourPicture)
{
    Use(AdapterKind::Hercules, {MakePicture(24, 8, 4, Pattern)});
    PictureCall c;
    c.Mode = 100;
    c.Ink = 1;
    Load(c);
    // On Hercules the plain mode 100 gives the same view as plane mode 112: bit 2 of the colour.
    EXPECT_EQ(Mismatches(0, 0, 24, 8, [](int x, int y) { return (Pattern(x, y) >> 2) & 1; }), 0);
    TearDown();

    Use(AdapterKind::Cga, {MakePicture(24, 8, 4, Pattern)});
    c = PictureCall{};
    c.Mode = 101;
    c.Ink = 1;
    Load(c);
    // Mode 101 takes bit 0 and, on the 200 lines of CGA, every second row, so eight rows shrink to
    // four and the rows below stay empty.
    EXPECT_EQ(Mismatches(0, 0, 24, 4, [](int x, int y) { return Pattern(x, 2 * y) & 1; }), 0);
    EXPECT_EQ(CountColour(0, 4, 23, 8, 1), 0);
}

TEST_F(Pictures, RowsAreSkippedWhileAKeyWaits)
{
    for (int16_t order : {int16_t(3), int16_t(2)}) {
        Use(AdapterKind::Vga, {MakePicture(16, 8, 1, [](int, int) { return 1; })});
        PushKey({'x', 0x2D});
        PictureCall c;
        c.Mode = order;
        Load(c);
        // Order 3 gives way to the reader's key; order 2 always finishes.
        EXPECT_EQ(CountColour(0, 0, 15, 7, 15), order == 3 ? 0 : 16 * 8) << order;
        // Takes the key out again, so that it is not still waiting when the next round begins.
        ClearKeyBuffer();
        TearDown();
    }
}

TEST_F(Pictures, BorderPattern29)
{
    // The border needs no picture, so only the screen is started, and not the picture store.
    StartScreen(AdapterKind::Vga);
    SetColor(4);
    PictureBorder(100, 100, 200, 150, 29);
    // Bit n of the pattern is the ring n + 2 pixels out, white when set and black when clear. 29
    // is 00011101 in binary: bits 4, 3, 2 and 0 give the white rings 6, 5, 4 and 2, bits 7, 6, 5
    // and 1 the black rings 9, 8, 7 and 3.
    const int white[] = {6, 5, 4, 2}, black[] = {9, 8, 7, 3};
    SetFillStyle(SolidFill, 1);
    for (int d : white)
        EXPECT_EQ(Pixel(150, 100 - d), 15) << d;
    for (int d : black)
        EXPECT_EQ(Pixel(150, 100 - d), 0) << d;
    // On the right side the rings lie one pixel nearer than at the top: ring 6 is at x2 + 5.
    EXPECT_EQ(Pixel(200 + 6 - 1, 125), 15);
    EXPECT_EQ(GetColor(), 4);
    StopScreen();
}

TEST_F(Pictures, BorderStopsWhenNoLowerBitIsSet)
{
    StartScreen(AdapterKind::Vga);
    // A ground of colour 4 tells rings that were never drawn from rings drawn in black.
    SetFillStyle(SolidFill, 4);
    Bar(0, 0, 300, 300);
    PictureBorder(100, 100, 200, 150, 0xC0);
    EXPECT_EQ(Pixel(150, 91), 15);
    EXPECT_EQ(Pixel(150, 92), 15);
    // 0xC0 has only bits 7 and 6, which are rings 9 and 8. Nothing is set below them, so the
    // drawing ends there, and rings 7 to 2 are left out instead of being drawn black.
    for (int d = 2; d <= 7; ++d)
        EXPECT_EQ(Pixel(150, 100 - d), 4) << d;
    StopScreen();
}

TEST_F(Pictures, BorderIsDrawnAroundThePicture)
{
    Use(AdapterKind::Vga, {MakePicture(20, 10, 4, Pattern)});
    PictureCall c;
    c.X = 100;
    c.Y = 100;
    c.Border = 29;
    Load(c);
    // The rings at the top are counted from 101, one row below the picture's Y. At the right they
    // are counted from 119, its last column.
    EXPECT_EQ(Pixel(110, 101 - 6), 15);
    EXPECT_EQ(Pixel(110, 101 - 9), 0);
    EXPECT_EQ(Pixel(100 + 19 + 6 - 1, 105), 15);
}

TEST_F(Pictures, CaptionIsReadIntoTheElementText)
{
    Use(AdapterKind::Vga, {MakePicture(9, 3, 4, Pattern, "Un pie"), MakePicture(9, 3, 1, Bits, "Otro pie")});
    // The element text starts out as something else, so the caption has to replace it and not be
    // added to it.
    ElementText = "20.cpz";
    PictureCall c;
    c.HasCaption = true;
    Load(c);
    EXPECT_EQ(ElementText, "Un pie");
    // The second round takes a one-bit picture further on in the store: its caption must be found
    // behind its own, differently sized image.
    c = PictureCall{};
    c.Number = 2;
    c.Mode = 2;
    c.HasCaption = true;
    Load(c);
    EXPECT_EQ(ElementText, "Otro pie");
}

TEST_F(Pictures, CaptionWithoutEndTakesAtMost80Characters)
{
    Bytes raw = MakePicture(8, 2, 1, Bits);
    raw.push_back(0);
    raw.push_back(0);
    // Caption letters are stored with their bits flipped: 'a' (0x61) goes in as 0x9E and comes out
    // as 'a' again. 120 letters with no end mark make the limit of 80 the only thing that stops
    // the reading.
    for (int i = 0; i < 120; ++i)
        raw.push_back(uint8_t(~uint8_t('a' + i % 26)));
    Use(AdapterKind::Vga, {raw});
    PictureCall c;
    c.Mode = 2;
    c.HasCaption = true;
    Load(c);
    EXPECT_EQ(ElementText.size(), 80u);
    EXPECT_EQ(ElementText.substr(0, 3), "abc");
}

TEST_F(Pictures, KeepModes)
{
    Use(AdapterKind::Vga, {MakePicture(10, 4, 4, [](int, int) { return 9; })});
    PictureCall c;
    c.Keep = KeepLoaded;
    Load(c);
    EXPECT_EQ(CountColour(0, 0, 9, 3, 9), 0);
    // An assertion that ends the test, because all the later steps rely on a picture being kept.
    ASSERT_EQ(PictureBuffer.size(), PictureBufferSize);
    c = PictureCall{};
    c.X = 20;
    c.Keep = DrawKept;
    c.Number = 5;   // not read: the kept picture is drawn
    Load(c);
    EXPECT_EQ(CountColour(20, 0, 29, 3, 9), 40);
    EXPECT_FALSE(PictureBuffer.empty());
    // X and Y are set again before each further call, because a load can overwrite both of them.
    c.X = 40;
    c.Y = 0;
    c.Keep = DrawKeptFree;
    Load(c);
    EXPECT_EQ(CountColour(40, 0, 49, 3, 9), 40);
    EXPECT_TRUE(PictureBuffer.empty());
    c.X = 60;
    c.Y = 0;
    c.Keep = DrawKept;
    Load(c);
    // The buffer was given up by the call before, so DrawKept has nothing to draw and does not
    // fall back on the file.
    EXPECT_EQ(CountColour(60, 0, 69, 3, 9), 0);
    c.X = c.Y = 0;
    c.Keep = 7;
    c.Number = 1;
    Load(c);
    // The 80 pixels are the two kept copies drawn at x 20 and x 40, 40 each. The unknown keep mode
    // 7 adds none, although picture 1 exists.
    EXPECT_EQ(CountColour(0, 0, 639, 349, 9), 80);
    EXPECT_TRUE(PictureBuffer.empty());
}

TEST_F(Pictures, RawModeFillsTheKeptBufferFromAWholeFile)
{
    Use(AdapterKind::Vga, {MakePicture(10, 4, 4, [](int, int) { return 9; })});
    WriteIssueFile("otra.cpz", PackOptimal(MakePicture(6, 2, 4, [](int, int) { return 12; })));
    PictureCall c;
    c.Keep = KeepLoaded;
    // This first load sets up the kept buffer with the picture in colour 9; the raw load below
    // then replaces what is in it.
    Load(c);
    int16_t x = 0, y = 0;
    LoadPicture("otra.cpz", x, y, false, false, false, false, false, 0, 0, 0, RawPicture, 0, 0, 0, 0, 0, false);
    c = PictureCall{};
    c.Keep = DrawKeptFree;
    Load(c);
    // 6 x 2 = 12 pixels of colour 12 show that the kept picture is now the one from the second
    // file.
    EXPECT_EQ(CountColour(0, 0, 639, 349, 12), 12);
}

TEST_F(Pictures, VariantsByScreen)
{
    struct Case {
        AdapterKind Adapter;
        int16_t Variant;
        // A 0 does not have to mean that nothing was drawn: the picture may also be there in
        // colour 3, as on VGA with variant 4, or in colour 0.
        int Drawn;   // pixels of colour 1 (one-bit picture, all set, ink 3 / paper 4 unless replaced)
    };
    const Case cases[] = {
        {AdapterKind::Cga, 1, 0},          // colour screens only
        {AdapterKind::Vga, 2, 0},          // monochrome screens only
        {AdapterKind::Hercules, 2, 80},    // drawn there: ink 3 shows as 1
        {AdapterKind::Cga, 3, 80},         // ink 1
        {AdapterKind::Cga, 4, 0},          // ink 0
        {AdapterKind::Vga, 4, 0},          // colour screens keep ink 3
    };
    for (const Case& k : cases) {
        Use(k.Adapter, {MakePicture(10, 8, 1, [](int, int) { return 1; })});
        PictureCall c;
        c.Mode = 2;
        c.Ink = 3;
        c.Paper = 4;
        c.Variant = k.Variant;
        Load(c);
        EXPECT_EQ(CountColour(0, 0, 9, 7, 1), k.Drawn) << int(k.Adapter) << " variant " << k.Variant;
        TearDown();
    }
}

TEST_F(Pictures, QuarterOutsideTheEnlargedViewIsNotDrawn)
{
    Use(AdapterKind::Vga, {MakePicture(10, 4, 4, [](int, int) { return 9; })});
    ZoomView = PageZoomable = true;
    ZoomColumn = 1;
    ZoomFirstLine = 1;
    PictureCall c;
    c.Quarter = 3;
    Load(c);
    EXPECT_EQ(CountColour(0, 0, 9, 3, 9), 0);
    c.Quarter = 1;
    c.X = c.Y = 0;
    Load(c);
    EXPECT_EQ(CountColour(0, 0, 9, 3, 9), 40);
}

TEST_F(Pictures, ArchiveStoreStartsAfterTheSectionChunks)
{
    const Bytes first = MakePicture(5, 3, 4, [](int, int) { return 1; }), second = MakePicture(37, 21, 4, Pattern);
    Use(AdapterKind::Vga, {first, second});
    // The same two packed pictures in the same order as in the file made by Use, so the sizes in
    // the directory's picture table still hold.
    Bytes store = PackOptimal(first);
    const Bytes packed = PackOptimal(second);
    store.insert(store.end(), packed.begin(), packed.end());
    // In archive mode 1 the section chunks come first: two of 150 bytes here.
    Bytes archive(300, 0xFF);
    archive.insert(archive.end(), store.begin(), store.end());
    WriteIssueFile("20.cpz", archive);
    CurrentIssue().Directory.ArchiveMode = 1;
    CurrentIssue().Directory.SectionCount = 0;
    // Chunk entries 1 and 2 count even with a section count of 0. Their sum, 150 + 150 = 300, is
    // where the pictures begin, and picture 2 lies one packed picture further on.
    CurrentIssue().Directory.ChunkTable[1] = CurrentIssue().Directory.ChunkTable[2] = 150;
    PictureCall c;
    c.X = 100;
    c.Y = 50;
    c.Number = 2;
    Load(c);
    EXPECT_EQ(Mismatches(100, 50, 37, 21, Pattern), 0);
    // A picture file (message 130 at characters 5..7 of its name) has no chunks before
    // its pictures, even in archive mode 1.
    std::vector<std::string> texts(130, "x");
    // Messages are numbered from 1 and the vector from 0, so message 41 is at index 40 and message
    // 130 at index 129.
    texts[40] = ".cpz";
    texts[129] = "img";
    UseMessages(texts);
    // This file holds the bare store. Skipping 300 bytes here as well would land in the wrong
    // place.
    WriteIssueFile("ab20img.cpz", store);
    ClearDevice();
    int16_t x = 200, y = 100;
    LoadPicture("ab20img.cpz", x, y, false, false, false, false, false, 0, 15, 0, 100, 0, 0, 0, 0, 2, false);
    EXPECT_EQ(Mismatches(200, 100, 37, 21, Pattern), 0);
}

TEST_F(Pictures, RefusedNamesAndMissingNumbersDrawNothing)
{
    Use(AdapterKind::Vga, {MakePicture(10, 4, 4, [](int, int) { return 9; })});
    WriteIssueFile("fuera.cpz", PackOptimal(MakePicture(10, 4, 4, [](int, int) { return 9; })));
    for (const char* name : {"../fuera.cpz", "..\\fuera.cpz", "dir/fuera.cpz", "c:fuera.cpz", ""}) {
        int16_t x = 5, y = 5;
        // Asks for clearing and for border 29, whose white rings would show up in the count of the
        // whole screen further down if a refused name got that far.
        LoadPicture(name, x, y, false, false, false, true, false, 29, 15, 0, 100, 0, 0, 0, 0, 0, false);
        // A refused call sets both coordinates to 0: they go in as 5, so they cannot simply have
        // been left alone.
        EXPECT_EQ(x, 0) << name;
        EXPECT_EQ(y, 0) << name;
    }
    PictureCall c;
    c.Number = 2;
    c.Clear = true;
    Load(c);
    EXPECT_EQ(c.X, 0);
    EXPECT_EQ(CountColour(0, 0, 639, 349, 0), 640 * 350);
    EXPECT_EQ(SharedFile, -1);
    // The same file under a plain name is a picture file of its own.
    int16_t x = 0, y = 0;
    LoadPicture("fuera.cpz", x, y, false, false, false, false, false, 0, 0, 0, 100, 0, 0, 0, 0, 0, false);
    // All 10 x 4 = 40 pixels appear, so the file itself can be drawn and the refusals above are
    // due to the names.
    EXPECT_EQ(CountColour(0, 0, 9, 3, 9), 40);
}

TEST_F(Pictures, HeaderLargerThanTheBufferIsNotDrawn)
{
    Bytes raw = MakePicture(8, 2, 4, Pattern);
    // The header words are little-endian and hold the size less one: 0x027F is 639 and 0x03E7 is
    // 999. At one bit a pixel that is 80 bytes x 1000 rows = 80000 bytes, while the data behind
    // the header is still that of an 8 x 2 picture.
    raw[0] = 0x7F;
    raw[1] = 0x02;   // 640 wide
    raw[2] = 0xE7;
    raw[3] = 0x03;   // 1000 rows: more than 65532 bytes even as a one-bit image
    Use(AdapterKind::Vga, {raw});
    // Takes in the plain colour mode and two of the pixel-by-pixel orders, since each has to turn
    // the size down before drawing.
    for (int16_t mode : {int16_t(100), int16_t(2), int16_t(13)}) {
        PictureCall c;
        c.Mode = mode;
        Load(c);
        EXPECT_EQ(CountColour(0, 0, 639, 349, 0), 640 * 350) << mode;
    }
}

TEST_F(Pictures, LoadingLeavesColourFillAndViewportAsFound)
{
    Use(AdapterKind::Vga, {MakePicture(12, 6, 1, Bits)});
    // Colour, pattern and fill colour are set to unusual values, so a loader that put back
    // defaults instead of the old settings would be noticed.
    SetColor(5);
    SetFillStyle(HatchFill, 6);
    PictureCall c;
    c.X = 600;
    c.Y = 300;
    c.Mode = 2;
    c.Clear = true;
    Load(c);
    FillSettingsType fill;
    GetFillSettings(&fill);
    ViewPortType view;
    GetViewSettings(&view);
    EXPECT_EQ(GetColor(), 5);
    EXPECT_EQ(fill.Pattern, HatchFill);
    EXPECT_EQ(fill.Color, 6);
    EXPECT_EQ(view.X2, 639);
    EXPECT_EQ(view.Y2, 349);
}

// The same fixture under a second suite name, for the tests that go through PlacePicture, which
// works out the position from the alignment letter and then adds border, caption or placeholder.
class PlacedPictures : public Pictures {};

TEST_F(PlacedPictures, PictureWithItsStoredCaption)
{
    Use(AdapterKind::Vga, {MakePicture(100, 60, 4, [](int, int) { return 2; }, "Pie de foto")});
    ElementText = "20.cpz";
    // The name passed is the very string that the caption is read into, so the file has to be
    // found before the text is replaced.
    PlacePicture(ElementText, 100, 0, 'c', false, true, false, "n", 1);
    // The picture is centred on (319, 174) by its size words 99 and 59: x = 319 - 49 = 270 and y =
    // 174 - 29 = 145.
    const int x = 319 - 99 / 2, y = 174 - 59 / 2;
    EXPECT_EQ(CountColour(x, y, x + 98, y + 58, 2), 99 * 59);
    EXPECT_EQ(ElementText, "Pie de foto");
    // The caption's white bar under the picture, with black text in it.
    const int top = y + 59;
    EXPECT_GT(CountColour(x, top + 1, x + 98, top + 8, 15), 100);
    EXPECT_GT(CountColour(x, top + 1, x + 98, top + 8, 0), 20);
    EXPECT_EQ(Pixel(x - 3, y - 5), 15);   // the ring border of pattern 29
}

TEST_F(PlacedPictures, CaptionSuppressedByNumber16And19)
{
    std::vector<Bytes> pictures;
    // Nineteen equal pictures, all with a caption, so that only the number can make the
    // difference.
    for (int i = 1; i <= 19; ++i)
        pictures.push_back(MakePicture(100, 60, 4, [](int, int) { return 2; }, "Pie"));
    Use(AdapterKind::Vga, pictures);
    // Below the rings of the border (9 rows under the picture) only a caption is white.
    const int cx = 319, below = 174 - 59 / 2 + 59 + 10;
    for (int16_t n : {int16_t(15), int16_t(16), int16_t(19)}) {
        ClearDevice();
        PlacePicture("20.cpz", 100, 0, 'c', false, true, false, "n", n);
        EXPECT_EQ(CountColour(cx - 8, below, cx + 8, below + 1, 15) > 0, n == 15) << n;
    }
}

TEST_F(PlacedPictures, PlaceholdersSayWhichPictureIsMissing)
{
    std::vector<int> secondLine[2];
    int k = 0;
    for (const char* name : {"", " "}) {
        Use(AdapterKind::Vga, {});
        SetFillStyle(SolidFill, 1);
        PlacePicture(name, 100, 0, 'd', false, true, false, "n", 3);
        // Alignment 'd' centres on x = 159 + 319 = 478, and the box reaches 60 pixels to each
        // side: it starts at (418, 114).
        const int x = 159 + 319 - 60, y = 174 - 60;
        EXPECT_GT(CountColour(x + 1, y + 1, x + 119, y + 119, 1), 8000);
        EXPECT_GT(CountColour(x + 1, 174 - 20, x + 119, 174 - 20 + 14, 11), 30);
        // Keeps the pixels of the second text line, rows 174 to 187, for each name. Comparing the
        // two sets at the end shows that the wording differs without having to read the letters.
        for (int py = 174; py < 174 + 14; ++py)
            for (int px = x + 1; px < x + 120; ++px)
                secondLine[k].push_back(Pixel(px, py));
        EXPECT_GT(CountColour(x + 1, 174, x + 119, 174 + 14, 11), 30);
        // No caption under a placeholder.
        EXPECT_EQ(CountColour(x, y + 121, x + 120, y + 140, 15), 0);
        TearDown();
        ++k;
    }
    EXPECT_NE(secondLine[0], secondLine[1]);   // "DISCO 2" and "COLORES"
}

TEST_F(PlacedPictures, LeftOutWhileAKeyWaitsOrOutsideTheEnlargedQuarter)
{
    Use(AdapterKind::Vga, {MakePicture(40, 20, 4, [](int, int) { return 2; })});
    PushKey({'x', 0x2D});
    PlacePicture("20.cpz", 100, 0, 'c', false, true, false, "-", 1);
    EXPECT_EQ(CountColour(0, 0, 639, 349, 2), 0);
    ClearKeyBuffer();
    struct Case {
        uint8_t Align;
        int16_t Column, FirstLine;
        bool Shown;
    };
    const Case cases[] = {{'d', 1, 1, false}, {'d', 2, 1, true}, {'i', 1, 1, true}, {'i', 2, 1, false},
                          {'i', 1, 11, false}, {'d', 2, 11, false}, {'c', 1, 1, true}, {'f', 2, 1, false},
                          {'c', 1, 11, false}, {'e', 1, 1, false}};
    for (const Case& k : cases) {
        ClearDevice();
        ZoomView = PageZoomable = true;
        ZoomColumn = k.Column;
        ZoomFirstLine = k.FirstLine;
        PlacePicture("20.cpz", 100, 0, k.Align, false, true, false, "-", 1);
        // Counts over the whole screen, because only whether the picture appears matters here, not
        // where the enlarged view puts it.
        EXPECT_EQ(CountColour(0, 0, 639, 349, 2) > 0, k.Shown) << k.Align << k.Column << k.FirstLine;
    }
    // Both flags are global, so they are put back and the enlarged view does not outlast this
    // test.
    ZoomView = PageZoomable = false;
}

TEST_F(PlacedPictures, HalvesAndRaisedPlace)
{
    Use(AdapterKind::Vga, {MakePicture(40, 20, 4, [](int, int) { return 2; })});
    struct Case {
        uint8_t Align;
        int X, Y;
    };
    // The size words 39 and 19 give halves of 19 and 9, so 'c' starts at (300, 165). 'f' is the
    // same place six rows higher, 'd' is centred 159 columns further right, and 'i' is centred on
    // column 159.
    const Case cases[] = {{'c', 319 - 19, 174 - 9}, {'f', 319 - 19, 174 - 9 - 6}, {'d', 159 + 319 - 19, 174 - 9},
                          {'i', 159 - 19, 174 - 9}};
    for (const Case& k : cases) {
        ClearDevice();
        PlacePicture("20.cpz", 100, 0, k.Align, false, true, false, "-", 1);
        // 40 x 20 = 800: the whole picture must lie inside the expected rectangle, so being off by
        // one pixel already fails.
        EXPECT_EQ(CountColour(k.X, k.Y, k.X + 39, k.Y + 19, 2), 800) << k.Align;
    }
}

} // namespace

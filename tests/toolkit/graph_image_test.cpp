// Images: the 4-plane and 1-plane layouts, cut and put back in every PutImage mode,
// clipped at the viewport; and the palette as the colours each index shows.
#include <gtest/gtest.h>

#include <vector>

#include "graph_testutil.h"

namespace {

// Checks image transfer, palette mapping and mode changes against values computed without the
// library. The image tests paint a known pattern, cut it into a byte buffer with GetImage, then
// either decode the bytes by hand or put them back and read the pixels. The palette tests load
// registers and look at Video.Colours, the RGB value shown for a pixel index. The mode tests
// choose the adapter through Host.Adapter before calling InitGraph themselves, then read the
// outcome with GraphResult.
struct LayoutCase {
    AdapterKind Adapter;
    int Planes;
};

const LayoutCase Layouts[] = {{AdapterKind::Vga, 4}, {AdapterKind::Ega, 4}, {AdapterKind::Cga, 1},
                              {AdapterKind::Hercules, 1}, {AdapterKind::Pc3270, 1}};

// The product term changes the step between neighbours from row to row, so swapped rows or planes
// show up. At (2,1) the sum is 6 + 5 + 2 = 13: colour 13 with sixteen colours, 1 with two.
int SourceColour(int x, int y, int max)
{
    return (x * 3 + y * 5 + x * y) % (max + 1);
}

// A model of PutImage for one pixel, with d already on the screen and s from the image. The
// default branch serves NotPut, which ignores d; the mask drops the high bits that ~ sets, so s =
// 5 with max 15 gives 10.
int Combine(int16_t mode, int d, int s, int max)
{
    switch (mode) {
    case CopyPut: return s;
    case XorPut: return d ^ s;
    case OrPut: return d | s;
    case AndPut: return d & s;
    default: return ~s & max;
    }
}

TEST(GraphImage, LayoutIsPlanesOfPackedBitsPerRow)
{
    for (const LayoutCase& c : Layouts) {
        StartGraphics(c.Adapter);
        const int max = GetMaxColor();
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 13; ++x)
                PutPixel(static_cast<int16_t>(20 + x), static_cast<int16_t>(30 + y),
                         static_cast<int16_t>(SourceColour(x, y, max)));
        const uint32_t size = ImageSize(20, 30, 32, 32);
        // Thirteen pixels need two bytes per plane and row, after a four-byte header: 4 + 4 * 2 *
        // 3 = 28 bytes with four planes, 10 with one.
        ASSERT_EQ(size, 4u + c.Planes * 2 * 3);
        // The extra bytes hold a marker, so that a write past the reported size can be noticed.
        std::vector<uint8_t> image(size + 8, 0xAA);
        GetImage(20, 30, 32, 32, image.data());
        // The header holds width - 1 and height - 1, low byte first, so 13 x 3 reads as 12 and 2.
        EXPECT_EQ(image[0] | image[1] << 8, 12);
        EXPECT_EQ(image[2] | image[3] << 8, 2);
        for (int y = 0; y < 3; ++y)
            for (int p = 0; p < c.Planes; ++p)
                for (int b = 0; b < 2; ++b) {
                    int expected = 0;
                    for (int bit = 0; bit < 8; ++bit) {
                        const int x = b * 8 + bit;
                        // Plane p carries bit p of the colour, with the leftmost pixel in the top
                        // bit. Colour 13 at (2,1) sets 0x20 in planes 0, 2 and 3. The three spare
                        // bits after pixel 12 must be zero.
                        if (x < 13 && (SourceColour(x, y, max) >> p & 1))
                            expected |= 0x80 >> bit;
                    }
                    // The planes of one row lie together before the next row starts. With four
                    // planes, row 1 of plane 0 begins at 4 + 4 * 2 = 12.
                    ASSERT_EQ(image[4 + (y * c.Planes + p) * 2 + b], expected) << "row " << y << " plane " << p;
                }
        EXPECT_EQ(image[size], 0xAA) << "nothing written past the image";
    }
    StopGraphics();
}

TEST(GraphImage, PutImageInEveryModeCombinesWithTheScreen)
{
    for (const LayoutCase& c : Layouts) {
        StartGraphics(c.Adapter);
        const int max = GetMaxColor();
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 11; ++x)
                PutPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(SourceColour(x, y, max)));
        std::vector<uint8_t> image(ImageSize(0, 0, 10, 3));
        GetImage(0, 0, 10, 3, image.data());
        for (int16_t mode : {CopyPut, XorPut, OrPut, AndPut, NotPut}) {
            // PutImage changes this background, so it is painted again for each mode; otherwise a
            // mode would combine with the result of the one before.
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 11; ++x)
                    PutPixel(static_cast<int16_t>(100 + x), static_cast<int16_t>(50 + y),
                             static_cast<int16_t>((x + 2 * y + 1) % (max + 1)));
            PutImage(100, 50, image.data(), mode);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 11; ++x)
                    ASSERT_EQ(GetPixel(static_cast<int16_t>(100 + x), static_cast<int16_t>(50 + y)),
                              Combine(mode, (x + 2 * y + 1) % (max + 1), SourceColour(x, y, max), max))
                        << "mode " << mode << " planes " << c.Planes << " at " << x << "," << y;
            // An image 11 pixels wide has five spare bits per row. Were they drawn, NotPut would
            // turn those zeros into lit pixels at column 111.
            EXPECT_EQ(GetPixel(111, 50), 0);
            EXPECT_EQ(GetPixel(100, 54), 0);
        }
    }
    StopGraphics();
}

TEST(GraphImage, PutImageClipsToTheViewportAndTheScreen)
{
    StartGraphics(AdapterKind::Vga);
    SetFillStyle(SolidFill, 9);
    Bar(0, 0, 7, 7);
    std::vector<uint8_t> image(ImageSize(0, 0, 7, 7));
    GetImage(0, 0, 7, 7, image.data());
    ClearDevice();
    SetViewPort(100, 100, 103, 102, true);
    // The image would cover screen columns 98..105, but the viewport leaves 100..103 and rows
    // 100..102. The first two rows and columns have to be skipped in the image too, not only on
    // the screen.
    PutImage(-2, -2, image.data(), CopyPut);
    EXPECT_EQ(DumpRegion(98, 98, 105, 104), "00000000 00000000 00999900 00999900 00999900 00000000 00000000");
    SetViewPort(0, 0, GetMaxX(), GetMaxY(), false);
    // With viewport clipping off the screen edge still cuts: four columns and three rows remain
    // here, and a 4 x 4 corner remains of the image put at (-4,-4).
    PutImage(636, 477, image.data(), CopyPut);
    PutImage(-4, -4, image.data(), CopyPut);
    EXPECT_EQ(DumpRegion(632, 476, 639, 479), "00000000 00009999 00009999 00009999");
    EXPECT_EQ(DumpRegion(0, 0, 4, 4), "99990 99990 99990 99990 00000");
    StopGraphics();
}

TEST(GraphImage, GetImageOffTheScreenReadsBackground)
{
    StartGraphics(AdapterKind::Ega);
    SetFillStyle(SolidFill, 15);
    Bar(0, 0, 3, 3);
    // The area is 8 x 8 with its origin off the screen, so image row 4 and bit 0x08 correspond to
    // screen position (0,0). One byte per plane and row is enough.
    std::vector<uint8_t> image(ImageSize(-4, -4, 3, 3));
    GetImage(-4, -4, 3, 3, image.data());
    // Rows 0..3 hold no pixels; rows 4..7 have the low nibble set in every plane.
    for (int y = 0; y < 8; ++y)
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(image[4 + y * 4 + p], y < 4 ? 0x00 : 0x0F) << y;
    StopGraphics();
}

// --- Palette ---------------------------------------------------------------------

struct EgaColourCase {
    int16_t Value;
    uint32_t Rgb;
};

// Bits 0..2 add 0xAA to blue, green and red, and bits 3..5 add 0x55 in the same order. The value
// 20 has bits 2 and 4: red 0xAA and green 0x55, which is 0xAA5500.
TEST(GraphPalette, EgaColourValuesMapByTheirBits)
{
    StartGraphics(AdapterKind::Ega);
    const EgaColourCase cases[] = {
        {0, 0x000000},  {1, 0x0000AA},  {2, 0x00AA00},  {4, 0xAA0000},  {7, 0xAAAAAA},
        {20, 0xAA5500}, {56, 0x555555}, {63, 0xFFFFFF}, {36, 0xFF0000}, {9, 0x0000FF},
        {18, 0x00FF00}, {48, 0x555500}, {62, 0xFFFF55},
    };
    for (const EgaColourCase& c : cases) {
        SetPalette(3, c.Value);
        EXPECT_EQ(Video.Colours[3], c.Rgb) << "value " << c.Value;
    }
    EXPECT_EQ(GraphResult(), GrOk);
    // Six bits end at 63, so 64 is refused. The colour checked below is still that of 62, the last
    // value of the loop, so neither this call nor the next one changed it.
    SetPalette(3, 64);
    EXPECT_EQ(GraphResult(), GrError);
    SetRGBPalette(3, 63, 0, 0);  // not an EGA operation
    EXPECT_EQ(Video.Colours[3], 0xFFFF55u);
    StopGraphics();
}

TEST(GraphPalette, DefaultPaletteOnSixteenColourModes)
{
    const uint32_t expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                   0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                   0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    for (AdapterKind adapter : {AdapterKind::Ega, AdapterKind::Vga}) {
        StartGraphics(adapter);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(Video.Colours[i], expected[i]) << i;
        PaletteType palette;
        GetPalette(&palette);
        // The registers hold colour values and not their own index: 6 holds 20, which gives brown
        // instead of dark yellow, and 8 holds 56, the dark grey.
        EXPECT_EQ(palette.Size, 16);
        EXPECT_EQ(palette.Colors[6], 20);
        EXPECT_EQ(palette.Colors[8], 56);
    }
    StopGraphics();
}

// On VGA a colour passes through two tables: the pixel selects a palette register, which names a
// DAC register holding the RGB value. SetRGBPalette writes the DAC and SetPalette the palette
// register. DAC 56 is therefore seen at index 8, and DAC 20 at index 6.
TEST(GraphPalette, VgaRegistersSelectDacRegisters)
{
    StartGraphics(AdapterKind::Vga, VgaMed);
    SetRGBPalette(7, 45, 45, 45);
    EXPECT_EQ(Video.Colours[7], 0xB6B6B6u);  // 45 * 255 / 63 = 182
    SetRGBPalette(56, 0, 0, 25);
    // Six-bit levels are scaled by 255 / 63 and cut off: 25 gives 101, or 0x65, and 36 gives
    // 145.7, stored as 145, or 0x91.
    EXPECT_EQ(Video.Colours[8], 0x000065u);
    // DAC 200 is not the one register 15 selects, so white stays.
    SetRGBPalette(200, 63, 0, 63);
    EXPECT_EQ(Video.Colours[15], 0xFFFFFFu);
    SetPalette(15, 56);  // now shows DAC 56
    EXPECT_EQ(Video.Colours[15], 0x000065u);
    SetRGBPalette(20, 0, 0, 36);
    EXPECT_EQ(Video.Colours[6], 0x000091u);
    // A mode set gives the defaults back.
    SetGraphMode(VgaMed);
    EXPECT_EQ(Video.Colours[7], 0xAAAAAAu);
    EXPECT_EQ(Video.Colours[8], 0x555555u);
    EXPECT_EQ(Video.Colours[15], 0xFFFFFFu);
    // The registers for 8..14 are left alone by -1, while 6 moves from DAC 20 to DAC 6 and 15 to
    // DAC 7.
    const PaletteType all = {16, {0, 1, 2, 3, 4, 5, 6, 7, -1, -1, -1, -1, -1, -1, -1, 7}};
    SetAllPalette(all);
    EXPECT_EQ(Video.Colours[6], 0xAAAA00u);  // DAC 6 by default holds EGA colour 6
    EXPECT_EQ(Video.Colours[8], 0x555555u);  // -1: unchanged
    EXPECT_EQ(Video.Colours[15], 0xAAAAAAu);
    StopGraphics();
}

TEST(GraphPalette, MonochromeModesAreBlackAndWhite)
{
    for (AdapterKind adapter : {AdapterKind::Cga, AdapterKind::Hercules, AdapterKind::Pc3270}) {
        StartGraphics(adapter);
        EXPECT_EQ(GetMaxColor(), 1);
        EXPECT_EQ(Video.Colours[0], 0u);
        EXPECT_EQ(Video.Colours[1], 0xFFFFFFu);
        // The RGB call has no effect in these modes, so lit pixels stay white.
        SetRGBPalette(1, 0, 0, 0);
        EXPECT_EQ(Video.Colours[1], 0xFFFFFFu);
    }
    StartGraphics(AdapterKind::Cga);
    // On CGA the drawing colour can be chosen from the sixteen standard ones; 14 is yellow. The
    // mode set below brings white back.
    SetPalette(1, 14);
    EXPECT_EQ(Video.Colours[1], 0xFFFF55u);
    SetGraphMode(CgaHi);
    EXPECT_EQ(Video.Colours[1], 0xFFFFFFu);
    StopGraphics();
}

// Only the colour shown for index 0 changes, so pixels already holding 0 take the new background
// without being redrawn.
TEST(GraphPalette, BackgroundColourLoadsRegisterZero)
{
    StartGraphics(AdapterKind::Ega);
    SetBkColor(1);
    EXPECT_EQ(GetBkColor(), 1);
    EXPECT_EQ(Video.Colours[0], 0x0000AAu);
    SetBkColor(0);
    EXPECT_EQ(Video.Colours[0], 0u);
    StopGraphics();
}

// --- Modes -----------------------------------------------------------------------

struct DetectCase {
    AdapterKind Adapter;
    int16_t Driver, Mode, MaxMode;
    int Width, Height;
};

TEST(GraphModes, DetectionReportsTheVirtualAdapter)
{
    const DetectCase cases[] = {
        {AdapterKind::Vga, VgaDriver, VgaHi, 2, 640, 480},
        {AdapterKind::Ega, EgaDriver, EgaHi, 1, 640, 350},
        {AdapterKind::Cga, CgaDriver, CgaHi, 4, 640, 200},
        {AdapterKind::Hercules, HercMonoDriver, HercMonoHi, 0, 720, 348},
        {AdapterKind::Pc3270, Pc3270Driver, Pc3270Hi, 0, 720, 350},
    };
    for (const DetectCase& c : cases) {
        ResetGraph();
        // The adapter has to be in place before InitGraph, which with Detect replaces both driver
        // and mode by what it finds.
        Host.Adapter = c.Adapter;
        int16_t driver = Detect, mode = 0;
        InitGraph(&driver, &mode, "");
        EXPECT_EQ(GraphResult(), GrOk);
        EXPECT_EQ(driver, c.Driver);
        EXPECT_EQ(mode, c.Mode);
        EXPECT_EQ(GetGraphMode(), c.Mode);
        EXPECT_EQ(GetMaxMode(), c.MaxMode);
        EXPECT_EQ(GetMaxX(), c.Width - 1);
        EXPECT_EQ(GetMaxY(), c.Height - 1);
        EXPECT_EQ(Video.Width, c.Width);
        EXPECT_EQ(Video.Height, c.Height);
        EXPECT_TRUE(Video.GraphicsMode);
        // RestoreCrtMode leaves graphics mode without ending the session, so SetGraphMode can
        // return to it. CloseGraph ends the session.
        RestoreCrtMode();
        EXPECT_FALSE(Video.GraphicsMode);
        SetGraphMode(c.Mode);
        EXPECT_TRUE(Video.GraphicsMode);
        CloseGraph();
        EXPECT_FALSE(Video.GraphicsMode);
    }
    StopGraphics();
}

TEST(GraphModes, BadArgumentsGiveNegativeResults)
{
    ResetGraph();
    Host.Adapter = AdapterKind::Ega;
    int16_t driver = VgaDriver, mode = VgaHi;
    InitGraph(&driver, &mode, "");
    EXPECT_EQ(GraphResult(), GrNotDetected);
    // A failed call stores its error code in the driver variable, so the variable is set again
    // before the next attempt.
    EXPECT_EQ(driver, GrNotDetected);
    driver = 42;
    InitGraph(&driver, &mode, "");
    EXPECT_EQ(GraphResult(), GrInvalidDriver);
    driver = EgaDriver;
    // EGA modes end at 1, so 2 is refused. No session exists after these failures, which is why
    // the SetGraphMode call that follows reports GrNoInitGraph even for a valid mode.
    mode = 2;
    InitGraph(&driver, &mode, "");
    EXPECT_EQ(GraphResult(), GrInvalidMode);
    SetGraphMode(EgaHi);
    EXPECT_EQ(GraphResult(), GrNoInitGraph);
    driver = EgaDriver;
    mode = EgaHi;
    InitGraph(&driver, &mode, "");
    EXPECT_EQ(GraphResult(), GrOk);
    EXPECT_EQ(GraphResult(), GrOk);
    SetGraphMode(VgaHi);
    EXPECT_EQ(GraphResult(), GrInvalidMode);
    // A refused mode leaves the running one in place, still 350 rows high.
    EXPECT_EQ(GetMaxY(), 349);
    // The right edge, 5, lies left of the left edge, 10.
    SetViewPort(10, 10, 5, 20, true);
    EXPECT_EQ(GraphResult(), GrError);
    SetLineStyle(SolidLine, 0, 2);
    EXPECT_EQ(GraphResult(), GrError);
    SetFillStyle(13, 1);
    EXPECT_EQ(GraphResult(), GrError);
    StopGraphics();
}

// The state is first moved away from its defaults, so that a setting the mode change missed would
// keep its odd value and fail below.
TEST(GraphModes, ModeSetResetsTheDrawingState)
{
    StartGraphics(AdapterKind::Vga);
    SetColor(3);
    SetFillStyle(HatchFill, 2);
    SetLineStyle(DashedLine, 0, ThickWidth);
    SetWriteMode(XorPut);
    SetViewPort(5, 5, 50, 50, false);
    SetTextJustify(CenterText, CenterText);
    // The viewport starts at (5,5), so this lights screen pixel (6,6). The last check reads that
    // position, by then with the full-screen viewport, to see that the screen was cleared.
    PutPixel(1, 1, 4);
    Video.BorderColour = 9;
    SetGraphMode(VgaMed);
    EXPECT_EQ(Video.BorderColour, 0);
    EXPECT_EQ(GetColor(), 15);
    FillSettingsType fill;
    GetFillSettings(&fill);
    EXPECT_EQ(fill.Pattern, SolidFill);
    EXPECT_EQ(fill.Color, 15);
    LineSettingsType line;
    GetLineSettings(&line);
    EXPECT_EQ(line.LineStyle, SolidLine);
    EXPECT_EQ(line.Thickness, NormWidth);
    ViewPortType view;
    GetViewSettings(&view);
    EXPECT_EQ(view.X2, 639);
    EXPECT_EQ(view.Y2, 349);
    EXPECT_TRUE(view.Clip);
    TextSettingsType text;
    GetTextSettings(&text);
    EXPECT_EQ(text.Horiz, LeftText);
    EXPECT_EQ(text.Vert, TopText);
    EXPECT_EQ(GetPixel(6, 6), 0);
    StopGraphics();
}

}  // namespace

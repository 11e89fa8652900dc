// The graphics library: the BGI-style operations every drawing part uses, on the
// framebuffer of the virtual PC (platform/video.h). Coordinates are relative to the
// current viewport; colours are palette indexes.
#pragma once

#include <cstdint>
#include <string_view>

// Drivers as the BGI numbers them.
enum : int16_t {
    Detect = 0, CgaDriver = 1, McgaDriver = 2, EgaDriver = 3, Ega64Driver = 4, EgaMonoDriver = 5,
    Ibm8514Driver = 6, HercMonoDriver = 7, Att400Driver = 8, VgaDriver = 9, Pc3270Driver = 10,
};
// Modes: CGA 4 = 640 x 200 two colours; EGA 1 = 640 x 350; VGA 0 = 640 x 200,
// 1 = 640 x 350, 2 = 640 x 480; Hercules 0 = 720 x 348; PC 3270 0 = 720 x 350.
enum : int16_t {
    CgaHi = 4, EgaLo = 0, EgaHi = 1, VgaLo = 0, VgaMed = 1, VgaHi = 2, HercMonoHi = 0, Pc3270Hi = 0,
};

enum FillPattern : int16_t {
    EmptyFill, SolidFill, LineFill, LtSlashFill, SlashFill, BkSlashFill, LtBkSlashFill,
    HatchFill, XHatchFill, InterleaveFill, WideDotFill, CloseDotFill, UserFill,
};
enum LineStyle : int16_t { SolidLine, DottedLine, CenterLine, DashedLine, UserBitLine };
enum : int16_t { NormWidth = 1, ThickWidth = 3 };
enum WriteMode : int16_t { CopyPut, XorPut, OrPut, AndPut, NotPut };
enum : int16_t { DefaultFont = 0, TriplexFont = 1, SmallFont = 2 };
enum : int16_t { HorizDir = 0, VertDir = 1 };
enum : int16_t { LeftText = 0, CenterText = 1, RightText = 2, BottomText = 0, TopText = 2 };

// GraphResult codes.
enum : int16_t {
    GrOk = 0, GrNoInitGraph = -1, GrNotDetected = -2, GrInvalidDriver = -4, GrFontNotFound = -8,
    GrInvalidMode = -10, GrError = -11, GrInvalidFont = -13, GrInvalidFontNum = -14,
};

struct PointType { int16_t X, Y; };
struct FillSettingsType { int16_t Pattern, Color; };
struct LineSettingsType { int16_t LineStyle; uint16_t Pattern; int16_t Thickness; };
struct ViewPortType { int16_t X1, Y1, X2, Y2; bool Clip; };
struct TextSettingsType { int16_t Font, Direction, CharSize, Horiz, Vert; };
struct PaletteType { uint8_t Size; int8_t Colors[16]; };

// Set-up. InitGraph with driver Detect reports the adapter of the virtual PC.
void DetectGraph(int16_t* driver, int16_t* mode);
void InitGraph(int16_t* driver, int16_t* mode, std::string_view driverPath);
int16_t GraphResult();
void SetGraphMode(int16_t mode);     // clears the screen and resets state and palette
int16_t GetGraphMode();
void RestoreCrtMode();               // back to the text mode in force before InitGraph
void CloseGraph();
int16_t GetMaxX();
int16_t GetMaxY();
int16_t GetMaxColor();
int16_t GetMaxMode();
void GetAspectRatio(uint16_t* xAsp, uint16_t* yAsp);
// The adapter profile of the mode in force (toolkit/profiles.h).
const struct AdapterProfile& GraphProfile();
void ClearDevice();
void ClearViewPort();

// State.
void SetColor(int16_t colour);
int16_t GetColor();
void SetBkColor(int16_t colour);
int16_t GetBkColor();
void SetFillStyle(int16_t pattern, int16_t colour);
void SetFillPattern(const uint8_t pattern[8], int16_t colour);
void GetFillSettings(FillSettingsType* settings);
void SetLineStyle(int16_t style, uint16_t pattern, int16_t thickness);
void GetLineSettings(LineSettingsType* settings);
void SetWriteMode(int16_t mode);     // CopyPut or XorPut; lines and rectangles only
void SetViewPort(int16_t x1, int16_t y1, int16_t x2, int16_t y2, bool clip);
void GetViewSettings(ViewPortType* viewport);
void MoveTo(int16_t x, int16_t y);
void MoveRel(int16_t dx, int16_t dy);
int16_t GetX();
int16_t GetY();

// Palette. SetPalette takes an EGA colour value (0..63) on 16-colour modes; on VGA a
// palette register selects one of the 256 DAC registers that SetRGBPalette loads.
void SetPalette(int16_t index, int16_t colour);
void SetAllPalette(const PaletteType& palette);
void GetPalette(PaletteType* palette);
void GetDefaultPalette(PaletteType* palette);
void SetRGBPalette(int16_t reg, int16_t red, int16_t green, int16_t blue);

// Drawing.
void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void LineTo(int16_t x, int16_t y);
void LineRel(int16_t dx, int16_t dy);
void Rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void Bar(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void DrawPoly(int16_t count, const PointType* points);
void FillPoly(int16_t count, const PointType* points);
void Circle(int16_t x, int16_t y, uint16_t radius);
void Ellipse(int16_t x, int16_t y, int16_t startAngle, int16_t endAngle, uint16_t xRadius, uint16_t yRadius);
void FillEllipse(int16_t x, int16_t y, uint16_t xRadius, uint16_t yRadius);
void PutPixel(int16_t x, int16_t y, int16_t colour);
uint16_t GetPixel(int16_t x, int16_t y);

// Images: two 16-bit words width - 1 and height - 1, then the rows; each row holds its
// planes (4 on 16-colour modes, 1 on two-colour modes) of packed bits, bit 7 leftmost.
uint32_t ImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, void* image);
void PutImage(int16_t x, int16_t y, const void* image, int16_t mode);

// Stroked and default-font text.
// Registers the two stroked fonts held in the program; false when the data are not a
// valid stroked font.
bool RegisterStrokedFonts();
// Registers one stroked font (TriplexFont or SmallFont) from data in the stroked-font
// file layout; the data must stay in place. False (and the font unregistered) when invalid.
bool RegisterStrokedFontData(int16_t font, const uint8_t* data, uint32_t size);
void SetTextStyle(int16_t font, int16_t direction, int16_t charSize);
void SetUserCharSize(int16_t multX, int16_t divX, int16_t multY, int16_t divY);
void SetTextJustify(int16_t horiz, int16_t vert);
void GetTextSettings(TextSettingsType* settings);
void OutText(std::string_view text);
void OutTextXY(int16_t x, int16_t y, std::string_view text);
// The text as OutTextXY draws it at (x + dx, y + dy) for every dx in dx1..dx2 and dy in
// dy1..dy2, one after another (an outlined or bold title), its strokes laid only once.
void OutTextXYSpread(int16_t x, int16_t y, std::string_view text, int16_t dx1, int16_t dx2, int16_t dy1, int16_t dy2);
int16_t TextWidth(std::string_view text);
// How far drawing the text moves the pen (each stroked character's step is cut to whole
// pixels, so this can fall short of TextWidth).
int16_t TextAdvance(std::string_view text);
int16_t TextHeight(std::string_view text);

// The stroked fonts in the BGI stroked-font file layout (generated font data).
extern const uint8_t TriplexFontFile[];
extern const uint32_t TriplexFontFileSize;
extern const uint8_t SmallFontFile[];
extern const uint32_t SmallFontFileSize;

// The default 8 x 8 font of the library: 256 glyphs, 8 rows each, bit 7 leftmost.
extern const uint8_t DefaultFont8x8[256 * 8];

// Tests: back to the state after start (no graphics mode, nothing registered).
void ResetGraph();

// Pictures: finding a picture in the issue archive or a picture file, unpacking it into
// the picture buffer, adapting it to the adapter, framing it, drawing it at once or pixel
// by pixel in a transition order, and the page element that places a captioned picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t PictureBufferSize = 65532;
constexpr int PictureCaptionMax = 80;

// The unpacked picture: words width - 1 and height - 1, the pixel rows (four planes per
// row for a colour image, one for a one-bit image), two unused bytes and an optional
// caption stored complemented and ended by a byte 13. Empty when no picture is held.
extern std::vector<uint8_t> PictureBuffer;
extern uint32_t PictureLength;       // bytes unpacked into it

// PictureMode values with a name of their own.
enum : int16_t {
    SizeOnly = 0, ColourPicture = 100, HalfColourPicture = 101, HalfColourOnlyColour = 102,
    PlanePicture = 110, RawPicture = 1000,
};
// KeepMode: 0 load, draw, free; 1 load, draw, keep; 2 load and keep; 3 draw the kept
// picture and free it; 4 draw the kept picture and keep it.
enum : int16_t { KeepNone, KeepDrawn, KeepLoaded, DrawKeptFree, DrawKept };

// A picture name from a page or the catalogue: no path separators, no "..".
bool SafePictureName(const std::string& name);

// width, height: in, the top-left corner unless centre; out, w0 and h0 (h0 halved for
// modes 101 and 102). number <= 0: the whole file is one picture.
void LoadPicture(const std::string& name, int16_t& width, int16_t& height, bool centre, bool halve,
                 bool adapterFormat, bool clear, bool invert, int16_t border, int16_t ink, int16_t paper,
                 int16_t mode, int16_t keep, int16_t putMode, int16_t variant, int16_t quarter,
                 int16_t number, bool hasCaption);
// The captioned picture of page code 146; colours: low word ink, high word paper. The
// name is a copy: code 146 passes ElementText, which the stored caption replaces.
// align "c" centre, "f" centre raised, "d" right half, "i" left half, "e" centre, never
// in the enlarged view.
void PlacePicture(std::string name, int16_t mode, uint32_t colours, uint8_t align, bool adapterFormat,
                  bool halve, bool clear, const std::string& caption, int16_t number);
// The held picture as a one-bit image at (x, y) in transition order `order`.
void DrawBitmapPicture(int16_t x, int16_t y, bool clear, bool invert, int16_t ink, int16_t paper, int16_t order);
// Rings at distances 9 down to 2 around the rectangle, white for a 1 bit of the pattern
// (bit 7 the outermost), black for a 0, while lower bits remain set.
void PictureBorder(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t pattern);

// Buffer operations, exposed for the title animation and the tests.
void PictureCaption(int planes);
void HalveRows(int planes);
void SelectPlane(int plane);
void FreePicture();

// Tests: no picture held.
void ResetPictures();

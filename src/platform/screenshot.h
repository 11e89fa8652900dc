// The screen as a picture: the framebuffer seen through the current colours, or the text
// screen, and the PNG file of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The text screen's picture: 80 x 25 cells of 8 x 16 pixels.
constexpr int TextPictureWidth = 640, TextPictureHeight = 400;

// The picture the screen shows now, 0x00RRGGBB row by row into out (room for the largest
// mode); gives its size.
void BuildScreenPicture(uint32_t* out, int& width, int& height);
// Writes that picture as an RGB PNG file; false when the file cannot be written.
bool SaveScreenshot(const std::string& path);

// A picture of w x h as a window shows it: 4:3, w wide and w * 3 / 4 high, scaled sharply
// (each pixel enlarged to a block by the smallest whole factor that reaches that size, then
// averaged down to it), so that a 640 x 350 or 640 x 200 screen keeps the proportions of
// its monitor and a 640 x 480 one stays as it is.
void ScaleToWindowAspect(const uint32_t* in, int w, int h, std::vector<uint32_t>& out, int& outWidth,
                         int& outHeight);
// Writes the screen's picture at the window's aspect; false when the file cannot be written.
bool SaveWindowScreenshot(const std::string& path);

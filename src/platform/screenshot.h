// The screen as a picture: the framebuffer seen through the current colours, or the text
// screen, and the PNG file of it.
#pragma once

#include <cstdint>
#include <string>

// The text screen's picture: 80 x 25 cells of 8 x 16 pixels.
constexpr int TextPictureWidth = 640, TextPictureHeight = 400;

// The picture the screen shows now, 0x00RRGGBB row by row into out (room for the largest
// mode); gives its size.
void BuildScreenPicture(uint32_t* out, int& width, int& height);
// Writes that picture as an RGB PNG file; false when the file cannot be written.
bool SaveScreenshot(const std::string& path);

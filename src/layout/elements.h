// The page elements of code 145 (picture sets, framed, full, centred and grey pictures,
// the contents panel, the title box), the masthead of page 1, the grey palette, and the
// title screen's cover picture and animation.
#pragma once

#include <cstdint>
#include <vector>

// The title animation's frame: one 64 x 54 cell of the strip in the image layout.
constexpr int FrameBufferSize = 2000;
extern std::vector<uint8_t> FrameBuffer;   // empty when not reserved

// One picture step of an element or figure: LoadPicture from the archive at ElementX,
// ElementY with these values in this order.
struct PictureStep {
    int16_t Centre, Halve, AdapterFormat, Clear, Invert, Border, Ink, Paper, Mode, Keep, PutMode, Variant,
        Quarter, Number, HasCaption;
};
void ElementPicture(const PictureStep& v);

// Letter and number of a code 145; letters without an element draw nothing ("m" and
// "e", the labelled diagram and the index panel, are the charts').
void PageElement(uint8_t letter, int16_t n);
void PictureSet(int16_t type, int16_t p, int16_t mode);
void FramedPicture(int16_t n);
void ContentsPanel(int16_t a);
void TitleBox(int16_t a);
void FullPicture(int16_t n);
// secondForm: the "q" variant, drawn at the computed place without moving ElementY on.
void CentredPicture(int16_t p, bool secondForm);
void GreyPicture(int16_t n);
void CoverTitle(int16_t x, int16_t y);
void GreyPalette();

// The title screen: the cover (and, on colour screens, the strip held for the animation).
void TitlePicture();
// Plays the strip's 28 frames at (x, y) until a key is waiting.
void TitleAnimation(int16_t x, int16_t y, int16_t delay);
void CutFrame(int16_t x, int16_t y, int16_t c, int16_t d, int16_t width, int16_t height);
// The strip and the frame buffer given back after the animation.
void FreeTitleAnimation();

// Tests: no frame buffer.
void ResetElements();

/*
 * Gathers glyphs into one pending word until a blank, a jump of the pen or a change of state ends
 * it, then appends the word to the caller's TextCapture. CaptureGlyph grows Pending and
 * CaptureWordEnd adds the UTF-8 form and stores it. The capture is held by pointer, so it has to
 * stay alive until StopTextCapture has stored the last word.
 */
#include "toolkit/drawntext.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/keyboard.h"

namespace {

TextCapture* Capture = nullptr;
DrawnWord Pending;
bool HasPending = false;
bool JoinNext = false;
bool Held = false;
// The last fitted text and the words it gave, while nothing has been captured after them.
std::string FittedText;
// SIZE_MAX matches no real word count, so it stands for no fitted text to replace.
size_t FittedFrom = 0, FittedEnd = SIZE_MAX;

bool Overlap(int a, int aw, int b, int bw)
{
    // The ranges are half open: 0..8 and 8..16 touch but do not overlap.
    return a < b + bw && b < a + aw;
}

}  // namespace

void StartTextCapture(TextCapture& into)
{
    Capture = &into;
    Capture->Words.reserve(400);   // a full page of two columns
    HasPending = false;
    JoinNext = false;
    Held = false;
    FittedEnd = SIZE_MAX;
}

void StopTextCapture()
{
    if (Capture != nullptr)
        CaptureWordEnd();
    Capture = nullptr;
}

bool CapturingText()
{
    return Capture != nullptr;
}

void CaptureGlyph(uint8_t ch, int16_t x, int16_t y, int16_t width, int16_t height)
{
    if (Capture == nullptr || Held)
        return;
    if (ch == 219 || ch == 255) {   // the fixed-width blanks: no font draws them
        CaptureWordEnd();
        return;
    }
    if (HasPending) {
        // A glyph away from the word's right edge, or on another line, starts a new word.
        const int right = Pending.X + Pending.Width;
        // A gap of one pixel still joins: after a right edge of 50, a glyph at 51 continues the
        // word and one at 52 starts another.
        if (x > right + 1 || x + width < Pending.X || !Overlap(y, height, Pending.Y, Pending.Height))
            CaptureWordEnd();
    }
    if (!HasPending) {
        Pending = DrawnWord();
        Pending.X = x;
        Pending.Y = y;
        Pending.Width = width;
        Pending.Height = height;
        Pending.Column = Capture->Column;
        Pending.JoinsPrevious = JoinNext;
        JoinNext = false;
        HasPending = true;
    } else {
        const int16_t left = std::min(Pending.X, x), top = std::min(Pending.Y, y);
        const int16_t right = std::max<int16_t>(int16_t(Pending.X + Pending.Width), int16_t(x + width));
        const int16_t bottom = std::max<int16_t>(int16_t(Pending.Y + Pending.Height), int16_t(y + height));
        Pending.X = left;
        Pending.Y = top;
        Pending.Width = int16_t(right - left);
        Pending.Height = int16_t(bottom - top);
    }
    Pending.Text.push_back(char(ch));
}

void CaptureWordEnd()
{
    if (Capture == nullptr || !HasPending)
        return;
    HasPending = false;
    for (char c : Pending.Text)
        AppendUtf8(Pending.Utf8, Cp437ToUnicode(uint8_t(c)));
    // Pending is moved from here; the next glyph assigns a fresh DrawnWord before using it.
    Capture->Words.push_back(std::move(Pending));
}

void CaptureLink(const DrawnLink& link)
{
    if (Capture != nullptr)
        Capture->Links.push_back(link);
}

void CaptureJoinNext()
{
    if (Capture == nullptr)
        return;
    CaptureWordEnd();
    JoinNext = true;
}

void CoverCapturedText(int16_t x1, int16_t y1, int16_t x2, int16_t y2)
{
    if (Capture == nullptr)
        return;
    CaptureWordEnd();
    const auto inside = [&](int left, int top, int right, int bottom) {
        // A word's right and bottom edges lie one past its last pixel, hence the + 1: X = 10 with
        // width 8 ends at 18 and is covered by a box reaching 17.
        return left >= x1 && top >= y1 && right <= x2 + 1 && bottom <= y2 + 1;
    };
    std::erase_if(Capture->Words, [&](const DrawnWord& w) { return inside(w.X, w.Y, w.X + w.Width, w.Y + w.Height); });
    std::erase_if(Capture->Links, [&](const DrawnLink& l) { return inside(l.Left, l.Top, l.Right, l.Bottom); });
    // Erasing shifts the word indexes, so FittedFrom can no longer be relied on.
    FittedEnd = SIZE_MAX;
}

void HoldTextCapture(bool held)
{
    // The word drawn before the switch is stored first, so it keeps its place.
    CaptureWordEnd();
    Held = held;
}

void SetCaptureColumn(int16_t column)
{
    if (Capture == nullptr)
        return;
    CaptureWordEnd();
    Capture->Column = column;
}

void StartFittedText(std::string_view text)
{
    if (Capture == nullptr)
        return;
    CaptureWordEnd();
    std::vector<DrawnWord>& words = Capture->Words;
    // With FittedFrom 5 and both FittedEnd and the count at 7, words 5 and 6 are dropped and the
    // new drawing starts at 5 again.
    if (text == FittedText && words.size() == FittedEnd)
        words.erase(words.begin() + std::ptrdiff_t(FittedFrom), words.end());
    FittedText = std::string(text);
    FittedFrom = words.size();
}

void EndFittedText()
{
    if (Capture == nullptr)
        return;
    CaptureWordEnd();
    FittedEnd = Capture->Words.size();
}

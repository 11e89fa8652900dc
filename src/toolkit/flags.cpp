/*
 * Paints one small pictogram from stripes, bands and pixels, chosen by the selector. FlagPictogram
 * hides the pointer and saves the fill, line and colour settings, and the cases meet again at the
 * end, where these are restored. A new case therefore has to leave by break, not by return.
 */
#include "toolkit/flags.h"

#include <cmath>

#include "toolkit/graph.h"
#include "toolkit/input.h"
#include "toolkit/screen.h"

namespace {

void Stripe(int16_t x1, int16_t x2, int16_t y, int16_t colour)
{
    SetColor(colour);
    Line(x1, y, x2, y);
}

void Band(int16_t x, int16_t y1, int16_t width, int16_t y2, int16_t colour)
{
    SetFillStyle(SolidFill, colour);
    // Both edges are drawn, so a width of 20 fills 21 columns.
    Bar(x, y1, x + width, y2);
}

// Three horizontal bands of three rows each.
void Tricolour(int16_t x, int16_t y, int16_t width, int16_t top, int16_t middle, int16_t bottom)
{
    Band(x, y, width, y + 2, top);
    Band(x, y + 3, width, y + 5, middle);
    Band(x, y + 6, width, y + 8, bottom);
}

void Globe(int16_t x, int16_t y, int16_t width)
{
    const int16_t xm = x + width / 2;
    uint16_t xa = 1, ya = 1;
    GetAspectRatio(&xa, &ya);
    // Scales the vertical radius by the pixel aspect so the globe looks round: 10000 / 10000 gives
    // 6, 7750 / 10000 gives 4.65, rounded to 5.
    const int16_t q = static_cast<int16_t>(std::lround(6.0 * xa / ya));
    SetFillStyle(SolidFill, 9);
    SetColor(9);
    // Centring at y + q keeps the top edge at y for any q.
    FillEllipse(xm, y + q, 7, q);
    SetColor(10);
    Line(xm - 2, y + 1, xm + 3, y + 1);
    Line(xm - 1, y + 2, xm + 2, y + 2);
    Line(xm - 1, y + 3, xm, y + 3);
    PutPixel(xm - 1, y + 4, 10);
    Line(xm - 1, y + 5, xm, y + 5);
    Line(xm - 2, y + 6, xm + 1, y + 6);
    Line(xm - 1, y + 7, xm + 2, y + 7);
    Line(xm, y + 8, xm + 1, y + 8);
    PutPixel(xm, y + 9, 10);
    Line(xm + 7, y + 4, xm + 7, y + 5);
}

}  // namespace

void FlagPictogram(uint8_t selector, int16_t x, int16_t y, int16_t width)
{
    const bool pointerShown = HideForDrawing();
    FillSettingsType oldFill;
    GetFillSettings(&oldFill);
    LineSettingsType oldLine;
    GetLineSettings(&oldLine);
    const int16_t oldColour = GetColor();
    const int16_t right = x + width;

    switch (selector) {
    case '1':
        Tricolour(x, y, width, 11, 15, 11);
        break;
    case 'B':
        Tricolour(x, y, width, 15, 2, 4);
        break;
    case 165:
        Tricolour(x, y, width, 4, 14, 4);
        break;
    case 'A':
        // Colour 5 is redefined by whichever means the screen has, and stays so after the call,
        // which affects anything else drawn in it.
        if (HasDacPalette())
            SetRGBPalette(5, 32, 32, 0);
        else if (!IsTwoColour())
            SetPalette(5, 20);
        Tricolour(x, y, width, 5, 4, 14);
        break;
    case '3':
        for (int16_t i = 0; i <= 9; ++i) {
            Stripe(x, right, y + i, (i == 2 || i == 3 || i == 6 || i == 7) ? 15 : 9);
            // The right end moves out by 0, 2, 4, 6, 8 in rows 0 to 4 and back by 8, 6, 4, 2, 0 in
            // rows 5 to 9.
            Stripe(x, i <= 4 ? x + 2 * i : x - 2 * i + 18, y + i, 4);
            if (i == 4 || i == 5)
                Stripe(x + 3, x + 5, y + i, 15);
        }
        break;
    case '2':
        for (int16_t i = 0; i <= 8; ++i) {
            Stripe(x, right, y + i, i % 2 == 0 ? 4 : 15);
            // Drawn after the stripe of the same row, so it covers the left end of the first five.
            if (i <= 4)
                Stripe(x, x + 7, y + i, 1);
        }
        for (int16_t j = 0; j <= 2; ++j) {
            PutPixel(x + 2 * j + 1, y + 1, 15);
            PutPixel(x + 2 * j + 1, y + 3, 15);
        }
        break;
    case '5': {
        Band(x, y - 1, width, y + 9, 1);
        const int16_t mid = x + width / 2;
        // All wide lines in 15 come first and the thin ones in 4 go over them, leaving a border on
        // both sides. Finishing one line at a time would let a later wide line cut through an
        // earlier thin one.
        for (int16_t pass = 0; pass < 2; ++pass) {
            SetLineStyle(SolidLine, 0, pass == 0 ? ThickWidth : NormWidth);
            SetColor(pass == 0 ? 15 : 4);
            Line(x, y, right, y + 8);
            Line(x, y + 8, right, y);
            Line(mid, y - 1, mid, y + 9);
            Line(x, y + 4, right, y + 4);
        }
        break;
    }
    case '4': {
        // For x = 0 and width 20 these are 6 and 14. Column 14 is drawn twice and the last stripe
        // wins, so each part shows 7 columns.
        const int16_t third = x + width / 3, twoThirds = x + 2 * width / 3 + 1;
        for (int16_t i = 0; i <= 8; ++i) {
            Stripe(x, third, y + i, 2);
            Stripe(third + 1, twoThirds, y + i, 15);
            Stripe(twoThirds, right, y + i, 4);
        }
        const int16_t h = x + width / 2;
        Stripe(h - 1, h + 1, y + 3, 4);
        Stripe(h - 2, h + 2, y + 4, 4);
        Stripe(h - 1, h + 1, y + 5, 4);
        break;
    }
    case 'i':
        Globe(x, y, width);
        break;
    default:
        break;
    }
    SetLineStyle(oldLine.LineStyle, oldLine.Pattern, oldLine.Thickness);
    SetFillStyle(oldFill.Pattern, oldFill.Color);
    SetColor(oldColour);
    ShowAfterDrawing(pointerShown);
}

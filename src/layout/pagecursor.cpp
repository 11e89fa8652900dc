/*
 * Holds the shared page cursor and turns the text of a code's field into a number. FieldValue
 * accepts plain decimals and short symbols for screen edges, colours and text lines, which it
 * resolves against the current screen, colour scheme and column. ReadField gathers such text from
 * the stream at Page.Pos and passes it on.
 */
#include "layout/pagecursor.h"

#include <cmath>

#include "base/state.h"
#include "platform/dos.h"
#include "store/pagetokens.h"
#include "store/sections.h"
#include "toolkit/screen.h"

PageCursor Page;

uint8_t PageByte(uint16_t pos)
{
    return pos < SectionBufferSize ? SectionByte(pos) : 0;
}

int16_t ColumnLeft(int16_t width, int16_t n, int16_t k)
{
    // Gaps between columns are 1.2 times the outer margin. For 640 pixels and two columns of 256,
    // the margin is 128 / 3.2 = 40 and the columns start at 40 and 344.
    double margin = (ScreenMetrics.MaxX + 1 - double(n) * width) / (2 + 1.2 * (n - 1));
    return int16_t(std::lround(margin) + (k - 1) * std::lround(width + 1.2 * margin));
}

int16_t FieldValue(const std::string& text)
{
    const ScreenMetricsType& s = ScreenMetrics;
    const ColourSchemeType& c = ColourScheme;
    auto at = [&](size_t i) { return i < text.size() ? text[i] : '\0'; };
    int v = 0;
    char first = at(0);
    if (first == '-' || (first >= '0' && first <= '9')) {
        v = DecimalValue(text);
    } else if (first == 'm' && at(1) == 'x') {
        switch (at(2)) {
        case '0': v = -s.CentreX; break;
        case 'c': v = 0; break;
        case 'd': v = ColumnX + ColumnPixels - s.CentreX; break;
        case 'i': v = ColumnX - s.CentreX; break;
        case 'x': v = s.MaxX - s.CentreX; break;
        }
    } else if (first == 'm' && at(1) == 'y') {
        switch (at(2)) {
        case 'T': v = -s.CentreY; break;
        case 'c': v = 0; break;
        case 'b': v = s.MaxY - s.BarHeight - s.CentreY; break;
        case 'B':
        case 'x': v = s.MaxY - s.CentreY; break;
        case 't': v = s.BarHeight - s.CentreY; break;
        }
    } else if (first == 'c' && at(1) == 'o') {
        switch (at(2)) {
        case 'F': v = c.Paper; break;
        case 'L': v = c.Ink; break;
        case 'f': v = IsTwoColour() ? c.Paper : c.HighlightFill; break;
        case 'l': v = IsTwoColour() ? c.Ink : c.HighlightFill; break;
        case 'X': v = s.MaxColour; break;
        case 'R': v = Random(uint16_t(s.MaxColour)); break;
        }
    } else if (first == 'l' || first == 'L') {
        // Lines count from 1, relative to the screen's centre. With line height 15, PageTop 30 and
        // CentreY 240, "L05" gives -150; "l05" at a YScale of 1.25 gives -120, for callers that
        // scale y themselves.
        int n = DecimalValue(text.substr(1, 2));
        int y = (n - 1) * Page.LineHeight + PageTop - s.CentreY;
        v = first == 'L' ? y : int(std::lround(y / s.YScale));
    }
    if (at(3) == '+' || at(3) == '-')
        v += DecimalValue(text.substr(3));
    return int16_t(v);
}

int16_t ReadField(uint8_t terminator)
{
    std::string text;
    // Text beyond FieldMax is read past but not kept.
    do {
        Page.Pos++;
        if (text.size() < FieldMax)
            text.push_back(char(PageByte(Page.Pos)));
    } while (PageByte(Page.Pos + 1) != terminator && Page.Pos <= Page.End && PageByte(Page.Pos + 1) != PageCode::Comment);
    int16_t v = FieldValue(text);
    Page.Pos++;
    return v;
}

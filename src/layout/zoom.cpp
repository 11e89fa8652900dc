#include "layout/zoom.h"

#include "base/state.h"
#include "layout/pagecursor.h"
#include "store/messages.h"
#include "store/pagecodes.h"
#include "store/sections.h"
#include "toolkit/graph.h"
#include "toolkit/richtext.h"
#include "toolkit/screen.h"
#include "toolkit/widgets.h"

SplitLineState SplitState;
EnlargedDrawnType EnlargedDrawn;

namespace {

constexpr int16_t EnlargedX = 70;
constexpr int16_t ZoomChars = 32;   // characters of a column the view is made for
constexpr size_t MergeLimit = 36;   // halves this short together are drawn as one line

// The line lies in the quarter on screen: its lines and its column.
bool LineShown()
{
    if (Page.Line < ZoomFirstLine || Page.Line >= ZoomFirstLine + 10)
        return false;
    // A column that starts exactly at the centre belongs to neither half.
    return ZoomColumn == 1 ? ColumnX < ScreenMetrics.CentreX : ColumnX > ScreenMetrics.CentreX;
}

void CountEnlargedRow()
{
    EnlargedDrawnType& d = EnlargedDrawn;
    if (d.Rows++ == 0)
        d.FirstLine = Page.Line;
    d.LastLine = Page.Line;
}

void DrawEnlarged(int16_t justify, bool secondHalf)
{
    if (!LineShown())
        return;
    DrawRichText(EnlargedX, EnlargedLineY(Page.Line, secondHalf), Page.LineBuffer, FittedTriplex, justify, 0);
    CountEnlargedRow();
    if (Page.Line == 1 || Page.Line == 11)
        DrawSidePanel();
}

bool IsCut(uint8_t c)
{
    return c == PageCode::Space || c == PageCode::SoftHyphen;
}

}  // namespace

EnlargedRowsType EnlargedRows()
{
    const int16_t maxY = ScreenMetrics.MaxY;
    if (maxY > 400)
        return {44, 10};
    if (maxY > 200)
        return {31, -5};
    return {16, 5};
}

int16_t EnlargedLineY(int16_t line, bool secondHalf)
{
    const EnlargedRowsType rows = EnlargedRows();
    const int16_t row = int16_t((line + (secondHalf ? 1 : 0) - 1) % 10);
    const int16_t y = int16_t(row * rows.Pitch + ScreenMetrics.BarHeight + rows.Offset);
    // The first row starts below the header bar, as a heading there does: on the 350-line
    // screens the rows start above the bar's lower edge, which cut the row's letters.
    return row == 0 ? std::max<int16_t>(y, int16_t(ScreenMetrics.BarHeight + 1)) : y;
}

// A heading on the first row starts below the header bar, whose lower rows would cut its
// accents and capitals.
int16_t EnlargedHeadingY(int16_t line)
{
    const int16_t row = int16_t((line - 1) % 10);
    const int16_t y = int16_t(row * (ScreenMetrics.MaxY / 12) + ScreenMetrics.BarHeight - 5);
    return row == 0 ? std::max<int16_t>(y, int16_t(ScreenMetrics.BarHeight + 1)) : y;
}

bool LastLineOfParagraph()
{
    if (Page.Pos + 4 > SectionBufferSize)
        return false;
    return NextLineEndsParagraph(PageByte(uint16_t(Page.Pos + 2)), PageByte(uint16_t(Page.Pos + 3)));
}

void SplitLine()
{
    SplitLineState& s = SplitState;
    const int16_t width = Page.JustifyParam < 500 ? Page.JustifyParam : int16_t(Page.JustifyParam - 500);
    const int16_t half = int16_t(width / 2);
    s.Justify = half;
    std::string& line = Page.LineBuffer;
    const int n = int(line.size());

    // Positions are 1-based as the line's characters are counted; 0 means no cut.
    int cut = 0;
    if (n > half && half >= 1) {
        if (uint8_t(line[half - 1]) == PageCode::Space) {
            cut = half;
        } else {
            for (int d = 1; cut == 0 && (half - d >= 1 || half + d <= n); ++d) {
                if (half - d >= 1 && IsCut(uint8_t(line[half - d - 1])))
                    cut = half - d;
                else if (half + d <= n && IsCut(uint8_t(line[half + d - 1])))
                    cut = half + d;
            }
        }
    }
    // A line with no place to cut (no blank, no soft hyphen) stays whole in the first
    // half, like a short line; the second half is then empty.
    if (cut == 0) {
        s.Second.clear();
    } else {
        s.Second = line.substr(size_t(cut));
        if (uint8_t(line[cut - 1]) == PageCode::SoftHyphen) {
            line[cut - 1] = '-';
            line.resize(size_t(cut));
        } else {
            line.resize(size_t(cut - 1));
        }
    }
    s.Pass = 2;
    ColumnX = ColumnLeft(int16_t(ZoomChars * Page.CharUnit), 2, Page.Column);
    MoveTo(ColumnX, GetY());
    PageZoomable = true;
    Page.ColumnChars = ZoomChars;
}

void DrawSplitLine()
{
    SplitLineState& s = SplitState;
    for (s.Pass = 2; s.Pass >= 1; --s.Pass) {
        if (s.Pass == 1) {
            Page.LineBuffer = s.Second.empty() ? std::string(" ") : s.Second;
            MoveTo(ColumnX, int16_t(GetY() + Page.LineHeight));
        }
        if (LastLineOfParagraph())
            s.Justify = 0;
        if (s.Pass == 2) {
            if (!s.Second.empty())
                s.Justify = ZoomChars;
            if (s.Justify > ZoomChars)
                s.Justify = ZoomChars;
            if (!s.Second.empty() && Page.LineBuffer.size() + s.Second.size() <= MergeLimit) {
                Page.LineBuffer += ' ';
                Page.LineBuffer += s.Second;
                s.Second.clear();
            }
        }
        if (Page.LineBuffer.size() > size_t(ZoomChars) || s.Second.size() > size_t(ZoomChars))
            s.Justify = ZoomChars;
        DrawEnlarged(s.Justify, s.Pass == 1);
        Page.LineBuffer.clear();
        if (s.Pass == 1) {
            Page.Line++;
            // Twenty re-flowed lines fill a column: the page goes on in its right column.
            if (Page.Line == 20) {
                Page.Line = ZoomColumn == 1 ? -2 : 0;
                ColumnX = ColumnLeft(int16_t(ZoomChars * Page.CharUnit), 2, 2);
                MoveTo(ColumnX, int16_t(PageTop - Page.LineHeight));
                Page.Column = 2;
            }
        }
    }
    s.Pass = 1;
}

void DrawEnlargedLine(int16_t justify)
{
    DrawEnlarged(justify, false);
}

void DrawEnlargedHeading(uint8_t code)
{
    if (code != 150 || (Page.Column != 1 && Page.Column != 2))
        return;
    const int16_t justify = Page.LineBuffer.size() > size_t(ZoomChars) ? ZoomChars : 0;
    const bool shown = (Page.Line < 11 && !HiddenByZoom(Page.Column, 1)) ||
                       (Page.Line > 10 && !HiddenByZoom(Page.Column, 11));
    if (shown) {
        DrawRichText(EnlargedX, EnlargedHeadingY(Page.Line), Page.LineBuffer, FittedTriplex, justify, 0);
        CountEnlargedRow();
    }
}

void DrawSidePanel()
{
    const ScreenMetricsType& m = ScreenMetrics;
    const ColourSchemeType& c = ColourScheme;
    const int16_t savedColour = GetColor();
    SetColor(c.Ink);
    Line(50, int16_t(m.BarHeight + 2), 50, int16_t(m.MaxY - m.BarHeight - 2));

    const int16_t savedFont = CurrentFont;
    SelectFont(0, 0, 0);
    DrawCentredText(GetMessage(135), 5, 0, 25);
    for (int16_t i = 0; i < 8; ++i)
        DrawCentredText(GetMessage(int16_t(136 + i)), int16_t(10 + i), 0, 25);

    const int16_t y0 = int16_t(m.MaxY - m.BarHeight - ScaleY(40));
    if (!IsTwoColour())
        DrawShape(18, int16_t(y0 - ScaleY(14)), ShapeArrowDown, 4.0, 2.0, SolidFill, 12, 9, 0);
    else
        DrawShape(18, int16_t(y0 - ScaleY(14)), ShapeArrowDown, 4.0, 2.0, SolidFill, c.Ink, c.Ink, 1);

    // The page miniature; on VGA colour 14 shows white from here on.
    SetFillStyle(SolidFill, 14);
    if (HasDacPalette())
        SetRGBPalette(62, 63, 63, 63);
    Box(5, y0, 45, int16_t(y0 + ScaleY(33)));

    // The marker: a quarter of the two columns, or one of the four bands of a page
    // re-flowed from one wide column.
    SetColor(0);
    const int16_t r = int16_t(ZoomFirstLine % 11), col = int16_t(ZoomColumn - 1);
    if (Page.ColumnsArgument == 1)
        Box(7, int16_t(y0 + ScaleY(int16_t(9 - 7 * r + 16 * col))), 43,
            int16_t(y0 + ScaleY(int16_t(15 - 7 * r + 16 * col))));
    else
        Box(int16_t(7 + 18 * col), int16_t(y0 + ScaleY(int16_t(16 - 14 * r))), int16_t(25 + 18 * col),
            int16_t(y0 + ScaleY(int16_t(31 - 14 * r))));

    SelectFont(savedFont, 0, 0);
    SetColor(savedColour);
    SetFillStyle(SolidFill, c.PanelFill);
}

void ResetEnlargedView()
{
    SplitState = SplitLineState();
    EnlargedDrawn = EnlargedDrawnType();
}

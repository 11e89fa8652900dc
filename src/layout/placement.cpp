#include "layout/placement.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "base/state.h"
#include "layout/charts.h"
#include "layout/elements.h"
#include "layout/pagecursor.h"
#include "platform/dos.h"
#include "platform/video.h"
#include "store/directory.h"
#include "store/messages.h"
#include "store/pagetokens.h"
#include "store/issue.h"
#include "toolkit/graph.h"
#include "toolkit/input.h"
#include "toolkit/pictures.h"
#include "toolkit/richtext.h"
#include "toolkit/screen.h"
#include "toolkit/widgets.h"

static int16_t Field(const PageBytes& bytes, const PageToken& t, int i)
{
    return FieldValue(FieldText(bytes, t, i));
}

static void SetElementText(const std::string& text)
{
    ElementText = text.substr(0, ElementTextMax);
}

// Maps r from 0 to 99 to a colour through bands of unequal width: 31 to 52 takes 22 of 100, 0 to 8
// takes 9. An r of 40 gives 8, or 11 on the contents page.
int16_t InvertedBoxColour(uint16_t r, bool contentsPage)
{
    int16_t z = contentsPage ? 1 : 0;
    if (r <= 8) return int16_t(7 * z + 2);
    if (r <= 18) return int16_t(z + 3);
    if (r <= 30) return int16_t(z + 7);
    if (r <= 52) return int16_t(3 * z + 8);
    if (r <= 64) return int16_t(z + 9);
    if (r <= 76) return 12;
    if (r <= 88) return 13;
    return int16_t(2 * z + 3);
}

// An inverted box whose code stands inside its last line is inverted once that line is
// drawn, so that the line is inverted with the others.
static struct {
    // X0 is the middle and Half the reach to either side. There is one slot, so a second box
    // closed before the drawing replaces the first.
    int16_t X0 = 0, Half = 0, Top = 0, Bottom = 0, Colour = 0;
} PendingInversion;

// How far the open box's frames stand above its first line's top (ElementY is their top).
static int16_t FrameRaise = 0;

// Rec. 601 luma (0..255) of the colour an index shows now.
static int Luma(int16_t colour)
{
    const uint32_t rgb = Video.Colours[colour & 15];
    return int(((rgb >> 16) & 255) * 299 + ((rgb >> 8) & 255) * 587 + (rgb & 255) * 114) / 1000;
}

// The colour an inverted box is drawn with (exclusive or): the page's choice, else one of
// the weighted colours, picked from the box's page and place so that a page looks the same
// on every visit. A colour that would leave the box's ink and paper too alike to read
// gives way to the full inversion, which swaps them.
static int16_t InversionColour()
{
    const ColourSchemeType& c = ColourScheme;
    const int16_t maxColour = ScreenMetrics.MaxColour;
    int16_t colour = c.HighlightFill;
    if (colour > 15) {
        // The place is the box's first line: the colour does not move with its frames.
        const int16_t top = int16_t(ElementY + FrameRaise);
        const uint32_t place = uint32_t(uint16_t(Page.Number)) * 7919u + uint32_t(uint16_t(top)) * 31u +
                               uint32_t(uint16_t(ColumnX));
        colour = InvertedBoxColour(uint16_t((place * 2654435761u >> 16) % 100), Page.Number == 0);
    }
    constexpr int LeastLumaContrast = 80;
    if (maxColour > 1 &&
        std::abs(Luma(int16_t((c.Paper ^ colour) & maxColour)) - Luma(int16_t((c.Ink ^ colour) & maxColour))) <
            LeastLumaContrast)
        colour = maxColour;
    return colour;
}

// A second exclusive or would restore the old picture, so the flag is cleared and a box is
// inverted once.
void InvertPendingBox()
{
    if (!Page.InversionDue)
        return;
    Page.InversionDue = false;
    const bool shown = HideForDrawing();
    SetWriteMode(XorPut);
    int16_t saved = GetColor();
    SetColor(PendingInversion.Colour);
    const int16_t x0 = PendingInversion.X0;
    for (int16_t s = 0; s <= PendingInversion.Half; s++) {
        Line(int16_t(x0 + s), PendingInversion.Top, int16_t(x0 + s), PendingInversion.Bottom);
        // At s = 0 both lines would coincide and cancel out, so the middle is drawn once. A Half
        // of 129 covers 259 pixel columns.
        if (s > 0)
            Line(int16_t(x0 - s), PendingInversion.Top, int16_t(x0 - s), PendingInversion.Bottom);
    }
    SetColor(saved);
    SetWriteMode(CopyPut);
    ShowAfterDrawing(shown);
}

void BoxCode(const PageToken& t)
{
    uint8_t o = t.Letter;
    int16_t l = Page.Line < 21 ? Page.Line : int16_t(Page.Line - 20);
    bool zoomed = ZoomView && PageZoomable;
    // The frames close under the box's last line in the page's own line height.
    const int16_t bottom = int16_t(PageTop + l * Page.LineHeight);
    if (o == 'a') {
        // The frames' top stands just above the first boxed line's letters, which some fonts
        // draw above the line's own top (on the 200-line screens).
        const int16_t lineTop = int16_t(PageTop + (l - 1) * Page.LineHeight);
        ElementY = std::min(lineTop, int16_t(lineTop + FontMetrics(CurrentFont).Offset - 1));
        FrameRaise = int16_t(lineTop - ElementY);
    } else if (o >= '1' && o <= '8') {
        int16_t n = int16_t(o - '0');
        if (IsShortScreen())
            n &= 3;
        if (!zoomed)
            NestedFrame(n, ColumnX, ElementY, int16_t(ColumnX + ColumnPixels), bottom);
        FrameRaise = 0;
    } else if (o >= 's' && o <= 'z') {
        if (zoomed)
            return;
        NestedFrame(int16_t(o - 's'), ColumnX, ElementY, int16_t(ColumnX + ColumnPixels), bottom);
        PendingInversion.Colour = InversionColour();
        FrameRaise = 0;
        PendingInversion.X0 = Page.Columns == 2
                                  ? int16_t(ColumnLeft(ColumnPixels, Page.Columns, Page.Column) + ColumnPixels / 2)
                                  : ScreenMetrics.CentreX;
        PendingInversion.Half = int16_t(ColumnPixels / 2 + 1);
        PendingInversion.Top = ElementY;
        PendingInversion.Bottom = int16_t(PageTop + Page.Line * Page.LineHeight);
        Page.InversionDue = true;
        if (Page.LineBuffer.empty())
            InvertPendingBox();
    }
}

void ElementCode(const PageBytes& bytes, const PageToken& t)
{
    uint8_t letter = t.Letter;
    int16_t n = Field(bytes, t, 0);
    int16_t x = GetX(), y = GetY();
    if (letter == 'm')
        LabelledDiagram();
    else if (letter == 'e')
        IndexPanel(int16_t(CurrentIssue().Messages.FixedMessageCount + n - 1), int16_t(ColumnX + 16), PageTop, ColumnPixels, 1);
    else
        PageElement(letter, n);
    MoveTo(x, y);
}

void CaptionedPictureCode(const PageBytes& bytes, const PageToken& t)
{
    uint8_t align = t.Letter;
    bool clear = Field(bytes, t, 0) == 1;
    int16_t a = Field(bytes, t, 1);
    int16_t mode = Field(bytes, t, 2);
    int16_t paper = Field(bytes, t, 3);
    int16_t ink = Field(bytes, t, 4);
    if (a > 99 && mode > 99) {
        if (a > 101 && a < 151) {
            mode = int16_t(a - 100);
            a = 0;
        } else if (a > 201 && a < 251) {
            mode = int16_t(a - 200);
            a = 1;
        }
    }
    // The last field is a number, or the name of a picture file.
    int16_t n = 0;
    std::string name;
    if (a < 2 || a > 99)
        n = Field(bytes, t, 5);
    else
        name = FieldText(bytes, t, 5);
    if (a == 0 || a == 1) {
        SetElementText(CurrentIssue().Directory.IssueCode + GetMessage(41));
        clear = a == 1;
    } else if (a == 2 || a == 3) {
        SetElementText(name + GetMessage(41));
        clear = a == 3;
        n = 0;
    } else if ((a >= 102 && a <= 150) || (a >= 202 && a <= 252)) {
        SetElementText(GetMessage(129) + CurrentIssue().Code + GetMessage(130) + "." + GetMessage(133));
        clear = a >= 202;
    } else if (a >= 302 && a <= 452) {
        ElementText.clear();
    }
    PlacePicture(ElementText, mode, uint32_t(uint16_t(paper)) << 16 | uint16_t(ink), align, false, true, clear, "n", n);
}

void PositionedPictureCode(const PageBytes& bytes, const PageToken& t)
{
    int16_t fields[TokenFieldsMax];
    for (int i = 0; i < TokenFieldsMax; i++)
        fields[i] = Field(bytes, t, i);
    int16_t x = GetX(), y = GetY();
    ElementX = int16_t(fields[0] + ScreenMetrics.CentreX);
    ElementY = int16_t(ScaleY(fields[1]) + ScreenMetrics.CentreY);
    auto on = [&](int i) { return fields[i] == 1; };
    LoadPicture(CurrentIssue().Directory.IssueCode + GetMessage(41), ElementX, ElementY, on(2), on(3), on(4), on(5), on(6),
                int16_t(fields[7] & 255), fields[8], fields[9], fields[10], fields[11], fields[12], fields[13],
                fields[14], fields[15], on(16));
    MoveTo(x, y);
}

void LabelCode(const PageBytes& bytes, const PageToken& t)
{
    const ScreenMetricsType& s = ScreenMetrics;
    int16_t savedFont = CurrentFont;
    int16_t q = Field(bytes, t, 0);
    int16_t align = Field(bytes, t, 1);
    int16_t xmode = Field(bytes, t, 2);
    int16_t x = Field(bytes, t, 3);
    switch (xmode) {
    case 1: x = int16_t(ColumnX + x); break;
    case 2: x = int16_t(ColumnX + ColumnPixels + x); break;
    case 3: x = int16_t(ColumnX + ColumnPixels / 2 + x); break;
    }
    int16_t ymode = Field(bytes, t, 4);
    int16_t y = Field(bytes, t, 5);
    switch (ymode) {
    case 1: y = int16_t(PageTop + ScaleY(y)); break;
    case 2: y = int16_t(s.MaxY - PageTop + ScaleY(y)); break;
    case 3: y = int16_t(s.CentreY + ScaleY(y)); break;
    case 4: y = int16_t(PageTop + (Page.Line - 1) * Page.LineHeight + ScaleY(y)); break;
    }
    int16_t font = Field(bytes, t, 6);
    SetElementText(TokenBytes(bytes, t.TextStart, t.TextEnd));
    // The quarter test sees the view as it was; the label itself is drawn as on the
    // normal page.
    bool shown = QuarterShown(q);
    SelectFont(font, 0, 0);
    bool savedZoom = ZoomView;
    ZoomView = false;
    if (shown) {
        int16_t w = RichTextWidth(ElementText);
        switch (align) {
        case 0: DrawRichText(x, y, ElementText, font, 0, 0); break;
        case 1: DrawRichText(int16_t(x - w / 2), y, ElementText, font, 0, 0); break;
        case 2: DrawRichText(int16_t(x - w), y, ElementText, font, 0, 0); break;
        case 3: DrawRichText(x, y, ElementText, font, int16_t(ColumnPixels / 8), 0); break;
        }
    }
    SelectFont(savedFont, 0, 0);
    ZoomView = savedZoom;
}

void RectangleCode(const PageBytes& bytes, const PageToken& t)
{
    const ScreenMetricsType& s = ScreenMetrics;
    int16_t savedColour = GetColor();
    int16_t px = GetX(), py = GetY();
    int16_t q = Field(bytes, t, 0);
    bool shown = q == 5 ? !ZoomView : QuarterShown(q);
    // The kind is read as the tokenizer reads it, which decides how many fields follow.
    int16_t kind = FieldNumber(FieldText(bytes, t, RectangleKindField));
    int16_t x1 = int16_t(s.CentreX + Field(bytes, t, 2));
    int16_t y1 = int16_t(s.CentreY + ScaleY(Field(bytes, t, 3)));
    int16_t x2 = int16_t(s.CentreX + Field(bytes, t, 4));
    int16_t y2 = int16_t(s.CentreY + ScaleY(Field(bytes, t, 5)));
    // The kind's own fields.
    auto kindField = [&](int i) { return Field(bytes, t, RectangleFixedFields + i); };
    switch (kind) {
    case 0:
        SetColor(kindField(0));
        if (shown)
            Rectangle(x1, y1, x2, y2);
        break;
    case 1:
    case 4: {
        int16_t p = kindField(0), c = kindField(1);
        SetFillStyle(p, c);
        if (shown)
            Bar(x1, y1, x2, y2);
        break;
    }
    case 2:
    case 5: {
        int16_t p = kindField(0), c = kindField(1);
        SetFillStyle(p, c);
        SetColor(int16_t(kindField(2) & s.MaxColour));
        if (shown)
            Box(x1, y1, x2, y2);
        break;
    }
    case 3: {
        int16_t p = kindField(0), c = kindField(1);
        SetFillStyle(p, c);
        if (shown) {
            int16_t light = kindField(2), dark = kindField(3), type = kindField(4);
            Frame(x1, y1, x2, y2, light, dark, type);
        }
        break;
    }
    case 6:
        if (shown)
            PictureBorder(x1, y1, x2, y2, kindField(0));
        break;
    case 9:
    case 10: {
        int16_t colour = kindField(0);
        SetColor(colour);
        Rectangle(x1, y1, x2, y2);
        break;
    }
    }
    SetColor(savedColour);
    SetFillStyle(SolidFill, ColourScheme.PanelFill);
    MoveTo(px, py);
}

void BoardCode(const PageBytes& bytes, const PageToken& t)
{
    int16_t fields[9];
    for (int i = 0; i < 9; i++)
        fields[i] = Field(bytes, t, i);
    const int16_t x = GetX(), y = GetY();
    CompareBoard(fields[0], fields[1], fields[2], ColumnPixels, fields[3], ColumnX, fields[4], fields[5], fields[6],
                 fields[7], fields[8]);
    MoveTo(x, y);
}


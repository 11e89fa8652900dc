/*
 * Draws the frames, buttons, bars, message boxes and menus, and reads the short answers typed into
 * them. Button builds on Frame, and the bars and the message line build on Button, which leaves
 * ElementX and ElementY just past itself so that the next button in a row can start there. Menus
 * call StartLinkRows, draw their rows as links, and let StartLinkSelection collect them and mark
 * the chosen one. Colour, fill and font are global, so each routine's saving and restoring is part
 * of its contract; pointer hiding comes in pairs that may nest.
 */
#include "toolkit/widgets.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/state.h"
#include "platform/video.h"
#include "store/directory.h"
#include "store/messages.h"
#include "store/issue.h"
#include "toolkit/graph.h"
#include "toolkit/input.h"
#include "toolkit/richtext.h"
#include "toolkit/screen.h"

// First message number of the key bar on the screen, 91 or 104, or 0 to make the next KeyBar call
// draw.
int16_t KeyBarShown = 0;
// Column boundaries of the key bar: entry 1 is the left edge, entry 2 follows the toggle, and
// entry i + 3 follows caption i.
int16_t KeyZones[17] = {};
// In the order of the font dialog's rows: row k stands for entry k - 1.
const int16_t FontChoices[8] = {2, 12, 7, 11, 10, 0, 3, 6};

namespace {

// A key's character; an extended key gives 0 and its scan code is taken as well.
uint8_t ReadKeyChar()
{
    const uint8_t ch = ReadKeyByte();
    if (ch == 0)
        ReadKeyByte();
    return ch;
}

// text centred in a field of width characters.
std::string CentredInField(const std::string& text, int width)
{
    const int pad = width - static_cast<int>(text.size());
    if (pad <= 0)
        return text;
    // An odd remainder goes to the right: 5 characters in a field of 60 get 27 spaces before and
    // 28 after.
    std::string field(pad, ' ');
    field.insert(pad / 2, text);
    return field;
}

// The stroked fonts are measured in the text style in force, so SelectFont must have run for the
// same font before this is called.
int16_t CellHeight(int16_t font)
{
    switch (font) {
    case 0: case 3: case 5: case 6: case 10: return 8;
    case 13: return 6;
    case 11: return 12;
    case 7: case 8: case 9: case 12: return 14;
    default: return TextHeight("T");
    }
}

int16_t CaptionDrop(int16_t font)
{
    switch (font) {
    case 0: case 3: case 6: case 10: return 6;
    case 2: case 7: case 8: case 9: case 12: return 8;
    case 11: return 7;
    default: return 5;
    }
}

int16_t BarFont()
{
    return IsShortScreen() ? 13 : 5;
}

int16_t BarCaptionColour()
{
    return IsTwoColour() ? 0 : 11;
}

}  // namespace

// Fills the inside with the caller's current fill style, then draws the edges. In type, 1 adds an
// inner rectangle, 2 doubles the bevel and 4 adds an outline in colour 0 one pixel outside; the
// bits combine.
void Frame(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t light, int16_t dark, int16_t type)
{
    const bool shown = HideForDrawing();
    const int16_t oldColour = GetColor();
    const bool mono = IsTwoColour();
    const bool doubleBevel = (type & 2) && !IsTwoColour();
    Bar(x1 + 2, y1 + 2, x2 - 2, y2 - 2);

    SetColor(mono ? 0 : light);
    Line(x1, y1, x1, y2);
    Line(x1 + 1, y1 + 1, x1 + 1, y2 - 1);
    Line(x1, y1, x2, y1);
    Line(x1 + 1, y1 + 1, x2 - 1, y1 + 1);
    if (doubleBevel) {
        Line(x1 + 2, y1 + 2, x1 + 2, y2 - 2);
        Line(x1 + 3, y1 + 3, x1 + 3, y2 - 3);
        Line(x1 + 2, y1 + 2, x2 - 2, y1 + 2);
        Line(x1 + 3, y1 + 3, x2 - 3, y1 + 3);
    }
    if ((type & 1) && !IsShortScreen())
        Rectangle(x1 + 10, y1 + 10, x2 - 10, y2 - 10);

    // The dark edges come second, so the top right and bottom left corners, shared by both, end up
    // dark.
    SetColor(mono ? 0 : dark);
    Line(x2, y1, x2, y2);
    Line(x2 - 1, y1 + 1, x2 - 1, y2 - 1);
    Line(x1, y2, x2, y2);
    Line(x1 + 1, y2 - 1, x2 - 1, y2 - 1);
    if (doubleBevel) {
        Line(x2 - 2, y1 + 2, x2 - 2, y2 - 2);
        Line(x2 - 3, y1 + 3, x2 - 3, y2 - 3);
        Line(x1 + 2, y2 - 2, x2 - 2, y2 - 2);
        Line(x1 + 3, y2 - 3, x2 - 3, y2 - 3);
    }
    // Lies one pixel up and left of the light inner rectangle, so that the two together look like
    // a groove. A two-colour screen has no second shade for it.
    if ((type & 1) && !IsTwoColour())
        Rectangle(x1 + 9, y1 + 9, x2 - 11, y2 - 11);

    SetColor(0);
    if ((type & 4) && !IsTwoColour())
        Rectangle(x1 - 1, y1 - 1, x2 + 1, y2 + 1);
    if (mono) {
        SetColor(1);
        // Covers the outer left and top lines but falls one pixel outside on the right and bottom,
        // so a frame here takes one more column and row than asked for.
        Rectangle(x1, y1, x2 + 1, y2 + 1);
    }
    SetColor(oldColour);
    ShowAfterDrawing(shown);
}

void Box(int16_t x1, int16_t y1, int16_t x2, int16_t y2)
{
    const bool shown = HideForDrawing();
    Bar(x1, y1, x2, y2);
    Rectangle(x1, y1, x2, y2);
    ShowAfterDrawing(shown);
}

// With hAlign 2, x is the right edge and right is ignored; otherwise x is the left edge and a
// right of 0 means as wide as the caption. With vAlign 2, y is the bottom edge. Font and colour
// are restored, but justification is left at left and top whatever it was, and the fill style must
// be set beforehand.
void Button(std::string_view text, int16_t x, int16_t y, int16_t right, int16_t light, int16_t dark,
            int16_t captionColour, int16_t font, int16_t hAlign, int16_t vAlign)
{
    const ScreenMetricsType& m = ScreenMetrics;
    const bool shown = HideForDrawing();
    FillSettingsType fill;
    GetFillSettings(&fill);
    const int16_t oldFont = CurrentFont;
    const int16_t oldColour = GetColor();
    SelectFont(font, HorizDir, 0);

    const int16_t h = CellHeight(font);
    SetTextJustify(LeftText, CenterText);
    std::string caption = " ";
    caption.append(text);
    caption.push_back(' ');
    const int16_t w = RichTextWidth(caption);

    int16_t left, rightEdge;
    if (hAlign == 2) {
        left = x - w;
        rightEdge = x;
    } else {
        left = x;
        rightEdge = right != 0 ? right : x + w;
    }
    int16_t top, bottom;
    if (vAlign == 2) {
        top = y - h - 8;
        bottom = y;
    } else {
        top = y;
        bottom = y + h + 8;
    }
    if (font == 5 || font == 13)
        --rightEdge;
    if (font == 5)
        --bottom;
    // Callers continue a row at ElementX - 1. In font 5 a button from 0 to 80 ends at 79 and sets
    // ElementX to 81, so the next one starts at 80, directly beside it.
    ElementX = hAlign == 2 ? left - 1 : rightEdge + 2;
    ElementY = vAlign == 2 ? top - 1 : bottom + 2;
    if (font == 13)
        ElementY = top + 12;

    const bool above = top < m.CentreY;
    if (font == 13) {
        if (above)
            Frame(left, top - 1, rightEdge, bottom - 5, light, dark, 0);
        else
            Frame(left, top + 1, rightEdge, bottom - 2, light, dark, 0);
    } else {
        Frame(left, top, rightEdge, bottom, light, dark, 0);
    }

    // On two colours the caption takes the opposite of the fill: 1 gives 0 and 0 gives 1. Adding 2
    // keeps the result from going negative, since % keeps the sign of its left side.
    SetColor(IsTwoColour() ? ((1 - fill.Color) % 2 + 2) % 2 : captionColour);
    const int16_t captionY = font == 13 ? (above ? top + 2 : top + 4) : top + CaptionDrop(font);
    DrawCentredText(caption, 0, captionY, (rightEdge - left) / 2 + left + 1);
    // Row top + 9 is the bottom row of the frame just drawn (6 + 8 - 5), and the line runs across
    // the whole screen, not just under this button.
    if (font == 13 && above) {
        SetColor(ColourScheme.Paper);
        Line(0, top + 9, m.MaxX, top + 9);
    }

    SelectFont(oldFont, HorizDir, 0);
    SetTextJustify(LeftText, TopText);
    SetColor(oldColour);
    ShowAfterDrawing(shown);
}

void MenuColours()
{
    if (IsTwoColour()) {
        SetColor(0);
        SetFillStyle(SolidFill, 1);
    } else {
        SetColor(11);
        SetFillStyle(SolidFill, ColourScheme.PanelFill);
    }
}

void DrawMessageBox(std::string_view text)
{
    const ScreenMetricsType& m = ScreenMetrics;
    const ColourSchemeType& c = ColourScheme;
    SetFillStyle(SolidFill, c.PanelFill);
    ApplyDialogTint();
    Button(text, 0, 0, m.MaxX, c.FrameLight, c.FrameDark, m.MaxColour, 0, 0, 0);
}

// An extended key comes back as 0. The box stays on the screen after the key.
uint8_t MessageBox(std::string_view text)
{
    DrawMessageBox(text);
    return ReadKeyChar();
}

// Reads a number at the pen position, starting with the key that opened the input if that was a
// digit. Enter ends it and Esc gives 0, the same result as no digits, so a caller cannot tell
// these apart.
int16_t NumberInput(uint8_t first, int most)
{
    std::string digits;
    // At least one place, because the first digit is drawn without being checked against most.
    std::vector<int16_t> widths(size_t(std::max(most, 1)));
    const auto draw = [&](uint8_t digit) {
        const int16_t x = GetX(), y = GetY();
        const bool shown = HideForDrawing();
        DrawRichText(x, y, std::string(1, static_cast<char>(digit)), CurrentFont, 0, 0);
        ShowAfterDrawing(shown);
        // The pen's movement is the digit's width. It is stored before the digit is appended,
        // while the size is still the index of the new digit.
        widths[digits.size()] = GetX() - x;
        digits.push_back(static_cast<char>(digit));
    };
    if (first >= '0' && first <= '9')
        draw(first);
    for (;;) {
        const uint8_t key = ReadKeyChar();
        if (key == 13)
            break;
        if (key == 27)
            return 0;
        if (key >= '0' && key <= '9' && digits.size() < size_t(most)) {
            draw(key);
        } else if (key == 8 && !digits.empty()) {
            // Removed first, so that the size is now the index of the digit being erased and finds
            // its width. The pen then goes back to where that digit began.
            digits.pop_back();
            const int16_t x = GetX() - widths[digits.size()], y = GetY();
            MoveTo(x, y);
            const bool shown = HideForDrawing();
            Bar(x, y, x + 10, y + TextHeight("H") + 2);
            ShowAfterDrawing(shown);
        }
    }
    if (digits.empty())
        return 0;
    // More than nine digits are not converted at all, and smaller values are capped: 40000 gives
    // 32767.
    const long long value = digits.size() > 9 ? INT16_MAX : std::stoll(digits);
    return static_cast<int16_t>(std::min<long long>(value, INT16_MAX));
}

void KeyBar(int16_t bar)
{
    const ScreenMetricsType& m = ScreenMetrics;
    const ColourSchemeType& c = ColourScheme;
    const int16_t msg = bar == 1 ? 91 : 104;
    if (KeyBarShown == msg)
        return;
    // Index of the last caption, not the count: bar 1 uses messages 91 to 103, the other bar 104
    // to 111.
    const int16_t n = msg == 91 ? 12 : 7;
    const bool shown = HideForDrawing();
    // Button takes one row and column off in font 5, so the extra 1 puts the edges on MaxY and
    // MaxX. On two colours Frame's outline reaches one pixel further and makes up for it instead.
    int16_t yOff = IsTwoColour() ? 0 : 1;
    SetFillStyle(SolidFill, c.PanelFill);
    const int16_t captionColour = BarCaptionColour();
    int16_t font = 5;
    if (IsShortScreen()) {
        font = 13;
        yOff += 5;
    }
    KeyZones[1] = 0;
    // One-character toggle captions only on screens narrower than 640 pixels.
    const bool narrow = m.MaxX + 1 < 640;
    const char* toggle = bar == 1 ? (narrow ? "+" : "   +   ") : (narrow ? "-" : "  -  ");
    Button(toggle, 0, m.MaxY + yOff, 0, c.FrameLight, c.FrameDark, captionColour, font, 0, 2);
    KeyZones[2] = ElementX;
    for (int16_t i = 0; i <= n; ++i) {
        // Swapping the light edge for the dark one makes this caption look pushed in while the
        // zoom view is on.
        const bool pressed = bar == 1 && i == 4 && ZoomView;
        Button(GetMessage(msg + i), ElementX - 1, m.MaxY + yOff, i == n ? m.MaxX + yOff : 0,
               pressed ? c.FrameDark : c.FrameLight, pressed ? 11 : c.FrameDark, captionColour, font, 0, 2);
        KeyZones[i + 3] = ElementX;
    }
    // Starts at the entry of the last caption and overwrites it, so that the last field ends at
    // the screen edge. With 13 captions this sets entries 15 and 16.
    for (int16_t k = n + 3; k <= 16; ++k)
        KeyZones[k] = m.MaxX;
    ShowAfterDrawing(shown);
    KeyBarShown = msg;
}

// The page number chooses the left buttons: -2, then -1 and 0, then the pages of the issue. Any
// other number gets the right-hand button alone, and -2 draws no key bar.
void HeaderBar(int16_t page, std::string_view title)
{
    const ScreenMetricsType& m = ScreenMetrics;
    const ColourSchemeType& c = ColourScheme;
    const bool shown = HideForDrawing();
    const int16_t font = BarFont();
    MenuColours();
    if (HasDacPalette())
        ApplyPaperTint();
    if (!IsTwoColour())
        ApplyDialogTint();
    const int16_t cap = BarCaptionColour();
    const int16_t rx = m.MaxX - 80;
    const auto button = [&](const std::string& text, int16_t x, int16_t right) {
        Button(text, x, 0, right, c.FrameLight, c.FrameDark, cap, font, 0, 0);
    };
    // Drawn before the left button because it sets ElementX too, and the title has to start from
    // the left button's value.
    button(GetMessage(1), rx, m.MaxX + 1);
    const uint16_t lastPage = CurrentIssue().Directory.LastPage;
    if (page == -2) {
        button(GetMessage(26), 0, 80);
        button(GetMessage(20), ElementX - 1, rx);
    } else if (page == -1 || page == 0) {
        button(GetMessage(24), 0, 80);
        button(CentredInField(GetMessage(31), 60), ElementX - 1, rx);
        KeyBar(1);
    } else if (page >= 1 && static_cast<uint16_t>(page) <= lastPage) {
        button(GetMessage(25) + std::to_string(page), 0, 80);
        if (Bookmark == page)
            button("*", ElementX - 1, 0);
        button(CentredInField(std::string(title), 60), ElementX - 1, rx);
        KeyBar(1);
    }
    SetColor(c.Ink);
    InitTextMetrics();
    // Centres 20 text lines, so it needs the LineHeight that InitTextMetrics has just set: with
    // MaxY 349 and 15 rows a line the page starts at row 24.
    PageTop = (m.MaxY - 20 * m.LineHeight) / 2;
    ShowAfterDrawing(shown);
}

// Flashes a message and redraws the page number with or without its star. NoBookmark stands for
// removal; a page outside the issue draws nothing and gives false.
bool FlashBookmark(int16_t shownPage, int16_t page)
{
    const ScreenMetricsType& m = ScreenMetrics;
    const ColourSchemeType& c = ColourScheme;
    const int16_t oldFont = CurrentFont;
    const bool valid = page == NoBookmark || (page >= 1 && static_cast<uint16_t>(page) <= CurrentIssue().Directory.LastPage);
    if (!valid) {
        SelectFont(oldFont, HorizDir, 0);
        return false;
    }
    const int16_t oldColour = GetColor();
    SelectFont(SmallFont, HorizDir, 0);
    SetColor(IsTwoColour() ? 0 : 11);
    const std::string text = GetMessage(page == NoBookmark ? 17 : 16).substr(0, 40);
    const int16_t w = RichTextWidth(text);
    const int16_t x1 = m.CentreX - w / 2 - 10, y1 = m.CentreY - m.LineHeight - 3;
    const int16_t x2 = m.CentreX + w / 2 + 10, y2 = m.CentreY + m.LineHeight + 5;
    std::vector<uint8_t> saved(ImageSize(x1, y1, x2, y2));
    GetImage(x1, y1, x2, y2, saved.data());
    HideCursor();
    Box(x1, y1, x2, y2);
    DrawCentredText(text, 0, m.CentreY, m.CentreX);
    // The saved pixels go back as soon as the text is drawn, with no wait between, which is what
    // makes the message a flash.
    PutImage(x1, y1, saved.data(), CopyPut);

    MenuColours();
    const int16_t font = BarFont();
    std::string number = std::to_string(shownPage);
    if (number.size() < 4)
        number.insert(0, 4 - number.size(), ' ');
    Button(GetMessage(25) + number, 0, 0, 80, c.FrameLight, c.FrameDark, BarCaptionColour(), font, 0, 0);
    // A blank is as wide as a star in the bar fonts, so the same button position erases an old
    // star.
    Button(page == NoBookmark ? " " : "*", ElementX - 1, 0, 0, c.FrameLight, c.FrameDark, BarCaptionColour(),
           font, 0, 0);
    SetColor(c.Paper);
    Line(ElementX - 2, 0, ElementX - 2, ElementY);
    SetColor(IsTwoColour() ? 0 : c.FrameLight);
    // These two lines redraw the light left bevel of the title button, two columns wide like
    // Frame's, where it now borders the star's button.
    Line(ElementX - 1, 1, ElementX - 1, ElementY - 3);
    Line(ElementX, 2, ElementX, ElementY - 4);
    SetColor(oldColour);
    SelectFont(oldFont, HorizDir, 0);
    ShowCursor();
    return true;
}

// The colour the selected link is marked with (exclusive or), chosen for each selection.
static int16_t LinkMarkColour = 8;

// On light paper 8 turns paper white and ink black; on a dark panel 14 turns the panel
// white and its light captions dark. Colour 8 does not exist on a two-colour screen.
static int16_t MarkColourOver(int16_t background)
{
    if (IsTwoColour())
        return 1;
    const uint32_t rgb = Video.Colours[background & 15];
    // Weighted brightness from 0 to 255. A grey of 170, 170, 170 gives 170 and mark colour 8; a
    // blue of 0, 0, 170 gives 19 and mark colour 14.
    const int luma = int(((rgb >> 16) & 255) * 299 + ((rgb >> 8) & 255) * 587 + (rgb & 255) * 114) / 1000;
    return luma >= 100 ? 8 : 14;
}

// Samples the first column that the highlight will cover, so it must run before the item is
// marked; afterwards it would read the inverted colour.
void ChooseLinkMarkColour(const ItemSelection& selection)
{
    if (const DrawnLink* item = selection.Item(selection.Selected))
        LinkMarkColour = MarkColourOver(int16_t(GetPixel(int16_t(item->Left - 3), item->Top)));
}

// Relies on the caller having set XorPut. A second call with the same selection and an unchanged
// LinkMarkColour then restores the pixels.
void ToggleLinkHighlight(const ItemSelection& selection)
{
    const DrawnLink* item = selection.Item(selection.Selected);
    if (item == nullptr)
        return;
    const int16_t oldColour = GetColor();
    SetColor(LinkMarkColour);
    for (int16_t y = item->Top; y <= item->Bottom; ++y)
        Line(item->Left - 3, y, item->Right + 2, y);
    SetColor(oldColour);
}

ItemSelection StartLinkSelection(int16_t wanted, int16_t kind)
{
    ItemSelection selection;
    selection.Kind = kind;
    // A second selection on one page finds no new link: row 0 is the lowest the next link may use.
    selection.Items = LinkRowsUpTo(EndLinkRows());
    // A wanted number beyond the items found falls back to the first one.
    selection.Selected = selection.Total() < wanted ? 1 : wanted;
    SetColor(15);
    if (selection.Total() < 1)
        return selection;
    ChooseLinkMarkColour(selection);
    const bool shown = HideForDrawing();
    SetWriteMode(XorPut);
    ToggleLinkHighlight(selection);
    SetWriteMode(CopyPut);
    ShowAfterDrawing(shown);
    return selection;
}

ItemSelection ListMenu(int16_t first, int16_t last)
{
    const ScreenMetricsType& m = ScreenMetrics;
    const ColourSchemeType& c = ColourScheme;
    const bool shown = HideForDrawing();
    const int16_t rh = IsShortScreen() ? 8 : 10;
    // Must come before the rows are drawn, so that the first message takes link row 1.
    StartLinkRows();
    MenuColours();
    const int16_t colour = GetColor();
    const int16_t font = CurrentFont;
    // RichTextWidth measures in the current font, so the selection has to precede the width loop.
    SelectFont(0, HorizDir, 0);
    int16_t wMax = 0;
    for (int16_t i = first; i <= last; ++i)
        wMax = std::max(wMax, RichTextWidth(GetMessage(i)));
    const int16_t cols = wMax / 8;
    const int16_t left = m.MaxX - wMax - 26;
    // One row more than there are messages: four messages at 10 pixels a row give a frame 50 high.
    Frame(left, PageTop, m.MaxX - 10, (last - first + 2) * rh + PageTop, c.FrameLight, c.FrameDark, 0);
    for (int16_t i = first; i <= last; ++i) {
        SetColor(colour);
        std::string line = GetMessage(i);
        // Padding brings the shorter messages to a common length, so that their centred rows line
        // up.
        if (static_cast<int>(line.size()) < cols + 1)
            line.append(cols + 1 - line.size(), ' ');
        line.push_back(17);
        DrawCentredText(line, 0, rh * (i - first) + PageTop, (wMax + 16) / 2 + left);
    }
    SelectFont(font, HorizDir, 0);
    ItemSelection selection = StartLinkSelection(KindSelection[4], 4);
    ShowAfterDrawing(shown);
    return selection;
}

ItemSelection FontDialog()
{
    const ScreenMetricsType& m = ScreenMetrics;
    const ColourSchemeType& c = ColourScheme;
    const bool shown = HideForDrawing();
    const int16_t colour = GetColor();
    const int16_t font = CurrentFont;
    const int16_t rh = IsShortScreen() ? 15 : 20;
    const int16_t light = IsTwoColour() ? 0 : 15;
    SetFillStyle(SolidFill, c.PanelFill);
    Frame(m.CentreX - 310, m.CentreY - 80, m.CentreX + 310, m.CentreY + 6 * rh, c.FrameLight, c.FrameDark, 1);
    SetColor(light);
    Button(GetMessage(66), m.CentreX - 310, m.CentreY - 81, m.CentreX + 310, c.FrameLight, c.FrameDark, GetColor(),
           0, 0, 2);
    SelectFont(SmallFont, HorizDir, 0);
    StartLinkRows();
    const std::string sample = GetMessage(84).substr(0, 80);
    // Measured once in the small font, so the eight samples share a left edge although their
    // widths differ.
    const int16_t x = m.CentreX - RichTextWidth(sample) / 2;
    for (int16_t i = 0; i <= 7; ++i) {
        DrawRichText(x, (i - 3) * rh + m.CentreY, sample, FontChoices[i], m.MaxX, 0);
        SetColor(light);
    }
    // Preselects the font in use: 7 is entry 2 and so row 3. A font that is not offered selects
    // row 1.
    const int16_t* found = std::find(FontChoices, FontChoices + 8, font);
    ItemSelection selection =
        StartLinkSelection(found == FontChoices + 8 ? 1 : static_cast<int16_t>(1 + (found - FontChoices)), 20);
    // The rows lead just past the last page, where a target chooses a font.
    for (int16_t i = 1; i <= selection.Total(); ++i)
        selection.Items[size_t(i - 1)].Target = static_cast<int16_t>(CurrentIssue().Directory.LastPage + i);
    // Makes the next KeyBar call draw the bar again instead of taking it as still shown.
    KeyBarShown = 0;
    SelectFont(font, HorizDir, 0);
    SetColor(colour);
    ShowAfterDrawing(shown);
    return selection;
}

// Each further rectangle is wider by FrameStep on both sides while top and bottom stay the same,
// so the frames nest sideways only.
void NestedFrame(int16_t count, int16_t left, int16_t top, int16_t right, int16_t bottom)
{
    const bool shown = HideForDrawing();
    for (int16_t i = 0; i < count; ++i)
        Rectangle(left - FrameClearance - FrameStep * i, top, right + FrameClearance + FrameStep * i, bottom);
    ShowAfterDrawing(shown);
}

void ResetWidgets()
{
    KeyBarShown = 0;
    LinkMarkColour = 8;
    std::fill(std::begin(KeyZones), std::end(KeyZones), 0);
}

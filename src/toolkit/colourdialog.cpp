/*
 * Runs a modal loop that edits the current tint in place inside the global ColourScheme, so
 * leaving the dialog keeps the changes. DrawDialog lays out the buttons and stores their hot spots
 * in Spots; ColourDialog waits for a key or a mouse press, ColourAction turns either into a
 * change, and ColourValues repaints the numbers and row markers. A single step reloads one DAC
 * register through ApplyRow, while actions that set both colours call ApplyPaperTint.
 * RecordBookmark holds the bookmark of a loaded record until the caller takes it.
 */
#include "toolkit/colourdialog.h"

#include <cstdio>
#include <vector>

#include "base/state.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/textscreen.h"
#include "store/directory.h"
#include "store/messages.h"
#include "store/issue.h"
#include "toolkit/graph.h"
#include "toolkit/input.h"
#include "toolkit/richtext.h"
#include "toolkit/screen.h"
#include "toolkit/widgets.h"

// Components are on the 0 to 63 scale of the DAC, and the index is the digit key that picks the
// pair.
const ColourPreset ColourPresets[10] = {
    {{0, 0, 0}, {45, 45, 45}},     {{10, 5, 5}, {51, 48, 44}},  {{0, 0, 20}, {28, 48, 46}},
    {{0, 17, 0}, {35, 50, 41}},    {{0, 0, 34}, {13, 49, 50}},  {{50, 50, 50}, {20, 22, 20}},
    {{38, 54, 38}, {20, 26, 20}},  {{14, 58, 58}, {21, 29, 28}}, {{31, 16, 12}, {56, 53, 48}},
    {{5, 15, 30}, {40, 50, 60}},
};

int16_t ColourRow = 1;
// Empty until a load succeeds; a later failed load leaves the earlier bookmark here.
static std::optional<int16_t> RecordBookmark;
// The hot spots of the dialog as drawn (Spots[0] is spot 1).
static std::vector<DrawnLink> Spots;

namespace {

constexpr uint8_t MaxDac = 63;
constexpr int16_t ButtonLight = 9, ButtonDark = 0, RightEdge = 605;

// Hot spots of the dialog's links, in the order they are drawn.
enum : int16_t {
    // The numbers follow the order in which the links are drawn and also index SpotKeys, so a new
    // or moved button means changing all three together. Digit d is spot 6 + d, which puts 9 at
    // spot 15, just before SpotSave.
    SpotInk = 1, SpotPaper = 2, SpotEsc = 3, SpotRow = 4, SpotSwap = 5, SpotDigit0 = 6, SpotSave = 16,
    SpotLoad = 17, SpotRandom = 18, SpotMinusRed = 19, SpotPlusRed = 22, SpotLast = 24,
};
// The key each hot spot stands for.
const uint8_t SpotKeys[SpotLast + 1] = {0,   0,   0,   27,  'C', 'I', '0', '1', '2', '3', '4', '5', '6',
                                        '7', '8', '9', 'S', 'L', 13,  'r', 'g', 'b', 'R', 'G', 'B'};

TintType& CurrentTint()
{
    ColourSchemeType& c = ColourScheme;
    // The mask keeps the index within four entries: 5 selects entry 1. The result is a reference,
    // so writes reach the scheme itself.
    return c.TintTable[c.TintIndex & 3];
}

uint8_t* RowValues(int16_t row)
{
    // Points at red, green and blue in that order; a row other than 0 means paper.
    return row == 0 ? CurrentTint().Ink : CurrentTint().Paper;
}

void ApplyRow(int16_t row)
{
    const ColourSchemeType& c = ColourScheme;
    const uint8_t* v = RowValues(row);
    SetRGBPalette(row == 0 ? c.InkDacRegister : c.PaperDacRegister, v[0], v[1], v[2]);
}

void PutWord(uint8_t*& at, int16_t value)
{
    *at++ = uint8_t(uint16_t(value) & 0xFF);
    *at++ = uint8_t(uint16_t(value) >> 8);
}

int16_t GetWord(const uint8_t*& at)
{
    // Low byte first, as PutWord writes it: the bytes FE FF give -2.
    const int16_t v = int16_t(at[0] | at[1] << 8);
    at += 2;
    return v;
}

// The program's own words before the catalogue's "could not save / load the colours".
std::string FileErrorPrefix()
{
    return "Error en el fichero " + GetMessage(79);
}

void Caption(std::string_view text, int16_t x, int16_t y, int16_t right, int16_t colour, int16_t align)
{
    Button(text, x, y, right, ButtonLight, ButtonDark, colour, 0, align, 0);
}

// Three step buttons after a label: " r ", " g ", " b " or their capitals.
void StepRow(int16_t label, const char* letters)
{
    // ElementY is kept before the first caption because drawing moves the element position on, and
    // the whole row has to share one y.
    const int16_t y = ElementY;
    Caption(GetMessage(label), 35, y, 0, 11, 0);
    const int16_t x0 = ElementX;
    // Three equal shares less a gap of 2 pixels: with x0 at 125, (605 - 125) / 3 - 2 gives 158.
    // The last button runs to RightEdge instead, which takes up the remainder of the division.
    const int16_t w = int16_t((RightEdge - x0) / 3 - 2);
    for (int i = 0; i < 3; ++i) {
        const std::string text = std::string("\x0E\x18 ") + letters[i] + " \x14\x11";
        const int16_t right = i == 2 ? RightEdge : int16_t(ElementX + w);
        Caption(text, ElementX, y, right, 11, 0);
    }
}

void DrawDialog()
{
    const ScreenMetricsType& m = ScreenMetrics;
    const ColourSchemeType& c = ColourScheme;
    SetColor(15);
    SetFillStyle(SolidFill, c.PanelFill);
    Frame(20, 22, 620, int16_t(m.MaxY - 22), c.FrameLight, c.FrameDark, 1);
    SelectFont(0, HorizDir, 0);
    ColourValues(true);

    // The preview is painted in the Ink and Paper colours themselves, so reloading their DAC
    // registers recolours it without a redraw.
    SetFillStyle(SolidFill, c.Paper);
    SetColor(c.Ink);
    Bar(54, 218, 586, 306);
    for (int16_t i = 1; i <= 5; ++i) {
        // Each pass is wider but lower than the one before: i = 1 spans 107..139 by 263..293, i =
        // 5 spans 103..143 by 267..289.
        Rectangle(int16_t(108 - i), int16_t(262 + i), int16_t(138 + i), int16_t(294 - i));
        Circle(520, 278, uint16_t(4 * i));
    }
    DrawCentredText(GetMessage(54), 0, 260, m.CentreX);
    DrawCentredText(GetMessage(55), 0, 274, m.CentreX);

    SetColor(11);
    SetFillStyle(SolidFill, 1);
    Caption(GetMessage(40), 35, 100, 0, 15, 0);
    Caption(GetMessage(39), 126, 100, 507, 15, 0);
    Caption(GetMessage(49), RightEdge, 100, 0, 15, 2);

    int16_t y = ElementY;
    Caption(GetMessage(32), 35, y, 0, 11, 0);
    const int16_t x0 = ElementX;
    const int16_t w = int16_t((RightEdge - x0) / 10 - 2);
    for (int d = 0; d <= 9; ++d) {
        const std::string text = std::string("\x0E ") + char('0' + d) + " \x11";
        Caption(text, ElementX, y, d == 9 ? RightEdge : int16_t(ElementX + w), 15, 0);
    }
    y = ElementY;
    Caption(GetMessage(33), 35, y, 0, 11, 0);
    Caption(GetMessage(34), ElementX, y, int16_t(ElementX + (RightEdge - ElementX) / 2), 15, 0);
    Caption(GetMessage(35), ElementX, y, RightEdge, 15, 0);
    y = ElementY;
    Caption(GetMessage(36), 35, y, RightEdge, 15, 0);
    StepRow(50, "rgb");
    StepRow(51, "RGB");
    // Read after the last caption, when all links of the dialog have their rows.
    Spots = LinkRowsUpTo(int16_t(NextLinkRow() - 1));
}

// The hot spot under a pressed mouse button, or 0.
int16_t SpotUnderMouse()
{
    // The second bound keeps the result a valid index into SpotKeys even if more links were drawn.
    // Box edges count as inside.
    for (int16_t k = 1; k <= int16_t(Spots.size()) && k <= SpotLast; ++k) {
        const DrawnLink& spot = Spots[size_t(k - 1)];
        if (MouseX >= spot.Left && MouseX <= spot.Right && MouseY >= spot.Top && MouseY <= spot.Bottom)
            return k;
    }
    return 0;
}

void Step(int component, int delta)
{
    uint8_t& v = RowValues(ColourRow)[component];
    // Checked before the change because the component is an unsigned byte: one step below 0 would
    // store 255.
    if ((delta < 0 && v == 0) || (delta > 0 && v == MaxDac)) {
        Beep();
        return;
    }
    v = uint8_t(v + delta);
    ApplyRow(ColourRow);
}

void ShowLoadError()
{
    const ScreenMetricsType& m = ScreenMetrics;
    const int16_t colour = GetColor();
    SetColor(15);
    DrawCentredText(FileErrorPrefix() + GetMessage(14), 0, 4, m.CentreX);
    SetColor(colour);
}

}  // namespace

void Beep()
{
    // The bell of the console: a short tone of the speaker.
    Sound(800);
    Delay(100);
    NoSound();
    // Drops the repeats that pile up during the tone, so a step key held at its limit does not
    // queue a series of beeps.
    FlushKeys();
}

uint16_t SaveColourRecord()
{
    const std::string name = SettingsFileName();
    if (name.empty())
        return ErrPathNotFound;
    // Nine words, 18 bytes: bookmark, three ink and three paper values, cursor shape, font.
    // LoadColourRecord reads the first seven in the same order, so new words belong at the end,
    // with ColourRecordWords raised to make room.
    uint8_t record[ColourRecordWords * 2];
    uint8_t* at = record;
    const TintType& t = CurrentTint();
    PutWord(at, Bookmark);
    for (uint8_t v : t.Ink) PutWord(at, v);
    for (uint8_t v : t.Paper) PutWord(at, v);
    PutWord(at, CursorShape);
    PutWord(at, CurrentFont);
    uint16_t error = 0;
    const int handle = DosCreate(name, true, &error);
    if (handle < 0)
        return error;
    DosWrite(handle, record, sizeof record, &error);
    // Kept apart so that closing cannot overwrite a write error; a failure that shows up at
    // closing is still returned when the write reported none.
    uint16_t closeError = 0;
    DosClose(handle, &closeError);
    return error != 0 ? error : closeError;
}

uint16_t LoadColourRecord(int16_t& loadedBookmark)
{
    const std::string name = SettingsSourceName(GetMessage(79));
    if (name.empty())
        return ErrPathNotFound;
    uint16_t error = 0;
    const int handle = DosOpen(name, DosAccess::Read, &error);
    if (handle < 0)
        return error;
    uint8_t record[ColourRecordLoadWords * 2];
    const int got = DosRead(handle, record, sizeof record, &error);
    uint16_t closeError = 0;
    DosClose(handle, &closeError);
    if (error != 0)
        return error;
    // A short file or one with values no reader writes is refused as a whole.
    if (got < int(sizeof record))
        return ErrDiskRead;
    const uint8_t* at = record;
    const int16_t bookmark = GetWord(at);
    TintType t{};
    // Accepts the two special values, or a page from -2 up to the last page of the current issue.
    bool ok = bookmark == NoBookmark || bookmark == HistoryPage ||
              (bookmark >= -2 && bookmark <= int(CurrentIssue().Directory.LastPage));
    // Values are gathered in the local tint while ok remembers a bad one. Narrowing to a byte
    // before the verdict does no harm, since a refused tint is thrown away.
    for (uint8_t& v : t.Ink) {
        const int16_t w = GetWord(at);
        ok = ok && w >= 0 && w <= MaxDac;
        v = uint8_t(w);
    }
    for (uint8_t& v : t.Paper) {
        const int16_t w = GetWord(at);
        ok = ok && w >= 0 && w <= MaxDac;
        v = uint8_t(w);
    }
    if (!ok)
        return ErrDiskRead;
    // Nothing outside this function is changed before this point, so a refused record leaves the
    // tint and the caller's bookmark as they were.
    loadedBookmark = bookmark;
    CurrentTint() = t;
    return 0;
}

void ColourValues(bool first)
{
    const ColourSchemeType& c = ColourScheme;
    TextSettingsType text;
    GetTextSettings(&text);
    SetTextJustify(CenterText, TopText);
    for (int16_t i = 1; i <= 2; ++i) {
        const uint8_t* v = RowValues(int16_t(i - 1));
        for (int16_t j = 4; j <= 6; ++j) {
            SetColor(ColourRow == i - 1 ? 14 : 15);
            SetFillStyle(SolidFill, c.PanelFill);
            // For row 1 and j = 4 the box spans 312..334 by 38..55, and its number is centred on x
            // = 323.
            Box(int16_t(78 * j), int16_t(32 * i + 6), int16_t(78 * j + 22), int16_t(32 * i + 23));
            char number[8];
            // Values are 0..63: two digits, centred, fit the box (three padded ones did not).
            std::snprintf(number, sizeof number, "%d", v[j - 4]);
            OutTextXY(int16_t(78 * j + 11), int16_t(32 * i + 11), number);
        }
    }
    SetTextJustify(text.Horiz, text.Vert);
    SetColor(15);
    DrawShape(255, 35, ShapeArrowRight, 6.0, 6.2, SolidFill, ColourRow == 0 ? 12 : 3, ColourRow == 0 ? 9 : 3, 0);
    DrawShape(255, 66, ShapeArrowRight, 6.0, 6.2, SolidFill, ColourRow == 1 ? 12 : 3, ColourRow == 1 ? 9 : 3, 0);
    // The end of a link sets the colour to Ink, so each label sets its own colour.
    SetColor(15);
    const std::string ink = GetMessage(47), paper = GetMessage(48);
    // The link marks 0E and 11 go in on the first drawing alone; with them, each repaint would
    // register the two labels as links again.
    DrawCentredText(first ? "\x0E" + ink + "\x11" : ink, 0, 35, 190);
    SetColor(15);
    DrawCentredText(first ? "\x0E" + paper + "\x11" : paper, 0, 66, 190);
    SetColor(15);
    // Each letter stands 11 pixels left of its value box: 312 - 11 = 301, then steps of 78.
    const int16_t letterX[3] = {301, 379, 457};
    for (int k = 0; k < 3; ++k) {
        OutTextXY(letterX[k], 38, std::string(1, "RGB"[k]));
        OutTextXY(letterX[k], 70, std::string(1, "RGB"[k]));
    }
}

bool ColourAction(uint8_t key, int16_t hotSpot)
{
    // The two row labels have no key in SpotKeys, so they are handled before the lookup.
    if (hotSpot == SpotInk || hotSpot == SpotPaper) {
        ColourRow = int16_t(hotSpot - 1);
        return true;
    }
    // A hot spot replaces whatever key was passed, after which mouse and keyboard share the same
    // switch.
    if (hotSpot > 0 && hotSpot <= SpotLast)
        key = SpotKeys[hotSpot];
    TintType& t = CurrentTint();
    switch (key) {
    case 27: return false;
    case 'C': case 'c': ColourRow = int16_t(1 - ColourRow); break;
    case 'I': case 'i':
        for (int k = 0; k < 3; ++k) {
            const uint8_t v = t.Ink[k];
            t.Ink[k] = t.Paper[k];
            t.Paper[k] = v;
        }
        ApplyPaperTint();
        break;
    case 'S': case 's':
        if (SaveColourRecord() != 0)
            MessageBox(FileErrorPrefix() + GetMessage(13));
        break;
    case 'L': case 'l': {
        int16_t bookmark = NoBookmark;
        if (LoadColourRecord(bookmark) != 0)
            ShowLoadError();
        else
            RecordBookmark = bookmark;
        // Runs after a failed load too, where it applies the unchanged tint.
        ApplyPaperTint();
        break;
    }
    case 13:
        for (int k = 0; k < 3; ++k) {
            t.Ink[k] = uint8_t(Random(MaxDac));
            t.Paper[k] = uint8_t(Random(MaxDac));
        }
        ApplyPaperTint();
        break;
    // Lower case letters take one step down, capitals one step up, on the row selected in
    // ColourRow.
    case 'r': Step(0, -1); break;
    case 'g': Step(1, -1); break;
    case 'b': Step(2, -1); break;
    case 'R': Step(0, 1); break;
    case 'G': Step(1, 1); break;
    case 'B': Step(2, 1); break;
    default:
        if (key >= '0' && key <= '9') {
            const ColourPreset& p = ColourPresets[key - '0'];
            for (int k = 0; k < 3; ++k) {
                t.Ink[k] = p.Ink[k];
                t.Paper[k] = p.Paper[k];
            }
            ApplyPaperTint();
        }
        break;
    }
    return true;
}

std::optional<int16_t> LoadedRecordBookmark()
{
    return RecordBookmark;
}

std::optional<int16_t> ColourDialog()
{
    HideCursor();
    StartLinkRows();
    ColourRow = 1;
    RecordBookmark.reset();
    const int16_t font = CurrentFont, colour = GetColor();
    FillSettingsType fill;
    GetFillSettings(&fill);
    DrawDialog();
    ShowCursor();

    bool open = true;
    while (open) {
        do
            PollMouse();
        while (!KeyWaiting() && MouseButtons == 0);
        int16_t spot = 0;
        uint8_t key = 0;
        if (KeyWaiting()) {
            // The space is peeked at, not read, so it is still in the buffer when the dialog
            // returns.
            if (PeekKeyChar() == ' ')
                break;
            key = ReadKeyByte();
            // A zero byte announces an extended key. Its second byte is read and dropped here, or
            // it would be taken for a letter on the next pass.
            if (key == 0) {
                ReadKeyByte();
                continue;
            }
        } else {
            spot = SpotUnderMouse();
            if (spot == 0)
                continue;
        }
        open = ColourAction(key, spot);
        HideCursor();
        ColourValues(false);
        ShowCursor();
        // The spots that toggle or randomise wait longer, so one press is less likely to act
        // twice. The others repeat quickly while the button is held.
        if (spot != 0)
            Delay(spot == SpotRow || spot == SpotSwap || spot == SpotRandom ? 400 : 100);
    }
    // open is still true when a space ended the loop, and flushing then would lose the space left
    // for the caller.
    if (!open)
        FlushKeys();
    SetColor(colour);
    SetFillStyle(fill.Pattern, fill.Color);
    SelectFont(font, HorizDir, 0);
    return RecordBookmark;
}

void ResetColourDialog()
{
    ColourRow = 1;
    RecordBookmark.reset();
}

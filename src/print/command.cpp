#include "print/command.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "base/state.h"
#include "layout/interpreter.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/textscreen.h"
#include "print/printer.h"
#include "store/directory.h"
#include "store/messages.h"
#include "store/issue.h"
#include "toolkit/graph.h"
#include "toolkit/input.h"
#include "toolkit/richtext.h"
#include "toolkit/screen.h"
#include "toolkit/widgets.h"

namespace {

// Shown when the printer or the file cannot be opened.
const char PrintFailureText[] = "No se puede abrir la salida de la impresi\xA2n";
// The destination captions (links to rows 1 and 2): the key and what it chooses.
const char DiskCaption[] = "\x0E D fichero \x11";
const char PrinterCaption[] = "\x0E I impresora \x11";
// Shown for a file name that is one of the reader's own files.
const char ReaderFileText[] = "Ese fichero es de la revista: elija otro nombre";

enum : int16_t {
    MsgDialogFailure = 20, MsgSpecialPage = 24, MsgFirstPage = 44, MsgLastPage = 45, MsgCorrect = 46,
    MsgPages = 57, MsgPagesTo = 58, MsgPrintOn = 59, MsgSaveIn = 60, MsgFileName = 61, MsgEscape = 85,
    MsgAccept = 86, MsgDevice = 87,
};
// Rows of the link table that answer the dialog.
enum : int16_t { RowDisk = 1, RowPrinter = 2, RowEscape = 3, RowFirst = 4, RowLast = 5, RowConfirm = 6 };
constexpr int16_t RowLeft = 80;

int16_t RowTop;   // top of the next row
int16_t RowsInUse = 0;   // the link rows a click may hit: 1 .. RowsInUse

// A plain peek: typed-ahead keys skip the drawing of prompt rows.
bool KeyIsWaiting()
{
    KeyStroke k;
    return BiosPeekKey(k);
}

void ButtonAt(const std::string& text, int16_t x, int16_t y, int16_t right, int16_t hAlign)
{
    const ColourSchemeType& c = ColourScheme;
    Button(text, x, y, right, c.FrameLight, c.FrameDark, 11, 0, hAlign, 0);
}

// Separator at the left edge of a button that follows another in the row.
void Separator(int16_t x, int16_t bottom)
{
    Line(x, int16_t(RowTop + 1), x, bottom);
}

// The prompt button of a row, an optional right-aligned caption and the outline; RowTop
// moves to the row's bottom. A row ends where its buttons leave ElementY, two pixels below
// them, so the outline runs one pixel outside the buttons on every side.
// The space between a row's prompt and its right caption, where the typed field lies.
int16_t FieldLeft, FieldRight;

// The row's space between its buttons is filled like the buttons, so that typed text and
// hints stand on the dialog, not on the page below it.
void DrawRow(const std::string& prompt, const std::string& right)
{
    const ScreenMetricsType& m = ScreenMetrics;
    ButtonAt(prompt, RowLeft, int16_t(RowTop + 1), 0, 0);
    const int16_t bottom = ElementY;
    FieldLeft = int16_t(ElementX - 1);
    FieldRight = int16_t(m.MaxX - 80);
    if (!right.empty()) {
        ButtonAt(right, int16_t(m.MaxX - 80), int16_t(RowTop + 1), 0, 2);
        FieldRight = int16_t(ElementX);
        Separator(int16_t(ElementX + 1), bottom);
    }
    if (FieldRight > FieldLeft)
        Bar(FieldLeft, int16_t(RowTop + 1), FieldRight, int16_t(bottom - 2));
    Rectangle(RowLeft - 1, RowTop, int16_t(m.MaxX - 79), int16_t(bottom - 1));
    RowTop = bottom;
}

// The link row under a click, or 0.
int16_t ClickedRow()
{
    PollMouse();
    if (MouseButtons == 0) return 0;
    int16_t item = 0;
    bool hit = HitTest(HitModes::List, LinkRowsUpTo(RowsInUse), item);
    while (MouseButtons != 0)
        PollMouse();
    return hit ? item : 0;
}

void Tone(int milliseconds)
{
    Sound(44);
    Delay(milliseconds);
    NoSound();
}

std::string PageLabel(int16_t p)
{
    return p < 1 ? "I" : std::to_string(p);
}

// The fields are drawn in the 8 x 8 font from their top-left corner, one cell a character.
void DrawPen(int16_t x, int16_t y, const std::string& text)
{
    OutTextXY(x, y, text);
}

// Waits for a typed character or a click on a link row: gives the character, or 0 with
// the row. The second byte of an extended key is read and dropped.
uint8_t NextKeyOrRow(int16_t& row)
{
    for (;;) {
        if (KeyWaiting()) {
            const uint8_t ch = ReadKeyByte();
            if (ch != 0) return ch;
            ReadKeyByte();
        } else if ((row = ClickedRow()) != 0) {
            return 0;
        }
    }
}

// Waits for the destination: 'D', 'I', or 27.
uint8_t AskDestination()
{
    for (;;) {
        int16_t row = 0;
        uint8_t ch = NextKeyOrRow(row);
        if (ch >= 'a' && ch <= 'z') ch = uint8_t(ch - 32);
        if (ch == 'D' || row == RowDisk) return 'D';
        if (ch == 'I' || row == RowPrinter) return 'I';
        if (ch == 27) FlushKeys();
        if (ch == 27 || row == RowEscape) return 27;
    }
}

// A page row: prompt, the accept caption (link row `row`), the default value; then the
// input. Gives PageNumberInput's result.
int16_t AskPage(int16_t prompt, int16_t row, const std::string& shown)
{
    const ScreenMetricsType& m = ScreenMetrics;
    const int16_t top = RowTop;
    if (!KeyIsWaiting()) {
        StartLinkRows(row);
        DrawRow(GetMessage(prompt), GetMessage(MsgAccept));
        DrawPen(int16_t(m.CentreX + 15), int16_t(top + 6), shown);
        RowsInUse = row;
        // The hint stands in its own row, between the field and the accept caption, where
        // it covers neither the prompt nor the typed page.
        if (!KeyIsWaiting()) {
            const int16_t font = CurrentFont;
            SelectFont(4, HorizDir, 0);
            const int16_t right = int16_t(FieldRight - 6), left = int16_t(m.CentreX + 15 + 8 * PageTextMax + 2);
            // Where the whole hint does not fit, its short form: the key and what it gives.
            for (const std::string& hint : {"(Use I para " + GetMessage(MsgSpecialPage) + ")",
                                            "(" + GetMessage(MsgSpecialPage) + ")"}) {
                const int16_t w = RichTextWidth(hint);
                if (right - w >= left) {
                    DrawCentredText(hint, 0, int16_t(top + 2), int16_t(right - w / 2));
                    break;
                }
            }
            SelectFont(font, HorizDir, 0);
        }
    } else {
        RowsInUse = row;
    }
    MoveTo(int16_t(m.CentreX + 15), int16_t(top + 6));
    return PageNumberInput();
}

// Waits for the printer confirmation: true for I (or its caption), false for Escape.
bool ConfirmPrinter()
{
    for (;;) {
        int16_t row = 0;
        const uint8_t ch = NextKeyOrRow(row);
        const bool yes = ch == 'i' || ch == 'I' || row == RowConfirm;
        if (yes || ch == 27 || row == RowEscape) {
            FlushKeys();
            return yes;
        }
    }
}

bool FileNameCharacter(uint8_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ':' || c == '\\' ||
           c == '.' || c == '-' || c == '_';
}

// Reads the file name at the pen; false for Escape.
bool AskFileName(std::string& name)
{
    int16_t x = GetX();
    const int16_t y = GetY();
    name.clear();
    for (;;) {
        if (KeyWaiting()) {
            uint8_t ch = ReadKeyByte();
            if (ch == 0) {
                ReadKeyByte();
            } else if (ch == 13) {
                return true;
            } else if (ch == 27) {
                return false;
            } else if (ch == 8) {
                if (!name.empty()) {
                    x = int16_t(x - 8);
                    Bar(x, y, int16_t(x + 7), int16_t(y + 7));
                    name.pop_back();
                }
            } else if (FileNameCharacter(ch) && name.size() < size_t(FileNameMax)) {
                name.push_back(char(ch));
                DrawPen(x, y, std::string(1, char(ch)));
                x = int16_t(x + 8);
            }
            continue;
        }
        switch (ClickedRow()) {
        case RowConfirm: return true;
        case RowEscape: return false;
        default: break;
        }
    }
}

// Opens the output; shows the failure box and gives -1 when it cannot be opened.
int OpenOutput(bool printer, const std::string& name)
{
    uint16_t error = 0;
    // The text file goes to a new file beside the old one that the close renames over it, so
    // a failed write leaves the old file as it was.
    int handle = DosCreate(printer ? GetMessage(MsgDevice) : name, !printer, &error);
    if (handle >= 0 && error == 0) return handle;
    std::string text = PrintFailureText;
    if (!printer) text += ".  " + GetMessage(MsgDialogFailure);
    MessageBox(text);
    return -1;
}

}  // namespace

bool (*IsReaderFile)(const std::string& dosName) = nullptr;

int16_t PageNumberInput()
{
    const int16_t last = int16_t(CurrentIssue().Directory.LastPage);
    const int16_t x = GetX(), y = GetY();
    std::string text;
    bool typed = false, valid = false, accepted = false;
    uint8_t lastKey = 0;
    auto redraw = [&]() {
        Bar(x, y, int16_t(x + 31), int16_t(y + 7));
        DrawPen(x, y, text);
    };
    while (!accepted && lastKey != 13 && lastKey != 'I') {
        if (KeyWaiting()) {
            uint8_t ch = ReadKeyByte();
            if (ch == 0) {
                ReadKeyByte();
                continue;
            }
            // Escape is looked for in the key that is read: a key can arrive at the poll
            // of KeyWaiting, after a peek for Escape has found nothing.
            if (ch == 27) {
                FlushKeys();
                return int16_t(last + 1);
            }
            if (ch == 'i') ch = 'I';
            lastKey = ch;
            if ((ch >= '0' && ch <= '9') || ch == 'I') {
                if (!typed) text.clear();
                typed = true;
                if (text.size() < size_t(PageTextMax)) text.push_back(char(ch));
                redraw();
                valid = true;
            } else if (ch == 8) {
                if (!text.empty()) {
                    text.pop_back();
                    redraw();
                } else {
                    valid = false;
                }
            }
            continue;
        }
        const int16_t row = ClickedRow();
        if (row == RowFirst || row == RowLast) {
            Delay(400);
            accepted = true;
        } else if (row == RowEscape) {
            return int16_t(last + 1);
        }
    }
    if (!valid || text.empty()) return 0;
    if (lastKey == 'I') return -1;
    const int value = std::stoi(text);
    if (value > last) {
        Tone(300);
        return last;
    }
    return int16_t(value);
}

int16_t PrintDialogRows()
{
    return RowsInUse;
}

void PrintCommand(int16_t)
{
    const ScreenMetricsType& m = ScreenMetrics;
    const int16_t lastPage = int16_t(CurrentIssue().Directory.LastPage);
    const int16_t savedFont = CurrentFont;
    const int16_t savedColour = GetColor();
    FillSettingsType savedFill;
    GetFillSettings(&savedFill);
    SelectFont(0, HorizDir, 0);
    SetColor(0);
    SetFillStyle(SolidFill, 3);
    HideCursor();
    auto finish = [&]() {
        SetFillStyle(savedFill.Pattern, savedFill.Color);
        SetColor(savedColour);
        SelectFont(savedFont, HorizDir, 0);
        ShowCursor();
    };

    // Destination row: the prompt, D, I and the Escape link.
    RowTop = int16_t(m.BarHeight + 1);
    StartLinkRows(RowDisk);
    ButtonAt(GetMessage(MsgPrintOn), RowLeft, int16_t(RowTop + 1), 0, 0);
    const int16_t bottom = ElementY;
    // Each letter says what it chooses; the buttons are at least a fifth of the row wide.
    const int16_t width = int16_t((m.MaxX - ElementX - 80) / 5);
    for (const char* letter : {DiskCaption, PrinterCaption}) {
        const int16_t left = ElementX;
        const int16_t w = int16_t(8 * (std::string_view(letter).size() - 2 + 2));
        ButtonAt(letter, left, int16_t(RowTop + 1), int16_t(left + std::max(width, w)), 0);
        Separator(left, bottom);
    }
    const int16_t escapeLeft = ElementX;
    ButtonAt(GetMessage(MsgEscape), escapeLeft, int16_t(RowTop + 1), int16_t(m.MaxX - 80), 0);
    Separator(escapeLeft, bottom);
    Rectangle(RowLeft - 1, RowTop, int16_t(m.MaxX - 79), int16_t(bottom - 1));
    RowTop = bottom;
    RowsInUse = RowEscape;
    ShowCursor();

    const uint8_t destination = AskDestination();
    if (destination == 27) {
        finish();
        return;
    }
    const bool printer = destination == 'I';

    int16_t first = AskPage(MsgFirstPage, RowFirst, "1");
    if (first > lastPage) {
        finish();
        return;
    }
    if (first == 0) first = 1;
    int16_t last = AskPage(MsgLastPage, RowLast, std::to_string(lastPage));
    if (last > lastPage) {
        finish();
        return;
    }
    if (last == 0) last = lastPage;
    else if (last == -1) last = 0;
    if (last < first) {
        Tone(500);
        last = first;
    }
    const std::string summary =
        (GetMessage(MsgPages) + PageLabel(first) + GetMessage(MsgPagesTo) + PageLabel(last)).substr(0, FileNameMax);

    std::string name;
    if (printer) {
        StartLinkRows(RowConfirm);
        DrawRow(summary + GetMessage(MsgCorrect), "\x0E I \x11");
        RowsInUse = RowConfirm;
        FlushKeys();
        if (!ConfirmPrinter()) {
            finish();
            return;
        }
    } else {
        DrawRow(GetMessage(MsgSaveIn) + summary, "");
        const int16_t top = RowTop;
        StartLinkRows(RowConfirm);
        ButtonAt(GetMessage(MsgFileName), RowLeft, int16_t(top + 1), 0, 0);
        const int16_t rowBottom = ElementY;
        const int16_t fieldLeft = ElementX;
        // The input field reaches the accept caption: the name is typed on it.
        ButtonAt(GetMessage(MsgAccept), int16_t(m.MaxX - 80), int16_t(top + 1), 0, 2);
        const int16_t acceptLeft = ElementX;
        ButtonAt(" ", fieldLeft, int16_t(top + 1), acceptLeft, 0);
        Separator(fieldLeft, rowBottom);
        Separator(int16_t(acceptLeft + 1), rowBottom);
        Rectangle(RowLeft - 1, top, int16_t(m.MaxX - 79), int16_t(rowBottom - 1));
        RowTop = rowBottom;
        RowsInUse = RowConfirm;
        MoveTo(int16_t(m.CentreX - 19), int16_t(top + 6));
        if (!AskFileName(name)) {
            finish();
            return;
        }
        if (name.empty()) name = "impr";
        if (IsReaderFile && IsReaderFile(name)) {
            MessageBox(ReaderFileText);   // nothing is written
            finish();
            return;
        }
    }
    const int output = OpenOutput(printer, name);
    if (output < 0) {
        finish();
        return;
    }

    SetFillStyle(savedFill.Pattern, savedFill.Color);
    SetColor(savedColour);
    for (int16_t p = first; p <= last; ++p) {
        if (printer) PrintPage(output, p);
        else WritePageText(output, p);
        if (KeyIsWaiting() && ReadKeyByte() == 27) break;
    }
    uint16_t error = 0;
    DosClose(output, &error);
    finish();
}

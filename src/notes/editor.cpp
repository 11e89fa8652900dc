#include "notes/editor.h"

#include <cmath>
#include <cstring>

#include "base/state.h"
#include "layout/interpreter.h"
#include "notes/storage.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/textscreen.h"
#include "store/messages.h"
#include "toolkit/graph.h"
#include "toolkit/input.h"
#include "toolkit/richtext.h"
#include "toolkit/screen.h"
#include "toolkit/widgets.h"

NoteCursorType NoteCursor;
bool NoteModified = false;

namespace {

constexpr int64_t LowDiskSpace = 1024;
constexpr int ShownDirLength = 28;
constexpr uint8_t NoteColour = 10;
constexpr uint8_t ScanShiftF5 = 0x58, ScanCtrlLeft = 0x73, ScanCtrlRight = 0x74, ScanCtrlEnd = 0x75,
                  ScanCtrlHome = 0x77;

// The text grid: line k, column c has its pen at (GridX + 8c, GridY + (k - 1) LineHeight).
int16_t GridX = 55, GridY = 32;

int16_t Round(double v)
{
    return int16_t(std::lround(v));
}

int16_t TextFont()
{
    return IsShortScreen() ? 0 : 11;
}

// The note is the user's own text: no byte of it is an inline code (an underscore would be
// the rule across the column, 158 a colour change), so each is drawn as its glyph in its cell.
void DrawNoteText(int16_t x, int16_t y, const std::string& text)
{
    DrawPlainText(x, y, text, TextFont());
}

int Length()
{
    return NoteLineLength(NoteCursor.Line);
}

// Column after the line's text (1 for an empty line).
int16_t EndColumn(int k)
{
    return int16_t(NoteLineLength(k) + 1);
}

// Puts b in at column c of the current line, moving the rest right; a full line (column
// 64 in use) takes nothing.
void InsertAt(int c, uint8_t b)
{
    const int k = NoteCursor.Line;
    if (c > NoteColumns || NoteChar(k, NoteColumns) != ' ')
        return;
    for (int i = NoteColumns; i > c; --i)
        NoteChar(k, i) = NoteChar(k, i - 1);
    NoteChar(k, c) = b;
}

void RemoveAt(int c)
{
    const int k = NoteCursor.Line;
    for (int i = c; i < NoteColumns; ++i)
        NoteChar(k, i) = NoteChar(k, i + 1);
    NoteChar(k, NoteColumns) = ' ';
}

// From the column of the edit to the right edge the line is cleared and its text drawn
// again (clearing only from where the cursor ends would leave an inserted letter drawn
// over the one it pushed on).
void RedrawLine(int from)
{
    const ScreenMetricsType& m = ScreenMetrics;
    const int k = NoteCursor.Line;
    const int16_t base = int16_t(GridY + k * m.LineHeight);
    Bar(int16_t(GridX + 8 * from), int16_t(base - Round(10 * m.YScale)), int16_t(GridX + 520),
        int16_t(base + Round(2 * m.YScale)));
    const int16_t colour = GetColor();
    SetColor(NoteColour);
    DrawNoteText(int16_t(GridX + 8), int16_t(base - m.LineHeight), NoteLineText(k));
    SetColor(colour);
}

void TypeCharacter(uint8_t ch)
{
    if (NoteCursor.Column > NoteColumns)
        return;
    if (NoteCursor.Column == Length() + 1)
        NoteChar(NoteCursor.Line, NoteCursor.Column) = ch == ' ' ? HardBlank : ch;
    else
        InsertAt(NoteCursor.Column, ch);
    RedrawLine(NoteCursor.Column);
    NoteCursor.Column++;
}

void ToLine(int k)
{
    NoteCursor.Line = int16_t(k);
    NoteCursor.Column = EndColumn(k);
}

bool IsSpaceAtCursor()
{
    return NoteCursor.Column > NoteColumns || NoteChar(NoteCursor.Line, NoteCursor.Column) == ' ';
}

// Ignored characters: the control bytes without a key of the editor, and the bytes from
// 176 up, which the note keeps for its own blanks and the page codes.
bool IgnoredCharacter(uint8_t ch)
{
    return (ch >= 1 && ch <= 7) || (ch >= 10 && ch <= 12) || (ch >= 14 && ch <= 24) || ch == 26 ||
           (ch >= 28 && ch <= 31) || ch >= 176;
}

NoteKeyResults EditExtended(uint8_t scan)
{
    NoteCursorType& c = NoteCursor;
    switch (scan) {
    case ScanF5: return NoteKeyResults::Save;
    case ScanShiftF5: return NoteKeyResults::Delete;
    case ScanDel: {
        std::string line = NoteLineText(c.Line);
        if (c.Column <= NoteColumns)
            line.erase(size_t(c.Column - 1), 1);
        SetNoteLine(c.Line, line);
        NoteModified = true;
        RedrawLine(c.Column);
        break;
    }
    case ScanLeft:
        if (c.Column > 1) c.Column--;
        break;
    case ScanRight:
        if (c.Column < Length() + 1) c.Column++;
        break;
    case ScanHome: c.Column = 1; break;
    case ScanEnd: c.Column = EndColumn(c.Line); break;
    case ScanUp:
        if (c.Line > 1) ToLine(c.Line - 1);
        break;
    case ScanDown:
        if (c.Line < NoteLines) ToLine(c.Line + 1);
        break;
    case ScanCtrlLeft:
        if (c.Column > 1) c.Column--;
        while (!IsSpaceAtCursor() && c.Column > 1)
            c.Column--;
        break;
    case ScanCtrlRight:
        if (c.Column < Length() + 1) c.Column++;
        while (!IsSpaceAtCursor() && c.Column != Length() + 1)
            c.Column++;
        break;
    case ScanCtrlHome:
        c.Line = 1;
        c.Column = 1;
        break;
    case ScanCtrlEnd:
        c.Line = NoteLines;
        while (NoteLineLength(c.Line) == 0 && c.Line > 1)
            c.Line--;
        c.Column = EndColumn(c.Line);
        break;
    default: break;
    }
    return NoteKeyResults::Edit;
}

// The key, waited for with the cursor blinking in exclusive-or mode; the cursor is off
// again when the key is read.
void ReadNoteKey(uint8_t& ch, uint8_t& scan)
{
    const ScreenMetricsType& m = ScreenMetrics;
    const int16_t colour = GetColor();
    SetColor(m.MaxColour);
    SetWriteMode(XorPut);
    if (!KeyWaiting()) {
        const int16_t x = int16_t(GridX + 8 * NoteCursor.Column);
        const int16_t y = int16_t(GridY + NoteCursor.Line * m.LineHeight);
        int draws = 0;
        do {
            Line(x, y, int16_t(x + 8), y);
            ++draws;
            for (int i = 0; i < 20 && !KeyWaiting(); ++i)
                Delay(10);
        } while (!(KeyWaiting() && draws % 2 == 0));
    }
    SetWriteMode(CopyPut);
    SetColor(colour);
    scan = 0;
    ch = ReadKey();
    if (ch == 0)
        scan = ReadKey();
}

void DrawNoteWindow(int16_t x, int16_t y)
{
    const ScreenMetricsType& m = ScreenMetrics;
    const ColourSchemeType& s = ColourScheme;
    SetColor(0);
    SetFillStyle(SolidFill, s.PanelFill);
    const int16_t bottom = int16_t(y + Round(268 * m.YScale));
    Frame(int16_t(x - 484), int16_t(y + 1), int16_t(x + 44), bottom, s.FrameLight, s.FrameDark, 0);
    // The caption also names the editor's keys (message 68).
    Button(GetMessage(122) + "   " + GetMessage(68), int16_t(x - 484), int16_t(bottom + 1), int16_t(x + 44),
           s.FrameLight, s.FrameDark, 11, 0, 0, 0);
    Button(DiskLineText(DosDiskFree(NotesDir)), int16_t(x - 484), int16_t(ElementY - 1), int16_t(x + 44), s.FrameLight,
           s.FrameDark, 11, 0, 0, 0);
    if (!IsShortScreen())
        Rectangle(int16_t(x - 485), y, int16_t(x + 45), int16_t(ElementY - 1));
    SetColor(NoteColour);
    for (int k = 1; k <= NoteLines; ++k)
        for (int c = 1; c <= NoteColumns; ++c)
            DrawNoteText(int16_t(GridX + 8 * c), int16_t(GridY + (k - 1) * m.LineHeight),
                         std::string(1, char(NoteChar(k, c))));
}

// hadNote: the page's bit before the window opened.
void CloseNote(NoteKeyResults how, bool hadNote)
{
    const std::string file = NoteFileName(CurrentPage);
    if (how == NoteKeyResults::Delete) {
        NoteModified = true;
        SetNoteMark(CurrentPage, 0);
        ClearNoteText();
        DeleteNoteFile(file);
    } else if (how == NoteKeyResults::Cancel) {
        // Nothing is written, so the bit goes back to what the files say: a page whose note
        // was never saved must not be marked (the index saved at the end would keep it).
        NoteModified = false;
        SetNoteMark(CurrentPage, hadNote ? 1 : 0);
        if (!hadNote) return;
    }
    bool empty = true;
    for (int k = 1; k <= NoteLines; ++k)
        empty = empty && NoteLineLength(k) == 0;
    if (!empty && NoteModified)
        SaveNoteText(file);
    if (empty) {
        ClearNoteText();
        SetNoteMark(CurrentPage, 0);
    }
    if (NoteModified) {
        if (LastNoteResult != 0)
            SetNoteMark(CurrentPage, 0);
        else
            SaveNoteIndex(NoteIndexName());
    }
}

}  // namespace

NoteKeyResults EditNoteKey(uint8_t ch, uint8_t scan)
{
    NoteCursorType& c = NoteCursor;
    if (ch == 0)
        return EditExtended(scan);
    if (IgnoredCharacter(ch))
        return NoteKeyResults::Edit;
    if (ch == 27)
        return NoteKeyResults::Cancel;
    NoteModified = true;
    switch (ch) {
    case 8:
        if (c.Column > 1) {
            c.Column--;
            RemoveAt(c.Column);
        } else if (c.Line > 1) {
            ToLine(c.Line - 1);
        }
        RedrawLine(c.Column);
        break;
    case 13:
        // The byte 0Dh that the key used to leave at column 1 reads back as a line break
        // and pushes the later lines down; the empty line stays empty instead.
        if (c.Line < NoteLines)
            ToLine(c.Line + 1);
        break;
    case 9:
        if (Length() + 2 < NoteColumns) {
            const uint8_t b = c.Column == 1 ? TabBlank : uint8_t(' ');
            const int from = c.Column;
            for (int i = 0; i < 3; ++i) {
                InsertAt(c.Column, b);
                c.Column = int16_t(Length() + 1);
            }
            RedrawLine(from);
        }
        break;
    case 25:
        SetNoteLine(c.Line, " ");
        c.Column = 1;
        RedrawLine(1);
        break;
    default:
        TypeCharacter(ch);
        break;
    }
    return NoteKeyResults::Edit;
}

void SetNoteWindow(int16_t x, int16_t y)
{
    GridX = int16_t(x - 484);
    GridY = int16_t(y + Round(8 * ScreenMetrics.YScale));
}

std::string GroupedNumber(int64_t n)
{
    const std::string digits = std::to_string(n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += '.';
        out += digits[i];
    }
    return out;
}

std::string DiskLineText(int64_t freeBytes)
{
    std::string dir;
    if (NotesDir.empty())
        dir = "\x14" "DISCO";
    else if (NotesDir.size() > ShownDirLength)
        dir = NotesDir.substr(0, ShownDirLength) + "...";
    else
        dir = NotesDir;
    return GetMessage(123) + " \x12" + dir + "\x14 = " + GroupedNumber(freeBytes);
}

void NotesCommand(int16_t x, int16_t y)
{
    if (CurrentPage >= NotePageLimit) {
        // The index has no bit for the page: a refusal tone instead of a note that
        // could never be found again.
        Sound(44);
        Delay(300);
        NoSound();
        return;
    }
    // The disk of the notes: the issue's, or the data drive of a read-only issue.
    if (DosDiskFree(NotesDir) < LowDiskSpace) {
        Sound(40);
        Delay(500);
        NoSound();
        MessageBox("\x12" + GetMessage(128) + "\x11");
    }
    HideCursor();
    NoteModified = false;
    LoadNoteIndex(NoteIndexName());
    const bool hadNote = HasNote(CurrentPage);
    LoadNoteText(NoteFileName(CurrentPage));
    SetNoteMark(CurrentPage, 1);
    SetNoteWindow(x, y);
    DrawNoteWindow(x, y);

    NoteCursor.Line = 1;
    for (int k = NoteLines; k >= 1; --k)
        if (NoteLineLength(k) != 0) {
            NoteCursor.Line = int16_t(k);
            break;
        }
    NoteCursor.Column = EndColumn(NoteCursor.Line);

    SetColor(0);
    SetFillStyle(SolidFill, ColourScheme.PanelFill);
    NoteKeyResults how = NoteKeyResults::Edit;
    while (how == NoteKeyResults::Edit) {
        uint8_t ch = 0, scan = 0;
        ReadNoteKey(ch, scan);
        how = EditNoteKey(ch, scan);
    }
    CloseNote(how, hadNote);
    ShowCursor();
}

void DrawNoteMarker(int16_t x, int16_t y)
{
    const bool shown = HideForDrawing();
    SetFillStyle(SolidFill, 15);
    SetColor(IsTwoColour() ? 0 : 6);
    Box(x, y, int16_t(x + 30), int16_t(y + 22));
    SetColor(0);
    Line(int16_t(x + 11), int16_t(y + 6), int16_t(x + 15), int16_t(y + 2));
    Line(int16_t(x + 3), int16_t(y + 14), int16_t(x + 7), int16_t(y + 10));
    Line(int16_t(x + 15), int16_t(y + 2), int16_t(x + 16), int16_t(y + 3));
    Line(int16_t(x + 15), int16_t(y + 2), int16_t(x + 13), int16_t(y + 2));
    DrawRichText(int16_t(x + 17), int16_t(y + 5), "F5", 5, ScreenMetrics.MaxX, 0);
    SetFillStyle(SolidFill, 3);
    SetColor(ColourScheme.Ink);
    ShowAfterDrawing(shown);
}

void ResetNotesEditor()
{
    NoteCursor = NoteCursorType{};
    NoteModified = false;
    GridX = 55;
    GridY = 32;
}

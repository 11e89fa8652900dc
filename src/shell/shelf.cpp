/*
 * Shows several issues as cards, lets the user choose, sort, search or remove them, and hands the
 * chosen place back to the caller. OfferIssues must fill the shared Shelf state first;
 * ChooseFromShelf then loops over drawing, WaitForInput and the action for the key. Drawing
 * rebuilds the key bar zones that the next wait uses to turn clicks into keys. Opening an issue
 * for its picture or for the search switches the DOS root for a while and then puts it back. A
 * page asked for by a search hit stays in Shelf until TakeShelfPage collects it.
 */
#include "shell/shelf.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

#include "base/state.h"
#include "layout/elements.h"
#include "layout/interpreter.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/textscreen.h"
#include "store/fold.h"
#include "store/issue.h"
#include "store/messages.h"
#include "store/textsearch.h"
#include "toolkit/graph.h"
#include "toolkit/input.h"
#include "toolkit/richtext.h"
#include "toolkit/screen.h"
#include "toolkit/widgets.h"

namespace {

// The shelf's own texts (code page 437): no issue's catalogue is open on it.
const char ShelfTitle[] = "Estanter\xA1" "a de n\xA3meros";
const char OrderAdded[] = "por llegada";
// The literal is split because a hex escape takes in the hex digits after it, and the d of the
// next letters is one.
const char OrderByCode[] = "por c\xA2" "digo";
const char PageWord[] = "P\xA0g. ";
const char StartWord[] = "Portada";
const char NotesWord[] = "Con notas";
const char CodeWord[] = "N\xA3mero ";
const char SearchPrompt[] = "Buscar en todos los n\xA3meros:";
const char NoHits[] = "Ning\xA3n n\xA3mero tiene ese texto. Pulse una tecla.";
const char TakeOffQuestion[] = "\xA8Quitar este n\xA3mero de la estanter\xA1" "a? Sus ficheros se quedan (S/N)";
const char EmptyShelf[] = "La estanter\xA1" "a est\xA0 vac\xA1" "a.";
const char HitsTitle[] = "Resultados de la b\xA3squeda";

// The shelf's keys beside arrows, Home, End and Enter, with their captions on its key bar.
enum ShelfKey : int { KeyOpen = 13, KeyLeave = 27, KeySort = 'O', KeySearch = 0x100 + 60, KeyTakeOff = 0x100 + 83 };
// Key is the value WaitForInput reports for a click on the button, so it must match what the
// keyboard gives for the same action.
struct KeyCap {
    int Key;
    const char* Caption;
};
const KeyCap ShelfKeyCaps[] = {
    {KeyOpen, "Intro Abrir"},
    {KeySearch, "F2 Buscar"},
    {KeySort, "O Orden"},
    {KeyTakeOff, "Supr Quitar"},
    {KeyLeave, "Esc Salir"},
};
const KeyCap HitKeyCaps[] = {
    {KeyOpen, "Intro Ir a la p\xA0gina"},
    {KeyLeave, "Esc Volver"},
};
// Scan codes of the extended keys; MoveChoice compares them with 0x100 added, as WaitForInput
// delivers them.
constexpr int ScanUp = 72, ScanDown = 80, ScanLeft = 75, ScanRight = 77, ScanHome = 71, ScanEnd = 79,
              ScanPgUp = 73, ScanPgDn = 81;

// A title picture at a quarter of its size, as colour indexes.
struct Thumbnail {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Pixels;
};

// Everything the shelf remembers between calls. OfferIssues and ResetShelf replace it as a whole,
// so pictures, choice and a page asked for go together.
struct ShelfState {
    std::vector<ShelfEntry> Entries;      // in shelf order
    std::map<std::string, Thumbnail> Pictures;   // by PlaceKey
    // Index into Entries, and 0 when there are none. Code that sorts or shortens Entries has to
    // put it right afterwards.
    int Choice = 0;
    bool ByCode = false;
    bool OnScreen = false;
    bool FromLibrary = false;             // the shelf is the library's: its list is kept
    std::string LibraryDir;
    LibraryList List;
    // An issue chosen from a search hit opens at this page with the text marked.
    bool PageAsked = false;
    int16_t Page = 0;
    std::string Text;
    // Key bar zones as drawn: right edge and key of each button.
    std::vector<std::pair<int16_t, int>> Zones;
};
ShelfState Shelf;

// ---- Geometry ------------------------------------------------------------------------

struct Layout {
    int16_t Top, Bottom;          // the area between the bars
    int16_t CardWidth, CardHeight, LabelHeight;
    int Columns, Rows;
    int16_t Left;                 // x of the first column
    int16_t ThumbWidth, ThumbHeight;
};

// Goes with LabelHeight and LabelAdvance: a change of font here needs matching values there, or
// text will be cut at the wrong length or leave its frame.
int16_t LabelFont()
{
    return IsShortScreen() ? 13 : 5;
}

// Rows of a label in the label font (its cell and the button's frame), and a character's step.
int16_t LabelHeight()
{
    return IsShortScreen() ? 12 : 16;
}
constexpr int16_t LabelAdvance = 6;

// The title picture's place on the title screen: 640 pixels wide, centred; 350 lines (or
// the whole short screen), from row 86 on a tall one.
void TitleArea(int16_t& x, int16_t& y, int16_t& w, int16_t& h)
{
    const ScreenMetricsType& s = ScreenMetrics;
    // Centres the 640 pixels: with MaxX 799 the picture starts at x 80, with MaxX 639 at 0.
    x = int16_t((s.MaxX - 639) / 2);
    y = IsTallScreen() ? 86 : 0;
    w = 640;
    h = IsShortScreen() ? int16_t(s.MaxY + 1) : 350;
}

// Works out the card grid from the screen's size. With pictures and MaxX 639, a card is (640 - 16)
// / 3 - 8 = 200 pixels wide and its thumbnail 160. Columns lie 208 apart, so Left is (640 - 624 +
// 8) / 2 = 12. Without pictures the cards are single lines, one per row.
Layout ShelfLayout()
{
    const ScreenMetricsType& s = ScreenMetrics;
    Layout l{};
    l.LabelHeight = LabelHeight();
    l.Top = int16_t(s.BarHeight + 4);
    l.Bottom = int16_t(s.MaxY - s.BarHeight - 4);
    if (HasShelfPictures()) {
        int16_t x, y, w, h;
        TitleArea(x, y, w, h);
        l.ThumbWidth = int16_t(w / 4);
        l.ThumbHeight = int16_t(h / 4);
        l.Columns = 3;
        l.CardWidth = int16_t((s.MaxX + 1 - 16) / 3 - 8);
        l.CardHeight = int16_t(l.ThumbHeight + 2 * l.LabelHeight + 8);
    } else {
        l.Columns = 1;
        l.CardWidth = int16_t(s.MaxX - 15);
        l.CardHeight = l.LabelHeight;
    }
    // The last row needs no gap of 4 below it, hence the 4 added to the height. At least one row
    // is kept, as FirstShown divides by the number of cards on a screen.
    l.Rows = std::max(1, (l.Bottom - l.Top + 4) / (l.CardHeight + 4));
    l.Left = int16_t((s.MaxX + 1 - l.Columns * (l.CardWidth + 8) + 8) / 2);
    return l;
}

// The shelf turns whole screens and does not scroll: with 3 columns and 2 rows, choice 7 gives 7 /
// 6 * 6 = 6, so the screen starts at card 6.
int FirstShown(const Layout& l)
{
    const int perScreen = l.Columns * l.Rows;
    return Shelf.Choice / perScreen * perScreen;
}

// The place is counted from the first card shown, so index has to be on the current screen. With 3
// columns and first card 6, index 7 is in column 1 of row 0.
void CardPlace(const Layout& l, int index, int16_t& x, int16_t& y)
{
    const int k = index - FirstShown(l);
    x = int16_t(l.Left + (k % l.Columns) * (l.CardWidth + 8));
    y = int16_t(l.Top + (k / l.Columns) * (l.CardHeight + 4));
}

// ---- Pictures -------------------------------------------------------------------------

// The issue's title picture drawn as its title screen draws it, then read back at a
// quarter of its size, the colour most of each 4 x 4 block has.
Thumbnail MakeThumbnail(const ShelfEntry& entry)
{
    // Stays without pixels when the issue cannot be opened; DrawCard then fills the picture's
    // place with colour 0.
    Thumbnail t;
    const std::string root = DosRoot();
    // The root points at the issue's own directory while it is opened and drawn, and goes back to
    // the saved one on both outcomes, opened or not.
    SetDosRoot(entry.Place.HostDir);
    IssueError error;
    std::unique_ptr<Issue> issue = OpenIssue("", error, entry.Place.Archive);
    if (issue) {
        // The issue is shown only while its picture is read: the picture's name and place
        // come from its catalogue and directory.
        SetCurrentIssue(issue.get());
        TitlePicture();
        FreeTitleAnimation();
        int16_t x, y, w, h;
        TitleArea(x, y, w, h);
        t.Width = w / 4;
        t.Height = h / 4;
        t.Pixels.assign(size_t(t.Width) * size_t(t.Height), 0);
        for (int ty = 0; ty < t.Height; ++ty)
            for (int tx = 0; tx < t.Width; ++tx) {
                // One counter for each of the 16 colours. max_element returns the first of equal
                // counts, so a block with 8 pixels of colour 1 and 8 of colour 4 becomes colour 1.
                int count[16] = {};
                for (int dy = 0; dy < 4; ++dy)
                    for (int dx = 0; dx < 4; ++dx)
                        ++count[GetPixel(int16_t(x + tx * 4 + dx), int16_t(y + ty * 4 + dy)) & 15];
                t.Pixels[size_t(ty) * size_t(t.Width) + size_t(tx)] = uint8_t(std::max_element(count, count + 16) - count);
            }
        // Taken away before the unique_ptr frees the issue at the end of the function, so that the
        // current issue does not point at freed memory.
        SetCurrentIssue(nullptr);
    }
    SetDosRoot(root);
    return t;
}

// Makes a picture on first use and keeps it under its PlaceKey. An empty one from an issue that
// failed to open is kept as well, so the opening is not tried again at every redraw. Making one
// draws on the screen, which is why DrawShelfScreen asks for all the visible ones before it draws
// the shelf.
const Thumbnail& PictureOf(const ShelfEntry& entry)
{
    const std::string key = PlaceKey(entry.Place);
    auto found = Shelf.Pictures.find(key);
    if (found == Shelf.Pictures.end()) found = Shelf.Pictures.emplace(key, MakeThumbnail(entry)).first;
    return found->second;
}

// ---- Drawing --------------------------------------------------------------------------

// A text cut to the characters that fit a width in the label font.
std::string Fitted(const std::string& text, int16_t width)
{
    // 16 pixels go to the frame and the spaces Label adds. A width of 196 leaves (196 - 16) / 6 =
    // 30 characters; a longer text keeps 29 and ends in the mark 0xAF.
    const size_t most = size_t(std::max(0, (width - 16) / LabelAdvance));
    return text.size() <= most ? text : text.substr(0, most > 1 ? most - 1 : 0) + "\xAF";
}

// A page left below 1 means there is none to name, and the card shows the word for the start.
std::string PageText(const ShelfEntry& e)
{
    return e.PageLeft >= 1 ? PageWord + std::to_string(e.PageLeft) : std::string(StartWord);
}

// The code, the page left and the notes sign, on one line.
std::string CardLine(const ShelfEntry& e)
{
    return CodeWord + e.Code + " - " + PageText(e) + (e.HasNotes ? std::string(" - ") + NotesWord : std::string());
}

// A caption in the look of the key bar's buttons; the chosen one stands out (inverted on
// two colours).
void Label(const std::string& text, int16_t x, int16_t y, int16_t right, bool chosen)
{
    // Leaves the caller's font as it was, but sets text justification to left and top whatever it
    // was before. The fill style and colour stay changed too.
    const ColourSchemeType& c = ColourScheme;
    const bool two = IsTwoColour();
    const int16_t oldFont = CurrentFont;
    // Ends the frame one row short of the next label: at height 16 it covers rows y to y + 14, and
    // labels stacked 16 apart keep a free row between them.
    const int16_t bottom = int16_t(y + LabelHeight() - 2);
    SetFillStyle(SolidFill, two ? (chosen ? 0 : 1) : c.PanelFill);
    Bar(x, y, right, bottom);
    // The chosen label has its light and dark edges swapped, so it looks pressed in.
    Frame(x, y, right, bottom, chosen ? c.FrameDark : c.FrameLight, chosen ? c.FrameLight : c.FrameDark, 0);
    SelectFont(LabelFont(), HorizDir, 0);
    SetTextJustify(LeftText, CenterText);
    SetColor(two ? (chosen ? 1 : 0) : chosen ? 14 : 11);
    DrawCentredText(" " + text + " ", 0, int16_t(y + (IsShortScreen() ? 3 : 5)), int16_t((x + right) / 2 + 1));
    SelectFont(oldFont, HorizDir, 0);
    SetTextJustify(LeftText, TopText);
}

// Draws one card of the current screen, either as a single text line or as a frame with the
// thumbnail and two labels below it. With pictures, PictureOf should already hold this one, or
// making it would paint over the cards drawn so far.
void DrawCard(const Layout& l, int index)
{
    const ShelfEntry& e = Shelf.Entries[size_t(index)];
    const bool chosen = index == Shelf.Choice;
    int16_t x, y;
    CardPlace(l, index, x, y);
    const int16_t right = int16_t(x + l.CardWidth);
    if (!HasShelfPictures()) {
        // The title, cut to leave room for the code, page and notes at the line's end.
        const std::string tail = "  " + CardLine(e);
        // The tail is kept whole and only the title gives way. On a card 624 wide, a tail of 24
        // characters takes 144 pixels and leaves 480 for the title.
        const int16_t titleWidth = int16_t(l.CardWidth - LabelAdvance * int16_t(tail.size()));
        std::string line = Fitted(e.Title, titleWidth);
        // Pads a short title to the full count, (480 - 16) / 6 = 77 in that example, so that the
        // tails end at the same place on every line although Label centres its text.
        line.resize(size_t(std::max(0, (titleWidth - 16) / LabelAdvance)), ' ');
        line += tail;
        Label(line, x, y, right, chosen);
        return;
    }
    const ColourSchemeType& c = ColourScheme;
    const int16_t frameLight = IsTwoColour() ? 1 : chosen ? 14 : c.FrameLight;
    const int16_t frameDark = IsTwoColour() ? 1 : chosen ? 14 : c.FrameDark;
    Frame(x, y, right, int16_t(y + l.CardHeight), frameLight, frameDark, chosen ? 2 : 0);
    const Thumbnail& t = PictureOf(e);
    const int16_t px = int16_t(x + (l.CardWidth - l.ThumbWidth) / 2), py = int16_t(y + 4);
    if (t.Pixels.empty()) {
        SetFillStyle(SolidFill, 0);
        Bar(px, py, int16_t(px + l.ThumbWidth - 1), int16_t(py + l.ThumbHeight - 1));
    } else {
        for (int ty = 0; ty < t.Height; ++ty)
            for (int tx = 0; tx < t.Width; ++tx)
                PutPixel(int16_t(px + tx), int16_t(py + ty), t.Pixels[size_t(ty) * size_t(t.Width) + size_t(tx)]);
    }
    const int16_t ly = int16_t(py + l.ThumbHeight + 2);
    Label(Fitted(e.Title, l.CardWidth - 4), int16_t(x + 2), ly, int16_t(right - 2), chosen);
    Label(Fitted(CardLine(e), l.CardWidth - 4), int16_t(x + 2), int16_t(ly + l.LabelHeight), int16_t(right - 2), chosen);
}

// Draws the title bar, the text at its right and the key bar, and records the buttons in
// Shelf.Zones. The zones belong to the bar drawn last, so a screen has to draw its own bar before
// it waits for input, or clicks would give another screen's keys.
void DrawBars(const char* title, const std::string& right, const KeyCap* caps, size_t count)
{
    const ScreenMetricsType& s = ScreenMetrics;
    const ColourSchemeType& c = ColourScheme;
    MenuColours();
    const int16_t caption = IsTwoColour() ? 0 : 11;
    const int16_t font = LabelFont();
    Button(title, 0, 0, int16_t(s.MaxX - 200), c.FrameLight, c.FrameDark, caption, font, 0, 0);
    MenuColours();
    Button(right, int16_t(s.MaxX - 199), 0, int16_t(s.MaxX + 1), c.FrameLight, c.FrameDark, caption, font, 0, 0);
    Shelf.Zones.clear();
    int16_t x = 0;
    const int16_t y = int16_t(s.MaxY - s.BarHeight + 1);
    for (size_t i = 0; i < count; ++i) {
        MenuColours();
        const int16_t width = int16_t((s.MaxX + 1) / int16_t(count));
        // The last button runs to the screen's edge and takes up the rounding. Five buttons on 640
        // pixels are 128 wide with edges at 128, 257, 386, 515 and 640.
        const int16_t edge = i + 1 == count ? int16_t(s.MaxX + 1) : int16_t(x + width);
        Button(caps[i].Caption, x, y, edge, c.FrameLight, c.FrameDark, caption, font, 0, 0);
        Shelf.Zones.push_back({edge, caps[i].Key});
        x = int16_t(edge + 1);
    }
}

// Fills the whole screen, bars included, so DrawBars has to come after it.
void ClearArea()
{
    const ScreenMetricsType& s = ScreenMetrics;
    SetFillStyle(SolidFill, IsTwoColour() ? 0 : ColourScheme.PanelFill);
    Bar(0, 0, s.MaxX, s.MaxY);
}

// The colours of the issue's own screens: the title's palette, the dialogs' tint.
void ShelfColours()
{
    StandardPalette();
    if (!IsTwoColour()) ApplyDialogTint();
}

// ---- Input ----------------------------------------------------------------------------

// A key (0x100 + scan code for an extended one), a click's position (key 0), or a drop (-1).
struct ShelfInput {
    int Key = 0;
    int16_t X = 0, Y = 0;
};

// Waits until there is a drop, a key or a mouse button, and takes them in that order when several
// are there. A drop is only reported: its path stays waiting until someone calls TakeDroppedPath.
ShelfInput WaitForInput()
{
    ShowCursor();
    PollMouse();
    while (!KeyWaiting() && MouseButtons == 0 && !DroppedPathWaiting()) PollMouse();
    HideCursor();
    ShelfInput in;
    if (DroppedPathWaiting()) {
        in.Key = -1;
    } else if (KeyWaiting()) {
        const uint8_t c = ReadKeyByte();
        // An extended key comes as 0 and then its scan code, so F2 gives 0x100 + 60. Letters are
        // made capital, which lets both o and O match KeySort.
        in.Key = c == 0 ? 0x100 + ReadKeyByte() : std::toupper(c);
    } else {
        // The position is taken at the press, and the wait for the release keeps one click from
        // being read again by the next call.
        in.X = int16_t(MouseX);
        in.Y = int16_t(MouseY);
        while (MouseButtons != 0) PollMouse();
        const ScreenMetricsType& s = ScreenMetrics;
        // A click on the key bar becomes its button's key. Zones run from left to right, so the
        // first right edge not below X is the button hit. Clicks elsewhere keep key 0 and their
        // position.
        if (in.Y > s.MaxY - s.BarHeight)
            for (const auto& zone : Shelf.Zones)
                if (in.X <= zone.first) {
                    in.Key = zone.second;
                    break;
                }
    }
    return in;
}

void FailureTone()
{
    Sound(135);
    Delay(400);
    NoSound();
}

// The choice after a key that moves it through count items in rows of `columns`.
bool MoveChoice(int key, int& choice, int count, int columns, int page)
{
    // Moves past either end stop at the end: with 8 items in 3 columns, Down from 6 would be 9 and
    // becomes 7. A known key returns true even when the choice stays put; others, a click's key 0
    // among them, return false and leave it alone.
    int c = choice;
    switch (key) {
    case 0x100 + ScanUp: c -= columns; break;
    case 0x100 + ScanDown: c += columns; break;
    case 0x100 + ScanLeft: c -= 1; break;
    case 0x100 + ScanRight: c += 1; break;
    case 0x100 + ScanHome: c = 0; break;
    case 0x100 + ScanEnd: c = count - 1; break;
    case 0x100 + ScanPgUp: c -= page; break;
    case 0x100 + ScanPgDn: c += page; break;
    default: return false;
    }
    choice = std::clamp(c, 0, std::max(0, count - 1));
    return true;
}

// A line of text typed at the top of the page area; false when Esc ended it.
bool AskText(const char* prompt, std::string& text)
{
    // Enter on an empty text gives false as well, so a caller that gets true has at least one
    // character to search for.
    const ScreenMetricsType& s = ScreenMetrics;
    const ColourSchemeType& c = ColourScheme;
    MenuColours();
    Button(prompt, 0, s.BarHeight, 0, c.FrameLight, c.FrameDark, IsTwoColour() ? 0 : 11, LabelFont(), 0, 0);
    // Read straight after the prompt is drawn, and before the field's own Button call, because the
    // field starts where ElementX then stands.
    const int16_t fieldX = ElementX;
    text.clear();
    for (;;) {
        MenuColours();
        Button(text + "_", fieldX, s.BarHeight, s.MaxX, c.FrameLight, c.FrameDark, IsTwoColour() ? 0 : 14, LabelFont(), 0, 0);
        const uint8_t ch = ReadKeyByte();
        // The second byte of an extended key is read and dropped, or its scan code would be typed
        // into the text as a character.
        if (ch == 0) {
            ReadKeyByte();
            continue;
        }
        if (ch == 27) return false;
        if (ch == 13) return !text.empty();
        if (ch == 8) {
            if (!text.empty()) text.pop_back();
        } else if (ch > 31 && text.size() < 60) {
            text.push_back(char(ch));
        }
    }
}

// ---- The library ----------------------------------------------------------------------

void KeepList()
{
    // A shelf given by the command line does not write its list, so taking an issue off there
    // lasts only as long as this shelf.
    if (Shelf.FromLibrary && !Shelf.LibraryDir.empty()) WriteLibraryList(Shelf.LibraryDir, Shelf.List);
}

void Arrange()
{
    // Sorting changes the indexes, so the chosen issue is remembered by its key and looked up
    // again afterwards.
    const std::string chosen = Shelf.Entries.empty() ? "" : PlaceKey(Shelf.Entries[size_t(Shelf.Choice)].Place);
    SortShelf(Shelf.Entries, Shelf.ByCode);
    for (size_t i = 0; i < Shelf.Entries.size(); ++i)
        if (PlaceKey(Shelf.Entries[i].Place) == chosen) Shelf.Choice = int(i);
}

// The index must be that of an entry; ChooseFromShelf gets here only with a shelf that is not
// empty. The choice keeps its number and so falls on the entry that moved up, or on the new last
// one.
void TakeOff(int index)
{
    // Copied before the erase, as the entry is gone when the list is brought up to date.
    const std::string key = PlaceKey(Shelf.Entries[size_t(index)].Place);
    Shelf.Entries.erase(Shelf.Entries.begin() + index);
    Shelf.Choice = std::clamp(Shelf.Choice, 0, std::max(0, int(Shelf.Entries.size()) - 1));
    auto& order = Shelf.List.Order;
    order.erase(std::remove(order.begin(), order.end(), key), order.end());
    // Noted once only, however often the issue is dropped again and taken off.
    if (std::find(Shelf.List.TakenOff.begin(), Shelf.List.TakenOff.end(), key) == Shelf.List.TakenOff.end())
        Shelf.List.TakenOff.push_back(key);
    KeepList();
}

// A dropped path's issues go onto the shelf and into the library (the default one when
// the shelf is the command line's); the first of them is the one to open. False when the
// path holds no issue that can be read.
bool AddDropped(const std::string& path, IssuePlace& place)
{
    std::vector<IssuePlace> places;
    std::string error;
    if (!FindIssuePlaces(path, places, error)) {
        std::fprintf(stderr, "reader: %s\n", error.c_str());
        return false;
    }
    const std::string libraryDir = Shelf.FromLibrary ? Shelf.LibraryDir : DefaultLibraryDir();
    // Works on a copy. For the command line's shelf it is the default library's list, which is
    // written below without becoming Shelf.List.
    LibraryList list = Shelf.FromLibrary ? Shelf.List : ReadLibraryList(libraryDir);
    bool any = false;
    for (const IssuePlace& p : places) {
        ShelfEntry entry;
        IssueError issueError;
        if (!ReadShelfEntry(p, entry, issueError)) {
            std::fprintf(stderr, "reader: %s\n", issueError.Text().c_str());
            // An unreadable issue is reported and passed over; the others from the same path are
            // still added.
            continue;
        }
        const std::string key = PlaceKey(p);
        auto& off = list.TakenOff;
        // Dropping an issue that was once taken off cancels that, so the library shows it again.
        off.erase(std::remove(off.begin(), off.end(), key), off.end());
        if (std::find(list.Order.begin(), list.Order.end(), key) == list.Order.end()) list.Order.push_back(key);
        // An issue already on the shelf is not added a second time, but it can still be the one to
        // open.
        auto same = std::find_if(Shelf.Entries.begin(), Shelf.Entries.end(),
                                 [&](const ShelfEntry& e) { return PlaceKey(e.Place) == key; });
        if (same == Shelf.Entries.end()) {
            // One more than the highest number so far, which makes the newcomer the latest
            // arrival: after 0, 1 and 4 it gets 5. The first entry on an empty shelf gets 0, since
            // there is no maximum to take.
            entry.Added = Shelf.Entries.empty() ? 0 : 1 + std::max_element(Shelf.Entries.begin(), Shelf.Entries.end(),
                                                                           [](const ShelfEntry& a, const ShelfEntry& b) {
                                                                               return a.Added < b.Added;
                                                                           })->Added;
            Shelf.Entries.push_back(entry);
        }
        if (!any) place = p;
        any = true;
    }
    if (Shelf.FromLibrary) Shelf.List = list;
    if (!libraryDir.empty()) WriteLibraryList(libraryDir, list);
    if (!any) return false;
    Arrange();
    // Arrange has kept the choice on the issue chosen before, so it is moved to the dropped one
    // here.
    for (size_t i = 0; i < Shelf.Entries.size(); ++i)
        if (PlaceKey(Shelf.Entries[i].Place) == PlaceKey(place)) Shelf.Choice = int(i);
    return true;
}

// ---- The search over every issue ------------------------------------------------------

struct ShelfHit {
    // Index into Shelf.Entries, valid only while the entries keep their order; nothing sorts or
    // removes them between the search and the choice.
    int Entry;
    LineHit Hit;
};

// Opens the issues one after another in shelf order, so the hits come grouped by issue. The text
// is folded once for all of them. An issue that does not open adds no hits, and one whose search
// fails is reported on stderr while the rest go on.
std::vector<ShelfHit> SearchShelf(const std::string& text)
{
    std::vector<ShelfHit> hits;
    const std::string folded = FoldedText(text);
    const std::string root = DosRoot();
    for (size_t i = 0; i < Shelf.Entries.size(); ++i) {
        const IssuePlace& place = Shelf.Entries[i].Place;
        SetDosRoot(place.HostDir);
        IssueError error;
        std::unique_ptr<Issue> issue = OpenIssue("", error, place.Archive);
        std::vector<LineHit> found;
        if (issue && !FindLinesInIssue(*issue, folded, found, error))
            std::fprintf(stderr, "reader: %s\n", error.Text().c_str());
        for (const LineHit& h : found) hits.push_back({int(i), h});
    }
    // Put back once after the loop, as each turn sets the root for its own issue.
    SetDosRoot(root);
    return hits;
}

// The list of hits; the index of the one chosen, or -1 for Esc.
int ChooseHit(const std::vector<ShelfHit>& hits)
{
    const ScreenMetricsType& s = ScreenMetrics;
    const int16_t rowHeight = LabelHeight();
    const int16_t top = int16_t(s.BarHeight + 4);
    // At least one row, as the number of the first hit shown is found by dividing by it.
    const int rows = std::max(1, (s.MaxY - s.BarHeight - 4 - top) / rowHeight);
    int choice = 0;
    for (;;) {
        ClearArea();
        DrawBars(HitsTitle, std::to_string(hits.size()), HitKeyCaps, std::size(HitKeyCaps));
        const int first = choice / rows * rows;
        for (int i = first; i < int(hits.size()) && i < first + rows; ++i) {
            const ShelfHit& h = hits[size_t(i)];
            std::string line = Shelf.Entries[size_t(h.Entry)].Code + " " + std::to_string(h.Hit.Page) + ": ";
            // Leading spaces are cut so the hit's words start right after the page number; a line
            // of spaces alone adds nothing.
            size_t from = h.Hit.Line.find_first_not_of(' ');
            line += from == std::string::npos ? "" : h.Hit.Line.substr(from);
            Label(Fitted(line, int16_t(s.MaxX - 8)), 4, int16_t(top + (i - first) * rowHeight), int16_t(s.MaxX - 4),
                  i == choice);
        }
        const ShelfInput in = WaitForInput();
        // A drop closes the list without taking the path. ChooseFromShelf redraws, its next wait
        // sees the path still there, and it is opened from the shelf.
        if (in.Key == -1 || in.Key == KeyLeave) return -1;
        if (in.Key == KeyOpen) return choice;
        if (in.Key == 0 && in.Y >= top && in.Y < top + rows * rowHeight) {
            // With rows 16 high and first hit 20, a click 37 pixels below the top is 20 + 37 / 16
            // = 22. A click below the last hit chooses nothing.
            const int at = first + (in.Y - top) / rowHeight;
            if (at < int(hits.size())) return at;
        }
        MoveChoice(in.Key, choice, int(hits.size()), 1, rows);
    }
}

// F2: a text, the hits in every issue, and the one chosen opened at its page.
bool SearchAndChoose(IssuePlace& place)
{
    std::string text;
    if (!AskText(SearchPrompt, text)) return false;
    const std::vector<ShelfHit> hits = SearchShelf(text);
    if (hits.empty()) {
        DrawMessageBox(NoHits);
        FailureTone();
        ReadKeyByte();
        return false;
    }
    const int chosen = ChooseHit(hits);
    if (chosen < 0) return false;
    const ShelfHit& h = hits[size_t(chosen)];
    // The shelf's choice follows the hit, so the issue opened is also the one marked when the
    // shelf is next shown.
    Shelf.Choice = h.Entry;
    place = Shelf.Entries[size_t(h.Entry)].Place;
    // Left for TakeShelfPage to collect once the issue is open. The text is the one typed, not its
    // folded form.
    Shelf.PageAsked = true;
    Shelf.Page = h.Hit.Page;
    Shelf.Text = text;
    return true;
}

void DrawShelfScreen()
{
    const Layout l = ShelfLayout();
    // The pictures are made on the screen itself, before the shelf is drawn over them.
    const int shown = FirstShown(l);
    if (HasShelfPictures()) {
        bool made = false;
        for (int i = shown; i < int(Shelf.Entries.size()) && i < shown + l.Columns * l.Rows; ++i) {
            // Asked before PictureOf, which fills the map and would make the count 1 for each
            // picture.
            made = made || Shelf.Pictures.count(PlaceKey(Shelf.Entries[size_t(i)].Place)) == 0;
            PictureOf(Shelf.Entries[size_t(i)]);
        }
        // Making a picture draws an issue's title screen, so the shelf's own colours are set again
        // before anything of the shelf is drawn.
        if (made) ShelfColours();
    }
    ClearArea();
    DrawBars(ShelfTitle, std::string("Orden ") + (Shelf.ByCode ? OrderByCode : OrderAdded), ShelfKeyCaps,
             std::size(ShelfKeyCaps));
    if (Shelf.Entries.empty()) {
        Label(EmptyShelf, 8, l.Top, 0, false);
        return;
    }
    const int first = FirstShown(l);
    for (int i = first; i < int(Shelf.Entries.size()) && i < first + l.Columns * l.Rows; ++i) DrawCard(l, i);
}

// Looks only at the cards on the current screen and returns -1 for the gaps between them, which
// the caller takes as no choice.
int CardAt(const Layout& l, int16_t x, int16_t y)
{
    const int first = FirstShown(l);
    for (int i = first; i < int(Shelf.Entries.size()) && i < first + l.Columns * l.Rows; ++i) {
        int16_t cx, cy;
        CardPlace(l, i, cx, cy);
        if (x >= cx && x <= cx + l.CardWidth && y >= cy && y <= cy + l.CardHeight) return i;
    }
    return -1;
}

}  // namespace

void OfferIssues(const std::vector<IssuePlace>& places, const std::string& libraryDir, bool fromLibrary,
                 std::vector<std::string>& problems)
{
    // Starts from an empty state, so the choice, sort order and pictures of an earlier shelf do
    // not carry over.
    Shelf = ShelfState();
    Shelf.LibraryDir = libraryDir;
    Shelf.FromLibrary = fromLibrary;
    if (fromLibrary) Shelf.List = ReadLibraryList(libraryDir);
    Shelf.Entries = ReadShelf(places, problems);
}

// A single issue, or none, is no choice to offer; NextIssue then does not show the shelf.
bool ShelfOffered()
{
    return Shelf.Entries.size() > 1;
}

std::string ShownArchive()
{
    return Shelf.Entries.size() == 1 ? Shelf.Entries[0].Place.Archive : IssueArchiveName;
}

// The screen mode comes first, then the colours, then the contents. Redraws inside ChooseFromShelf
// leave the mode alone and call DrawShelfScreen directly.
void DrawShelf()
{
    SetScreenMode(ScreenMetrics.UsedMode);
    ShelfColours();
    DrawShelfScreen();
}

// Returns true with place set, or false for Esc with place untouched. OnScreen is cleared on both
// ways out. Input that changes nothing goes back to waiting without a redraw; the rest falls
// through to DrawShelfScreen.
bool ChooseFromShelf(IssuePlace& place)
{
    Shelf.OnScreen = true;
    ReinitMouse();
    DrawShelf();
    for (;;) {
        const Layout l = ShelfLayout();
        const ShelfInput in = WaitForInput();
        bool chosen = false;
        if (in.Key == -1) {
            std::string path;
            TakeDroppedPath(path);
            chosen = AddDropped(path, place);
        } else if (in.Key == KeyLeave) {
            Shelf.OnScreen = false;
            // Drops and Esc are handled before the test for an empty shelf, so they work there
            // too; the branches after that test may index Entries with the choice.
            return false;
        } else if (Shelf.Entries.empty()) {
            continue;
        } else if (in.Key == KeyOpen) {
            place = Shelf.Entries[size_t(Shelf.Choice)].Place;
            chosen = true;
        } else if (in.Key == 0) {
            const int at = CardAt(l, in.X, in.Y);
            if (at < 0) continue;
            Shelf.Choice = at;
            place = Shelf.Entries[size_t(at)].Place;
            chosen = true;
        } else if (in.Key == KeySort) {
            Shelf.ByCode = !Shelf.ByCode;
            Arrange();
        } else if (in.Key == KeyTakeOff) {
            DrawMessageBox(TakeOffQuestion);
            // S in either case confirms; another key leaves the issue on the shelf.
            if (std::toupper(ReadKeyByte()) == 'S') TakeOff(Shelf.Choice);
        } else if (in.Key == KeySearch) {
            chosen = SearchAndChoose(place);
        } else if (!MoveChoice(in.Key, Shelf.Choice, int(Shelf.Entries.size()), l.Columns, l.Columns * l.Rows)) {
            continue;
        }
        if (chosen) {
            Shelf.OnScreen = false;
            return true;
        }
        DrawShelfScreen();
    }
}

// A path dropped while an issue was being read goes first and skips the shelf. If it holds nothing
// readable, the shelf is shown as usual, provided it has more than one issue.
bool NextIssue(IssuePlace& place)
{
    std::string path;
    if (TakeDroppedPath(path) && AddDropped(path, place)) return true;
    return ShelfOffered() && ChooseFromShelf(place);
}

void NoteIssueLeft(const IssuePlace& place)
{
    for (ShelfEntry& e : Shelf.Entries)
        if (PlaceKey(e.Place) == PlaceKey(place)) {
            // Read into a fresh entry so that a failure leaves the old card as it was. Only the
            // two values that reading can change are copied; the entry's arrival number stays.
            ShelfEntry fresh;
            IssueError error;
            if (!ReadShelfEntry(place, fresh, error)) continue;
            e.HasNotes = fresh.HasNotes;
            e.PageLeft = fresh.PageLeft;
        }
}

// Gives the page and text of a search hit once: the flag is cleared here, so the next issue opened
// does not jump to the same page. When it returns false, both arguments are untouched.
bool TakeShelfPage(int16_t& page, std::string& text)
{
    if (!Shelf.PageAsked) return false;
    Shelf.PageAsked = false;
    page = Shelf.Page;
    text = Shelf.Text;
    return true;
}

bool ShelfOnScreen()
{
    return Shelf.OnScreen;
}

// The shelf's own vector, not a copy: references to its elements do not survive an issue being
// added, sorted or taken off.
const std::vector<ShelfEntry>& ShelfEntries()
{
    return Shelf.Entries;
}

std::string ShelfStateJson()
{
    // Turns code page 437 text into UTF-8 and puts a backslash before quotes and backslashes,
    // which would otherwise end or garble the JSON string.
    auto quoted = [](const std::string& cp437) {
        std::string out = "\"";
        for (const char c : LineAsUtf8(cp437)) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        return out + "\"";
    };
    // Members without the enclosing braces, which the caller has to supply.
    std::string json = "\"Shelf\":[";
    for (size_t i = 0; i < Shelf.Entries.size(); ++i) {
        const ShelfEntry& e = Shelf.Entries[i];
        json += std::string(i ? "," : "") + "{\"Code\":" + quoted(e.Code) + ",\"Title\":" + quoted(e.Title) +
                ",\"PageLeft\":" + std::to_string(e.PageLeft) + ",\"HasNotes\":" + (e.HasNotes ? "true" : "false") + "}";
    }
    json += "],\"ShelfChoice\":" + std::to_string(Shelf.Choice);
    // While the shelf is up the code is empty and CurrentIssue() is not called.
    json += ",\"IssueCode\":" + quoted(Shelf.OnScreen ? "" : CurrentIssue().Code);
    return json;
}

void ResetShelf()
{
    Shelf = ShelfState();
}

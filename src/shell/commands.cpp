#include "shell/commands.h"
#include "shell/shown.h"

#include <algorithm>
#include <optional>
#include <string>

#include "notes/editor.h"
#include "notes/search.h"
#include "print/command.h"
#include "shell/items.h"
#include "shell/navigator.h"
#include "shell/settings.h"
#include "shell/soundsetup.h"
#include "shell/startup.h"
#include "shell/title.h"
#include "sound/player.h"
#include "store/directory.h"
#include "store/issue.h"
#include "toolkit/colourdialog.h"
#include "toolkit/input.h"
#include "toolkit/richtext.h"
#include "toolkit/screen.h"
#include "toolkit/widgets.h"

bool BeforeLastPage(int16_t page)
{
    return page < 0 || uint16_t(page) < CurrentIssue().Directory.LastPage;
}

static bool AtOrBeyondLastPage(int16_t page)
{
    return !BeforeLastPage(page);
}

void ResetZoom()
{
    ZoomColumn = 1;
    ZoomFirstLine = 1;
}

bool KeyAbandonsPage(uint8_t ch, uint8_t scan, int16_t page)
{
    if (ch >= 'a' && ch <= 'z')
        ch = uint8_t(ch - 32);
    const int16_t last = int16_t(CurrentIssue().Directory.LastPage);
    auto inList = [](uint8_t v, const char* list) {
        for (; *list; list++)
            if (uint8_t(*list) == v)
                return true;
        return false;
    };
    static const char frontChars[] = "\x1B 123456789ABDFPTUV";
    static const char pageChars[] = "\r\x1B 123456789ABDFIPSTUV";
    static const char middleChars[] = "\r\x1B 123456789ABDFIPSTUV\b";
    bool digitsEtc;
    const uint8_t* scans;
    static const uint8_t frontScans[] = {71, 79, 81, 0};
    static const uint8_t firstScans[] = {79, 80, 81, 0};
    static const uint8_t middleScans[] = {71, 72, 73, 79, 80, 81, 0};
    static const uint8_t lastScans[] = {71, 72, 73, 0};
    if (page == -1 || page == 0) {
        digitsEtc = ch != 0 && inList(ch, frontChars);
        scans = frontScans;
    } else if (page == 1) {
        digitsEtc = ch != 0 && inList(ch, pageChars);
        scans = firstScans;
    } else if (page >= 2 && page < last) {
        digitsEtc = ch != 0 && inList(ch, middleChars);
        scans = middleScans;
    } else if (page == last) {
        digitsEtc = ch != 0 && inList(ch, pageChars);
        scans = lastScans;
    } else {
        return false;
    }
    if (digitsEtc)
        return true;
    for (; *scans; scans++)
        if (*scans == scan)
            return true;
    return false;
}

bool WaitingKeyAbandonsPage(int16_t page)
{
    KeyStroke key;
    return BiosPeekKey(key) && KeyAbandonsPage(key.Char, key.Scan, page);
}

void WaitForRelease()
{
    while (MouseButtons != 0)
        PollMouse();
}

// Page 1000 stands outside the run of pages: its previous page, 999, is not in the issue.
static bool HasPreviousPage(int16_t page)
{
    return (page > 1 && page != HistoryPage) || page == 0;
}

static bool ZoomedOn()
{
    return ZoomView && ShownPage().Zoomable;
}

// The kind of the items on the screen.
static int16_t ItemKind()
{
    return ShownItems().Kind;
}

// In the enlarged view every move between the quarters of a page is allowed, the first
// page's included; only the step back before the first page is not.
static bool Up()
{
    bool list = IsLinkList(ItemKind());
    if (ZoomedOn() && !list) {
        if (ZoomFirstLine == 11) {
            ZoomFirstLine = 1;
        } else if (ZoomColumn == 2 && ZoomFirstLine == 1) {
            ZoomColumn = 1;
            ZoomFirstLine = 11;
        } else if (ZoomColumn == 1 && ZoomFirstLine == 1 && HasPreviousPage(CurrentPage)) {
            PreviousPage();
            ZoomColumn = 2;
            ZoomFirstLine = 11;
        } else {
            return false;
        }
        return true;
    }
    if (CurrentPage <= 1 && !list)
        return false;
    if (ItemKind() >= 1 && ItemKind() <= 20) {
        PreviousItem();
        return false;
    }
    if (!HasPreviousPage(CurrentPage))
        return false;
    ResetZoom();
    PreviousPage();
    return true;
}

static bool Down()
{
    bool list = IsLinkList(ItemKind());
    if (AtOrBeyondLastPage(CurrentPage) && ItemKind() != 20 && ItemKind() != 4)
        return false;
    if (ZoomedOn() && !list) {
        if (ZoomFirstLine == 1) {
            ZoomFirstLine = 11;
        } else if (ZoomColumn == 1) {
            ZoomColumn = 2;
            ZoomFirstLine = 1;
        } else if (BeforeLastPage(CurrentPage)) {
            ResetZoom();
            NextPage();
        } else {
            return false;
        }
        return true;
    }
    if (ItemKind() >= 1 && ItemKind() <= 20) {
        if ((ItemKind() == 1 || ItemKind() == 2) && ShownPage().Interrupted) {
            NextPage();
            return true;
        }
        NextItem();
        return false;
    }
    NextPage();
    return true;
}

static bool Left()
{
    if (ItemKind() == 1) {
        PreviousItem();
    } else if (ItemKind() == GridKind) {
        GridMove(ScanLeft);
    } else if (ZoomedOn()) {
        if (ZoomColumn == 2) {
            ZoomColumn = 1;
            return true;
        }
        if (ZoomFirstLine == 1 && HasPreviousPage(CurrentPage)) {
            PreviousPage();
            ZoomColumn = 2;
            ZoomFirstLine = 11;
            return true;
        }
    }
    return false;
}

static bool Right()
{
    if (ItemKind() == 1) {
        NextItem();
    } else if (ItemKind() == GridKind) {
        GridMove(ScanRight);
    } else if (ZoomedOn()) {
        if (ZoomColumn == 1) {
            ZoomColumn = 2;
            return true;
        }
        if (ZoomFirstLine == 11 && BeforeLastPage(CurrentPage)) {
            NextPage();
            ResetZoom();
            return true;
        }
    }
    return false;
}

static void GoToPageBox(uint8_t first)
{
    const ScreenMetricsType& s = ScreenMetrics;
    const ColourSchemeType& c = ColourScheme;
    HideCursor();
    int16_t savedFont = CurrentFont;
    SelectFont(2, 0, 0);
    SetFillStyle(SolidFill, c.PanelFill);
    SetLineStyle(SolidLine, 0, NormWidth);
    std::string title = GetMessage(21);
    int16_t w = int16_t(RichTextWidth(title) / 2);
    Frame(int16_t(s.CentreX - w - 10), int16_t(s.CentreY - s.LineHeight - 10), int16_t(s.CentreX + w + 10),
          int16_t(s.CentreY + s.LineHeight + 10), c.FrameLight, c.FrameDark, 0);
    SetColor(IsTwoColour() ? 0 : 11);
    DrawCentredText(title, 0, int16_t(s.CentreY - s.LineHeight - 4), s.CentreX);
    DrawCentredText(GetMessage(42), 0, s.CentreY, s.CentreX);
    // As many digits as the last page has, three at least; each past three starts the
    // number half a digit further left, so that it stays centred.
    const int most = std::max<int>(3, int(std::to_string(CurrentIssue().Directory.LastPage).size()));
    MoveTo(int16_t(s.CentreX - 12 - 4 * (most - 3)), s.CentreY);
    int16_t n = NumberInput(first, most);
    SelectFont(savedFont, 0, 0);
    SetColor(c.Ink);
    if (n >= 1 && uint16_t(n) <= CurrentIssue().Directory.LastPage)
        GoToPage(n);
    ResetZoom();
    ShowCursor();
}


// ---- The handlers: each returns true when the page must be drawn again -----------------

struct CommandCall {
    int Key;
    bool FromMouse;
    KeyBarState& Bar;
};

static bool Leave(const CommandCall&)
{
    if (ItemKind() != 4 && ItemKind() != 20)
        QuitRequested = true;
    return true;
}

static bool Enter(const CommandCall&)
{
    if (BeforeLastPage(CurrentPage) && (ItemKind() == 0 || ItemKind() > 20)) {
        NextPage();
        ResetZoom();
        return true;
    }
    if (IsLinkList(ItemKind())) {
        KindSelection[ItemKind()] = ShownItems().Selected;
        FollowLink(ShownItems().Selected);
        ResetZoom();
        return true;
    }
    if (ItemKind() == GridKind)
        ShowItemNote(ShownItems().Selected);
    return false;
}

static bool Back(const CommandCall& call)
{
    bool redraw;
    if (ZoomView) {
        redraw = Up();
    } else if (CurrentPage == HistoryPage) {
        // From the mouse too: the previous page of page 1000 would be 999, past the issue.
        BackAlongHistory();
        redraw = true;
    } else if (HasPreviousPage(CurrentPage)) {
        PreviousPage();
        redraw = true;
    } else {
        redraw = false;
    }
    if (call.FromMouse)
        WaitForRelease();
    return redraw;
}

static bool NextItemOrCell(const CommandCall&)
{
    if (IsLinkList(ItemKind()))
        NextItem();
    else if (ItemKind() == GridKind)
        GridMove('\t');
    return false;
}

static bool SuspendReading(const CommandCall&)
{
    Suspend();
    return true;
}

static bool SecondKeyBar(const CommandCall& call)
{
    if (!call.Bar.Alternate) {
        KeyBar(2);
        call.Bar.Alternate = true;
    }
    return false;
}

static bool FirstKeyBar(const CommandCall& call)
{
    if (call.Bar.Alternate) {
        KeyBar(1);
        call.Bar.Alternate = false;
    }
    return false;
}

static bool Help(const CommandCall&)
{
    HelpPage();
    FlushKeys();
    return true;
}

static bool TakeBookmarkAway(const CommandCall&)
{
    if (Bookmark == NoBookmark)
        return false;
    SetBookmark(NoBookmark);
    return !(!ShownPage().Interrupted && CurrentPage > 0);
}

static bool NextCursorShape(const CommandCall&)
{
    HideCursor();
    CursorShape = int16_t((CursorShape + 1) % CursorShapeCount);
    ShowCursor();
    return false;
}

static bool Jump(const CommandCall&)
{
    ResetZoom();
    NextJump();
    return true;
}

static bool Colours(const CommandCall&)
{
    if (!ToggleInkAndPaper())
        if (const std::optional<int16_t> bookmark = ColourDialog())
            RestoreBookmark(*bookmark);
    return true;
}

static bool Information(const CommandCall&)
{
    if (ItemKind() == 1)
        return false;
    if (ItemKind() == 4) {
        GoToPage(-1);
        KindSelection[4] = 1;
        return true;
    }
    ShownItems() = ListMenu(CurrentIssue().Messages.ListFirst, CurrentIssue().Messages.ListLast);
    return false;
}

static bool Music(const CommandCall&)
{
    if (!SoundEnabled)
        return false;
    HideCursor();
    FadeOutMusic(1);
    SoundSetup();
    ShowCursor();
    return true;
}

static bool DefaultSettings(const CommandCall&)
{
    LoadSettings(CurrentIssue().SettingsFile);
    if (HasDacPalette()) {
        ColourScheme.Paper = 7;
        ColourScheme.Ink = 8;
    }
    return true;
}

static bool AskForPage(const CommandCall& call)
{
    GoToPageBox(uint8_t(call.Key));
    return true;
}

static bool PutBookmark(const CommandCall&)
{
    if (Bookmark == CurrentPage)
        return false;
    SetBookmark(CurrentPage);
    return ShownPage().Interrupted;
}

static bool Fonts(const CommandCall&)
{
    ShownItems() = FontDialog();
    return false;
}

static bool Contents(const CommandCall&)
{
    if (CurrentPage != 0) {
        GoToPage(0);
        ResetZoom();
    }
    return true;
}

static bool ToBookmark(const CommandCall&)
{
    if (Bookmark == NoBookmark || Bookmark == CurrentPage)
        return false;
    GoToPage(Bookmark);
    return true;
}

static bool Zoom(const CommandCall&)
{
    ZoomView = !ZoomView;
    if (ZoomView)
        ResetZoom();
    KeyBarShown = 0;
    KeyBar(1);
    return true;
}

static bool Print(const CommandCall&)
{
    PrintCommand(CurrentPage);
    return true;
}

static bool Search(const CommandCall& call)
{
    ZoomView = false;
    GoToPage(TextSearch(call.Key == CmdShiftF2 || call.Key == CmdSearchAgain, CurrentPage, LastSearchHit()));
    return true;
}

static bool Notes(const CommandCall&)
{
    if (CurrentPage <= 0)
        return false;
    NotesCommand(int16_t(ScreenMetrics.CentreX + 220), IsShortScreen() ? 0 : 24);
    return true;
}

// Home and End leave the enlarged view's quarter; the key bar's first and last keep it.
static bool FirstPage(const CommandCall& call)
{
    if (CurrentPage == 1)
        return false;
    GoToPage(1);
    if (call.Key == CmdHome)
        ResetZoom();
    return true;
}

static bool LastPage(const CommandCall& call)
{
    const int16_t last = int16_t(CurrentIssue().Directory.LastPage);
    if (CurrentPage == last)
        return false;
    GoToPage(last);
    if (call.Key == CmdEnd)
        ResetZoom();
    return true;
}

static bool PageUp(const CommandCall&)
{
    if (!HasPreviousPage(CurrentPage))
        return false;
    PreviousPage();
    ResetZoom();
    return true;
}

static bool PageDown(const CommandCall&)
{
    if (!BeforeLastPage(CurrentPage))
        return false;
    NextPage();
    ResetZoom();
    return true;
}

static bool LineUp(const CommandCall&)
{
    return Up();
}

static bool LineDown(const CommandCall&)
{
    return Down();
}

static bool Forward(const CommandCall&)
{
    bool redraw;
    if (ZoomView) {
        redraw = Down();
    } else if (BeforeLastPage(CurrentPage)) {
        NextPage();
        redraw = true;
    } else {
        redraw = false;
    }
    WaitForRelease();
    return redraw;
}

static bool LeftStep(const CommandCall&)
{
    return Left();
}

static bool RightStep(const CommandCall&)
{
    return Right();
}

// ---- The table -------------------------------------------------------------------------

struct Command {
    int Key;
    const char* Name;
    bool (*Run)(const CommandCall&);
};

static const Command Commands[] = {
    {27, "leave", Leave},
    {13, "enter", Enter},
    {8, "back", Back},
    {9, "next item", NextItemOrCell},
    {' ', "suspend", SuspendReading},
    {'+', "second key bar", SecondKeyBar},
    {'-', "first key bar", FirstKeyBar},
    {'A', "help", Help},
    {'B', "take the bookmark away", TakeBookmarkAway},
    {'C', "cursor shape", NextCursorShape},
    {'D', "jump", Jump},
    {'F', "colours", Colours},
    {'I', "information", Information},
    {'M', "music", Music},
    {'O', "default settings", DefaultSettings},
    {'P', "go to page", AskForPage},
    {'1', "go to page", AskForPage},
    {'2', "go to page", AskForPage},
    {'3', "go to page", AskForPage},
    {'4', "go to page", AskForPage},
    {'5', "go to page", AskForPage},
    {'6', "go to page", AskForPage},
    {'7', "go to page", AskForPage},
    {'8', "go to page", AskForPage},
    {'9', "go to page", AskForPage},
    {'S', "bookmark", PutBookmark},
    {'T', "fonts", Fonts},
    {'U', "contents", Contents},
    {'V', "to the bookmark", ToBookmark},
    {'Z', "enlarged view", Zoom},
    {CmdF1, "print", Print},
    {CmdPrint, "print", Print},
    {CmdF2, "search", Search},
    {CmdSearch, "search", Search},
    {CmdShiftF2, "search again", Search},
    {CmdSearchAgain, "search again", Search},
    {CmdF5, "notes", Notes},
    {CmdHome, "first page", FirstPage},
    {CmdFirst, "first page", FirstPage},
    {CmdEnd, "last page", LastPage},
    {CmdLast, "last page", LastPage},
    {CmdPgUp, "page up", PageUp},
    {CmdPgDn, "page down", PageDown},
    {CmdUp, "up", LineUp},
    {CmdDown, "down", LineDown},
    {CmdForward, "forward", Forward},
    {CmdLeft, "left", LeftStep},
    {CmdShiftTab, "left", LeftStep},
    {CmdRight, "right", RightStep},
};

static const Command* CommandOf(int key)
{
    for (const Command& c : Commands)
        if (c.Key == key)
            return &c;
    return nullptr;
}

bool RunCommand(int key, bool fromMouse, KeyBarState& bar)
{
    const Command* c = CommandOf(key);
    return c != nullptr && c->Run(CommandCall{key, fromMouse, bar});
}

const char* CommandName(int key)
{
    const Command* c = CommandOf(key);
    return c != nullptr ? c->Name : "";
}

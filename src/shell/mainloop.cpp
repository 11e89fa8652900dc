#include "shell/mainloop.h"

#include <optional>
#include <string>

#include "layout/interpreter.h"
#include "layout/zoom.h"
#include "notes/editor.h"
#include "notes/search.h"
#include "notes/storage.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/textscreen.h"
#include "print/command.h"
#include "shell/items.h"
#include "shell/navigator.h"
#include "shell/settings.h"
#include "shell/soundsetup.h"
#include "shell/startup.h"
#include "shell/title.h"
#include "sound/player.h"
#include "store/directory.h"
#include "store/messages.h"
#include "store/sections.h"
#include "toolkit/colourdialog.h"
#include "toolkit/graph.h"
#include "toolkit/input.h"
#include "toolkit/richtext.h"
#include "toolkit/screen.h"
#include "toolkit/widgets.h"


// Commands: a key byte, an extended key as 0x100 + its scan code, or a key-bar code.
enum : int {
    CmdNone = -1,
    CmdExtended = 0x100,
    CmdF1 = CmdExtended + ScanF1, CmdF2 = CmdExtended + ScanF2, CmdShiftF2 = CmdExtended + 0x55,
    CmdF5 = CmdExtended + ScanF5, CmdHome = CmdExtended + ScanHome, CmdEnd = CmdExtended + ScanEnd,
    CmdPgUp = CmdExtended + ScanPgUp, CmdPgDn = CmdExtended + ScanPgDn, CmdUp = CmdExtended + ScanUp,
    CmdDown = CmdExtended + ScanDown, CmdLeft = CmdExtended + ScanLeft, CmdRight = CmdExtended + ScanRight,
    CmdShiftTab = CmdExtended + 0x0F,
    CmdSearch = 249, CmdSearchAgain = 250, CmdPrint = 251, CmdFirst = 252, CmdLast = 253, CmdForward = 254,
};

// Key bar zones 1..12 of the first bar and 1..7 of the second (zone 0 switches bars,
// zone 13 of the first bar depends on the button).
static const int FirstBarZones[13] = {0, 27, 'A', 'T', 'F', 'Z', CmdPrint, 'D', 'S', 'V', 'P', 'I', ' '};
static const int SecondBarZones[8] = {0, 'B', 'U', CmdFirst, CmdLast, CmdSearch, CmdSearchAgain, 'C'};

struct WaitRound {
    bool AlternateKeyBar = false;
    int Pending = CmdNone;
};

bool BeforeLastPage(int16_t page)
{
    return page < 0 || uint16_t(page) < IssueDirectory.LastPage;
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

static DrawnPage Shown;

const DrawnPage& ShownPage()
{
    return Shown;
}

void ShowPage(int16_t page)
{
    HotSpotKind = page == 0 ? 2 : 0;
    Shown = DrawPage(page, IssueDirectory.PageLayout[LayoutForPage(page)]);
}

bool KeyAbandonsPage(uint8_t ch, uint8_t scan, int16_t page)
{
    if (ch >= 'a' && ch <= 'z')
        ch = uint8_t(ch - 32);
    const int16_t last = int16_t(IssueDirectory.LastPage);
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

static void WaitForRelease()
{
    while (MouseButtons != 0)
        PollMouse();
}

static int SecondsOfDay(const DosTime& t)
{
    return t.Hour * 3600 + t.Minute * 60 + t.Second;
}

// Page 1000 stands outside the run of pages: its previous page, 999, is not in the issue.
static bool HasPreviousPage(int16_t page)
{
    return (page > 1 && page != HistoryPage) || page == 0;
}

static bool ZoomedOn()
{
    return ZoomView && PageZoomable;
}

// In the enlarged view every move between the quarters of a page is allowed, the first
// page's included; only the step back before the first page is not.
static bool Up()
{
    bool list = IsLinkList(HotSpotKind);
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
    if (HotSpotKind >= 1 && HotSpotKind <= 20) {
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
    bool list = IsLinkList(HotSpotKind);
    if (AtOrBeyondLastPage(CurrentPage) && HotSpotKind != 20 && HotSpotKind != 4)
        return false;
    if (ZoomView && !list && PageZoomable) {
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
    if (HotSpotKind >= 1 && HotSpotKind <= 20) {
        if ((HotSpotKind == 1 || HotSpotKind == 2) && PageInterrupted) {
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
    if (HotSpotKind == 1) {
        PreviousItem();
    } else if (HotSpotKind == GridKind) {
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
    if (HotSpotKind == 1) {
        NextItem();
    } else if (HotSpotKind == GridKind) {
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
    MoveTo(int16_t(s.CentreX - 12), s.CentreY);
    int16_t n = NumberInput(first);
    SelectFont(savedFont, 0, 0);
    SetColor(c.Ink);
    if (n >= 1 && uint16_t(n) <= IssueDirectory.LastPage)
        GoToPage(n);
    ResetZoom();
    ShowCursor();
}

// The command of a key-bar press, or CmdNone. Zone 0 switches the bars at once.
static int KeyBarCommand(WaitRound& round)
{
    const ScreenMetricsType& s = ScreenMetrics;
    int16_t zone = KeyBarZone();
    uint16_t b = MouseButtons;
    if (b == 3)
        return CmdNone;
    if (round.AlternateKeyBar && MouseX > s.MaxX - 15)
        return b == 1 ? 8 : CmdForward;
    if (zone == 0) {
        if (!round.AlternateKeyBar) {
            KeyBar(2);
            round.AlternateKeyBar = true;
        } else {
            KeyBar(1);
            round.AlternateKeyBar = false;
            WaitForRelease();
        }
        return CmdNone;
    }
    if (!round.AlternateKeyBar) {
        if (zone >= 1 && zone <= 12)
            return FirstBarZones[zone];
        if (zone == 13)
            return b == 1 ? 8 : CmdForward;
        return CmdNone;
    }
    if (zone >= 1 && zone <= 7)
        return SecondBarZones[zone];
    return CmdNone;
}

// One command; true when the page must be drawn again.
static bool Execute(int cmd, bool fromMouse, WaitRound& round)
{
    const int16_t last = int16_t(IssueDirectory.LastPage);
    bool list = IsLinkList(HotSpotKind);
    switch (cmd) {
    case 27:
        if (HotSpotKind != 4 && HotSpotKind != 20)
            QuitRequested = true;
        return true;
    case 13:
        if (BeforeLastPage(CurrentPage) && (HotSpotKind == 0 || HotSpotKind > 20)) {
            NextPage();
            ResetZoom();
            return true;
        }
        if (list) {
            KindSelection[HotSpotKind] = LinkSelected;
            FollowLink(LinkSelected);
            ResetZoom();
            return true;
        }
        if (HotSpotKind == GridKind)
            ShowItemNote(LinkSelected);
        return false;
    case 8: {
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
        if (fromMouse)
            WaitForRelease();
        return redraw;
    }
    case 9:
        if (list)
            NextItem();
        else if (HotSpotKind == GridKind)
            GridMove('\t');
        return false;
    case ' ':
        Suspend();
        return true;
    case '+':
        if (!round.AlternateKeyBar) {
            KeyBar(2);
            round.AlternateKeyBar = true;
        }
        return false;
    case '-':
        if (round.AlternateKeyBar) {
            KeyBar(1);
            round.AlternateKeyBar = false;
        }
        return false;
    case 'A':
        HelpPage();
        FlushKeys();
        return true;
    case 'B':
        if (Bookmark == NoBookmark)
            return false;
        SetBookmark(NoBookmark);
        return !(!PageInterrupted && CurrentPage > 0);
    case 'C':
        HideCursor();
        CursorShape = int16_t((CursorShape + 1) % CursorShapeCount);
        ShowCursor();
        return false;
    case 'D':
        ResetZoom();
        NextJump();
        return true;
    case 'F':
        if (!ToggleInkAndPaper())
            if (const std::optional<int16_t> bookmark = ColourDialog())
                RestoreBookmark(*bookmark);
        return true;
    case 'I':
        if (HotSpotKind == 1)
            return false;
        if (HotSpotKind == 4) {
            GoToPage(-1);
            KindSelection[4] = 1;
            return true;
        }
        ListMenu(ListFirst, ListLast);
        return false;
    case 'M':
        if (!SoundEnabled) return false;
        HideCursor();
        FadeOutMusic(1);
        SoundSetup();
        ShowCursor();
        return true;
    case 'O':
        LoadSettings("20");
        if (HasDacPalette()) {
            ColourScheme.Paper = 7;
            ColourScheme.Ink = 8;
        }
        return true;
    case 'P':
    case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
        GoToPageBox(uint8_t(cmd));
        return true;
    case 'S':
        if (Bookmark == CurrentPage)
            return false;
        SetBookmark(CurrentPage);
        return PageInterrupted;
    case 'T':
        FontDialog();
        HotSpotKind = 20;
        return false;
    case 'U':
        if (CurrentPage != 0) {
            GoToPage(0);
            ResetZoom();
        }
        return true;
    case 'V':
        if (Bookmark == NoBookmark || Bookmark == CurrentPage)
            return false;
        GoToPage(Bookmark);
        return true;
    case 'Z':
        ZoomView = !ZoomView;
        if (ZoomView)
            ResetZoom();
        KeyBarShown = 0;
        KeyBar(1);
        return true;
    case CmdF1:
    case CmdPrint:
        PrintCommand(CurrentPage);
        return true;
    case CmdF2:
    case CmdSearch:
    case CmdShiftF2:
    case CmdSearchAgain:
        ZoomView = false;
        GoToPage(TextSearch(cmd == CmdShiftF2 || cmd == CmdSearchAgain, CurrentPage));
        return true;
    case CmdF5:
        if (CurrentPage <= 0)
            return false;
        NotesCommand(int16_t(ScreenMetrics.CentreX + 220), IsShortScreen() ? 0 : 24);
        return true;
    case CmdHome:
    case CmdFirst:
        if (CurrentPage == 1)
            return false;
        GoToPage(1);
        if (cmd == CmdHome)
            ResetZoom();
        return true;
    case CmdEnd:
    case CmdLast:
        if (CurrentPage == last)
            return false;
        GoToPage(last);
        if (cmd == CmdEnd)
            ResetZoom();
        return true;
    case CmdPgUp:
        if (HasPreviousPage(CurrentPage)) {
            PreviousPage();
            ResetZoom();
            return true;
        }
        return false;
    case CmdPgDn:
        if (BeforeLastPage(CurrentPage)) {
            NextPage();
            ResetZoom();
            return true;
        }
        return false;
    case CmdUp: return Up();
    case CmdDown: return Down();
    case CmdForward: {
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
    case CmdLeft:
    case CmdShiftTab: return Left();
    case CmdRight: return Right();
    default: return false;
    }
}

void WaitForCommand()
{
    const ScreenMetricsType& s = ScreenMetrics;
    WaitRound round;
    for (;;) {
        DosTime start = DosGetTime();
        uint16_t countdown = SpeedIndex;
        if (round.Pending == 'I')
            Delay(500);
        round.Pending = CmdNone;
        do {
            if (countdown > 0) {
                countdown--;
            } else {
                DosTime now = DosGetTime();
                countdown = SpeedIndex;
                if (now.Hour < start.Hour) {
                    start = DosGetTime();
                } else if (SecondsOfDay(now) - SecondsOfDay(start) > int(DelaySeconds)) {
                    QuitRequested = true;
                    return;
                }
            }
            PollMouse();
            if (MouseButtons != 0 && MouseY > s.MaxY - s.BarHeight)
                round.Pending = KeyBarCommand(round);
            if (MouseButtons != 0 && MouseY > s.MaxY - 2 * s.BarHeight && MouseY < s.MaxY - s.BarHeight &&
                MouseX > s.MaxX - 20 && HistoryDepth > 1 && CurrentPage == HistoryPage) {
                WaitForRelease();
                BackAlongHistory();
                ShowPage(CurrentPage);
            }
            if (MouseButtons != 0 && MouseY < s.MaxY - s.BarHeight) {
                if (IsLinkList(HotSpotKind)) {
                    ListClick();
                    ShowPage(CurrentPage);
                } else if (HotSpotKind == GridKind) {
                    GridClick();
                }
            }
        } while (!KeyWaiting() && MouseButtons == 0);

        int cmd = round.Pending;
        bool fromMouse = true;
        if (KeyWaiting()) {
            fromMouse = false;
            uint8_t c = ReadKeyByte();
            cmd = c == 0 ? CmdExtended + ReadKeyByte() : c;
        }
        if (cmd >= 'a' && cmd <= 'z')
            cmd -= 32;
        bool redraw = cmd != CmdNone && Execute(cmd, fromMouse, round);
        if (cmd == 'I' && fromMouse)
            round.Pending = 'I';
        while (MouseButtons != 0 && !KeyWaiting())
            PollMouse();
        if (redraw || QuitRequested)
            return;
    }
}

void RunMainLoop()
{
    while (!QuitRequested) {
        ShowPage(CurrentPage);
        if (CurrentPage > 0 && HasNote(CurrentPage))
            DrawNoteMarker(int16_t(ScreenMetrics.CentreX + 200), 0);
        WaitForCommand();
        if (QuitRequested) {
            HideCursor();
            uint8_t key = TitleScreen();
            ParkMouse();
            FlushKeys();
            if (key != 27)
                QuitRequested = false;
        }
    }
}

std::string ReaderStateJson()
{
    std::string history = "[";
    for (int i = 1; i < HistoryDepth && i <= HistorySlots; i++) {
        if (i > 1)
            history += ',';
        history += std::to_string(History[i]);
    }
    history += ']';
    std::string json = "{";
    auto add = [&json](const char* name, const std::string& value) {
        if (json.size() > 1)
            json += ',';
        json += '"';
        json += name;
        json += "\":";
        json += value;
    };
    auto number = [&add](const char* name, int value) { add(name, std::to_string(value)); };
    auto flag = [&add](const char* name, bool value) { add(name, value ? "true" : "false"); };
    number("CurrentPage", CurrentPage);
    number("Bookmark", Bookmark);
    flag("ZoomView", ZoomView);
    number("ZoomColumn", ZoomColumn);
    number("ZoomFirstLine", ZoomFirstLine);
    flag("PageZoomable", PageZoomable);
    number("EnlargedRows", EnlargedDrawn.Rows);
    number("EnlargedFirstLine", EnlargedDrawn.FirstLine);
    number("EnlargedLastLine", EnlargedDrawn.LastLine);
    number("HotSpotKind", HotSpotKind);
    number("LinkSelected", LinkSelected);
    number("LinkTotal", LinkTotal);
    number("HistoryDepth", HistoryDepth);
    add("History", history);
    flag("PageInterrupted", PageInterrupted);
    number("CurrentFont", CurrentFont);
    number("CurrentMusic", CurrentMusic);
    number("JumpCursor", JumpCursor);
    number("SearchHitPos", SearchHitPos);
    number("SearchHitLength", SearchHitLength);
    number("KeyBarShown", KeyBarShown);
    number("CursorShape", CursorShape);
    flag("NoteSign", CurrentPage > 0 && HasNote(CurrentPage));
    flag("QuitRequested", QuitRequested);
    number("WindowWidth", WindowSize().Width);
    number("WindowHeight", WindowSize().Height);
    return json + "}";
}

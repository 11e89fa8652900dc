/*
 * Draws the current page, waits for input and carries it out, round after round, until the reader
 * quits. RunMainLoop shows the page and calls WaitForCommand, which polls mouse, keys and host
 * requests and returns when the page needs drawing again or QuitRequested is set. That flag, also
 * set by the time-out, leads to the title screen, where key 27 ends the loop and another key
 * resumes it; a dropped path ends it without the title screen. WaitingOnPage lets the host ask
 * which page is waited on, and other functions describe the page and the reader's state as JSON.
 */
#include "shell/mainloop.h"
#include "shell/shown.h"

#include <cstdio>
#include <string>

#include "layout/interpreter.h"
#include "layout/zoom.h"
#include "notes/editor.h"
#include "notes/storage.h"
#include "platform/dos.h"
#include "platform/filewatch.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/textscreen.h"
#include "shell/commands.h"
#include "shell/items.h"
#include "shell/navigator.h"
#include "shell/shelf.h"
#include "shell/startup.h"
#include "shell/title.h"
#include "sound/player.h"
#include "store/directory.h"
#include "store/messages.h"
#include "store/sections.h"
#include "store/issue.h"
#include "toolkit/input.h"
#include "toolkit/screen.h"
#include "toolkit/widgets.h"

// Key bar zones 1..12 of the first bar and 1..7 of the second (zone 0 switches bars,
// zone 13 of the first bar depends on the button).
static const int FirstBarZones[13] = {0, 27, 'A', 'T', 'F', 'Z', CmdPrint, 'D', 'S', 'V', 'P', 'I', ' '};
// Indexed by zone; entry 0 is a filler, as zone 0 is handled before the tables are read.
static const int SecondBarZones[8] = {0, 'B', 'U', CmdFirst, CmdLast, CmdSearch, CmdSearchAgain, 'C'};

// Lives for one call of WaitForCommand. Bar lasts through rounds that need no redraw, and Pending
// carries an 'I' clicked with the mouse into the next round, which then starts with a pause.
struct WaitRound {
    KeyBarState Bar;
    int Pending = CmdNone;
};

bool PageExists(int16_t page)
{
    // The page is cast for the unsigned comparison only after page >= 1 has ruled out negative
    // numbers.
    return page == -1 || page == 0 || page == HistoryPage || (page >= 1 && uint16_t(page) <= CurrentIssue().Directory.LastPage);
}

// True while the loop waits on a page for a command (no dialog, menu or title screen is up).
static bool WaitingOnPage = false;

int PageWaitingForCommand()
{
    return WaitingOnPage ? CurrentPage : NoPageOnScreen;
}

void AppendJsonString(std::string& json, const std::string& utf8)
{
    json += '"';
    for (const char c : utf8) {
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(c));
            json += escape;
        } else {
            json += c;
        }
    }
    json += '"';
}

std::string ShownPageTextJson()
{
    // Title and words both come from the record of the drawn page, not from CurrentPage, so they
    // belong together. The title is CP437 and is converted byte by byte; the words are UTF-8
    // already.
    const DrawnPage& drawn = ShownPage();
    std::string title;
    const IssueDirectoryRecord& directory = CurrentIssue().Directory;
    for (const char c : GetMessage(directory.PageLayout[LayoutForPage(directory, drawn.Page)].TitleMessage))
        AppendUtf8(title, Cp437ToUnicode(uint8_t(c)));
    std::string json = "{\"Page\":" + std::to_string(drawn.Page) + ",\"Title\":";
    AppendJsonString(json, title);
    json += ",\"Words\":[";
    for (size_t i = 0; i < drawn.Words.size(); ++i) {
        const DrawnWord& w = drawn.Words[i];
        json += i ? ",{\"T\":" : "{\"T\":";
        AppendJsonString(json, w.Utf8);
        json += ",\"X\":" + std::to_string(w.X) + ",\"Y\":" + std::to_string(w.Y) + ",\"W\":" + std::to_string(w.Width) +
                ",\"H\":" + std::to_string(w.Height) + "}";
    }
    return json + "]}";
}

TapMeaning MeaningOfTapAt(int x, int y)
{
    const ScreenMetricsType& s = ScreenMetrics;
    // The title screen is asked first, as a tap there stands for a key. Taps in the lowest two bar
    // heights stay clicks, so that the key bar and the strip above it receive them, and so do taps
    // while no page is waiting.
    if (TitleScreenShown()) return TapMeaning::Key;
    if (!WaitingOnPage || y > s.MaxY - 2 * s.BarHeight) return TapMeaning::Click;
    int16_t item = 0;
    const ItemSelection& items = ShownPage().Selection;
    const bool onItem = (IsLinkList(items.Kind) && HitTestAt(HitModes::List, items.Items, x, y, item)) ||
                        (items.Kind == GridKind && HitTestAt(HitModes::Grid, items.Items, x, y, item));
    return onItem ? TapMeaning::Click : TapMeaning::TurnPage;
}

static int SecondsOfDay(const DosTime& t)
{
    return t.Hour * 3600 + t.Minute * 60 + t.Second;
}

// The command of a key-bar press, or CmdNone. Zone 0 switches the bars at once.
static int KeyBarCommand(WaitRound& round)
{
    const ScreenMetricsType& s = ScreenMetrics;
    int16_t zone = KeyBarZone();
    uint16_t b = MouseButtons;
    if (b == 3)
        return CmdNone;
    // With the second bar up, the right edge is tested before the zones: the left button gives 8
    // and the other one CmdForward, as zone 13 does on the first bar.
    if (round.Bar.Alternate && MouseX > s.MaxX - 15)
        return b == 1 ? 8 : CmdForward;
    if (zone == 0) {
        if (!round.Bar.Alternate) {
            KeyBar(2);
            round.Bar.Alternate = true;
        } else {
            KeyBar(1);
            round.Bar.Alternate = false;
            WaitForRelease();
        }
        return CmdNone;
    }
    if (!round.Bar.Alternate) {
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

void WaitForCommand()
{
    const ScreenMetricsType& s = ScreenMetrics;
    WaitRound round;
    for (;;) {
        // The idle time counts from here, so each round starts it afresh. The clock is read again
        // only when countdown has run down from SpeedIndex, not in each pass.
        DosTime start = DosGetTime();
        uint16_t countdown = SpeedIndex;
        if (round.Pending == 'I')
            Delay(500);
        round.Pending = CmdNone;
        WaitingOnPage = true;
        do {
            if (countdown > 0) {
                countdown--;
            } else {
                DosTime now = DosGetTime();
                countdown = SpeedIndex;
                // A smaller hour means that midnight has passed: from 23:59:50 to 0:00:10 the
                // difference would be -86380 seconds and not reach the limit, so the count starts
                // over.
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
                // On the history page, with a depth above 1, the right end of the strip above the
                // key bar steps back in the history. The page is drawn here because the wait goes
                // on without a return to RunMainLoop.
                WaitForRelease();
                BackAlongHistory();
                ShowPage(CurrentPage);
            }
            if (MouseButtons != 0 && MouseY < s.MaxY - s.BarHeight) {
                // ListClick may have changed CurrentPage, so the page is drawn again; GridClick
                // opens a note that puts the screen behind it back itself.
                if (IsLinkList(ShownPage().Selection.Kind)) {
                    ListClick();
                    ShowPage(CurrentPage);
                } else if (ShownPage().Selection.Kind == GridKind) {
                    GridClick();
                }
            }
        } while (!KeyWaiting() && MouseButtons == 0 && !PageRequested() && !DroppedPathWaiting() &&
                 !ReloadRequested());
        WaitingOnPage = false;
        // A dropped issue is opened in place of this one (the shell's start-up takes it).
        if (DroppedPathWaiting()) {
            // With the path still waiting, RunMainLoop takes this flag as the end of the loop and
            // shows no title screen.
            QuitRequested = true;
            return;
        }

        // The issue's files changed (--watch): the page is drawn again from the new archive.
        if (TakeReloadRequest()) {
            // When the reload fails, the wait starts again without a redraw from here.
            if (!ReloadShownIssue()) continue;
            ResetZoom();
            return;
        }

        // The host's page (the browser's Back or Forward) is shown as a page turn would be.
        int16_t asked = 0;
        if (TakeRequestedPage(asked)) {
            // A page the issue lacks, or the one already current, is dropped with its request
            // already taken, so it does not come up again in the next round.
            if (!PageExists(asked) || asked == CurrentPage) continue;
            GoToPage(asked);
            ResetZoom();
            return;
        }

        int cmd = round.Pending;
        bool fromMouse = true;
        if (KeyWaiting()) {
            fromMouse = false;
            uint8_t c = ReadKeyByte();
            // An extended key arrives as two bytes, 0 and its scan code: 0 and 0x55 give 0x155,
            // which is CmdShiftF2. A waiting key replaces a command from the key bar.
            cmd = c == 0 ? CmdExtended + ReadKeyByte() : c;
        }
        // Letters work in either case: 'a' (97) becomes 'A' (65). Extended keys start at 0x100 and
        // are not touched.
        if (cmd >= 'a' && cmd <= 'z')
            cmd -= 32;
        bool redraw = cmd != CmdNone && RunCommand(cmd, fromMouse, round.Bar);
        if (cmd == 'I' && fromMouse)
            round.Pending = 'I';
        // Waits out the press, so that the next round does not take it for a new click; a key cuts
        // the wait short.
        while (MouseButtons != 0 && !KeyWaiting())
            PollMouse();
        // Without a redraw the same round object goes on and a second bar stays chosen; after a
        // return the next call starts with the first bar.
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
        // Key 27 on the title screen leaves QuitRequested set and so ends the loop; another key
        // clears it, and the current page is shown again.
        if (QuitRequested && !DroppedPathWaiting()) {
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
    // HistoryDepth is one past the last entry: a depth of 4 lists History[1] to History[3]. The
    // index also stops at HistorySlots, however large the depth is.
    for (int i = 1; i < HistoryDepth && i <= HistorySlots; i++) {
        if (i > 1)
            history += ',';
        history += std::to_string(History[i]);
    }
    history += ']';
    std::string json = "{";
    // The value goes in as it stands, so it must be JSON already: a number, true or false, or the
    // array built above. A size above 1 means that a member follows the opening brace and a comma
    // is due.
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
    flag("PageZoomable", ShownPage().Zoomable);
    number("EnlargedRows", EnlargedDrawn.Rows);
    number("EnlargedFirstLine", EnlargedDrawn.FirstLine);
    number("EnlargedLastLine", EnlargedDrawn.LastLine);
    number("HotSpotKind", ShownPage().Selection.Kind);
    number("LinkSelected", ShownPage().Selection.Selected);
    number("LinkTotal", ShownPage().Selection.Total());
    number("HistoryDepth", HistoryDepth);
    add("History", history);
    flag("PageInterrupted", ShownPage().Interrupted);
    number("CurrentFont", CurrentFont);
    number("CurrentMusic", CurrentMusic);
    number("JumpCursor", JumpCursor);
    number("SearchHitPos", LastSearchHit().Pos);
    // A hit that is not shown in the current issue's sections counts with length 0, while its
    // position is given in either case.
    number("SearchHitLength", SearchHitShown(LastSearchHit(), CurrentIssue().Sections) ? LastSearchHit().Length : 0);
    number("KeyBarShown", KeyBarShown);
    number("CursorShape", CursorShape);
    flag("NoteSign", CurrentPage > 0 && HasNote(CurrentPage));
    flag("QuitRequested", QuitRequested);
    number("WindowWidth", WindowSize().Width);
    number("WindowHeight", WindowSize().Height);
    // The shelf's part is joined inside the same braces, so ShelfStateJson must give bare members
    // without braces of its own.
    return json + "," + ShelfStateJson() + "}";
}

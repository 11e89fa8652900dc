/*
 * Takes over the whole screen for a while, waits for a key or a mouse button, then hands control
 * back or ends the program. The title and help waits poll the mouse and the keyboard together in
 * one loop. The bookmark passes through three steps: a raw read, a range check against the current
 * issue, and the question to the reader, so the issue's directory must be loaded before the last
 * two. Suspend and SuspendPrompt share PageScreenReady, which the prompt clears and the way back
 * tests.
 */
#include "shell/title.h"

#include <cctype>

#include "layout/elements.h"
#include "layout/interpreter.h"
#include "notes/storage.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/textscreen.h"
#include "shell/mainloop.h"
#include "shell/navigator.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "sound/player.h"
#include "store/directory.h"
#include "store/messages.h"
#include "store/issue.h"
#include "toolkit/graph.h"
#include "toolkit/input.h"
#include "toolkit/screen.h"
#include "toolkit/waiting.h"
#include "toolkit/widgets.h"

static void MeasureSpeed()
{
    const ScreenMetricsType& s = ScreenMetrics;
    ClockMarker(int16_t(s.CentreX - 8), int16_t(s.CentreY - 8));
    DosTime t = DosGetTime();
    // Starting at second 0 makes the loop span a full second, whatever the moment it begins.
    // SpeedIndex must be 0 on entry, which the test in TitleScreen ensures.
    DosSetTime({t.Hour, t.Minute, 0, 0});
    do {
        t = DosGetTime();
        SpeedIndex++;
    } while (t.Second != 1);
}

static bool TitleUp = false;

bool TitleScreenShown() { return TitleUp; }

uint8_t TitleScreen()
{
    const ScreenMetricsType& s = ScreenMetrics;
    TitleUp = true;
    KeyBarShown = 0;
    if (SpeedIndex == 0)
        MeasureSpeed();
    MouseButtons = 0;
    SetScreenMode(s.UsedMode);
    StandardPalette();
    ApplyDialogTint();
    if (CurrentMusic > 0)
        FadeOutMusic(1);
    SetRGBPalette(63, 55, 63, 63);
    TitlePicture();
    PlayMusic(130);
    if (!IsTwoColour()) {
        TitleAnimation(436, IsTallScreen() ? 336 : 250, DeviceNumber == 255 ? 30 : 12);
        FreeTitleAnimation();
    }
    PollMouse();
    // At most 100 delays; a key or button makes the remaining rounds pass without waiting. The
    // loop after this one then polls without a pause.
    for (int i = 0; i < 100; i++) {
        if (!KeyWaiting() && MouseButtons == 0) {
            Delay(100);
            PollMouse();
        }
    }
    while (!KeyWaiting() && MouseButtons == 0)
        PollMouse();
    bool key = KeyWaiting();
    if (key && DeviceNumber != 255)
        FadeOutMusic(1);
    // The key is taken from the queue even when a button decides the result, so it does not reach
    // the next screen.
    uint8_t result = key ? ReadKey() : uint8_t(' ');
    if (MouseButtons != 0) result = ' ';   // a button held wins over a waiting key
    SetScreenMode(s.UsedMode);
    TitleUp = false;
    return result;
}

int16_t ReadBookmark()
{
    uint16_t error = 0;
    const std::string name = SettingsSourceName(GetMessage(79));
    if (name.empty())
        return NoBookmark;
    int handle = DosOpen(name, DosAccess::Read, &error);
    if (error != 0 || handle < 0)
        return NoBookmark;
    uint8_t word[2];
    int got = DosRead(handle, word, 2, &error);
    // Closing has its own error word, so it cannot overwrite the result of the read tested below.
    uint16_t closeError = 0;
    DosClose(handle, &closeError);
    if (error != 0 || got != 2)
        return NoBookmark;
    // Low byte first: bytes 2Ch 01h give 300.
    return int16_t(word[0] | word[1] << 8);
}

int16_t SavedBookmark()
{
    const int16_t b = ReadBookmark();
    // The test for 1 comes before the cast, which would turn a negative number into a large page
    // number.
    return b >= 1 && uint16_t(b) <= CurrentIssue().Directory.LastPage ? b : NoBookmark;
}

int16_t StartPage()
{
    const int16_t b = SavedBookmark();
    RestoreBookmark(b);
    if (b != NoBookmark) {
        uint8_t answer = MessageBox(GetMessage(19));
        if (std::toupper(answer) == 'S')
            return b;
    }
    return -1;
}

void HelpPage()
{
    int16_t savedFont = CurrentFont;
    SelectFont(2, 0, 0);
    // Keys typed earlier would otherwise end the help page at once.
    FlushKeys();
    // The help page stands in for the current page while it is shown.
    const int16_t savedPage = CurrentPage;
    GoToPage(-2);
    DrawPage(-2, CurrentIssue().Directory.PageLayout[0]);
    do
        PollMouse();
    while (!KeyWaiting() && MouseButtons == 0);
    GoToPage(savedPage);
    SelectFont(savedFont, 0, 0);
}

uint8_t SuspendPrompt()
{
    KeyBarShown = 0;
    RestoreCrtMode();
    PageScreenReady = false;
    if (SavedTextMode != CurrentTextMode())
        TextMode(SavedTextMode);
    RestoreTextScreen();
    SetTextAttr(SavedTextAttr);
    // One row above the saved one, but never above the first: 25 gives 24, and 1 stays 1.
    GotoXY(1, SavedCursorRow - 1 < 1 ? 1 : SavedCursorRow - 1);
    WriteText(StartDir + ">");
    return WaitKey();
}

void Suspend()
{
    if (DeviceNumber != 255)
        StopPlayer();
    CurrentMusic = 0;
    uint8_t key = SuspendPrompt();
    // Only a space returns to the page; any other key, extended ones included since they arrive as
    // 0, goes on to leave the program.
    if (key == ' ') {
        if (!PageScreenReady)
            SetScreenMode(ScreenMetrics.UsedMode);
        ParkMouse();
        return;
    }
    // Leaving from the prompt saves what the normal shutdown saves and ends without the
    // closing lines; the screen is in text mode, so a failed save is told there.
    SaveOnLeaving(true);
    Halt(0);
}

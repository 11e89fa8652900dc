// The backend of a browser page (emscripten): the picture on the page's canvas, keys and the
// mouse from the page, Web Audio, and waits that yield to the page. The reader's loops wait
// in the DOS way; Asyncify turns each wait into a return to the browser. The page's side is
// web/page.js (Module.readerPage).
#include "platform/backend.h"

#include <emscripten.h>

#include "platform/dos.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/script.h"

namespace {

// One input event of the page, as web/page.js queues it.
enum WebEventKind { WebKey = 1, WebText = 2, WebPointer = 3, WebButton = 4, WebWheel = 5, WebScreenshot = 6 };
struct WebEvent {
    int Kind, X, Y, Width, Height, Button, Down, Steps;
    char Text[64];
};

bool Open = false;
double LastActivity = 0;   // emscripten_get_now() of the last input event or changed picture
AudioFill AudioSource = nullptr;
constexpr int MaxAudioFrames = 16384;
int16_t AudioFrames[MaxAudioFrames * 2];

}  // namespace

EM_JS(int, WebOpenCanvas, (), { return Module.readerPage.open() ? 1 : 0; });
EM_JS(void, WebCloseCanvas, (), { Module.readerPage.close(); });
EM_JS(int, WebNextEvent, (WebEvent* event, int keyRoom), { return Module.readerPage.nextEvent(event, keyRoom); });
EM_JS(void, WebShowPicture, (const uint32_t* pixels, int width, int height, uint32_t border, int changed), {
    Module.readerPage.show(pixels, width, height, border, changed);
});
EM_JS(int, WebOpenAudio, (int rate, int bufferFrames), { return Module.readerPage.openAudio(rate, bufferFrames) ? 1 : 0; });
EM_JS(void, WebCloseAudio, (), { Module.readerPage.closeAudio(); });
EM_ASYNC_JS(void, WebSleep, (int ms), { await Module.readerPage.sleep(ms); });

// Called by the page's audio node for the next frames; the page copies them from the result.
extern "C" EMSCRIPTEN_KEEPALIVE int16_t* WebFillAudio(int frames)
{
    if (frames > MaxAudioFrames) frames = MaxAudioFrames;
    if (AudioSource)
        AudioSource(AudioFrames, frames);
    else
        for (int i = 0; i < frames * 2; ++i) AudioFrames[i] = 0;
    return AudioFrames;
}

// The page's questions and requests: the page on the screen (for the address), whether a tap
// at a framebuffer pixel is a click, and a page to go to (the browser's Back and Forward).
extern "C" EMSCRIPTEN_KEEPALIVE int WebPageOnScreen() { return PageOnScreen ? PageOnScreen() : NoPageOnScreen; }
extern "C" EMSCRIPTEN_KEEPALIVE int WebTapMeaning(int x, int y) { return int(MeaningOfTap ? MeaningOfTap(x, y) : TapMeaning::Click); }
extern "C" EMSCRIPTEN_KEEPALIVE void WebGoToPage(int page) { RequestPage(page); }
// The words of the page on the screen, with their boxes (the page's text layer).
extern "C" EMSCRIPTEN_KEEPALIVE const char* WebPageText()
{
    static std::string json;
    json = ShownPageText ? ShownPageText() : "{}";
    return json.c_str();
}
// Whether the directory `dir` of the page's file system holds an issue the reader can open
// (the page asks before it keeps an issue the user gave it): CheckIssueFolder's answer.
extern "C" EMSCRIPTEN_KEEPALIVE const char* WebCheckIssue(const char* dir)
{
    static std::string json;
    json = CheckIssueFolder ? CheckIssueFolder(dir) : "{\"Readable\":false,\"Fault\":\"open\"}";
    return json.c_str();
}
// The host directory of the issue the reader shows (the one opened last, on its shelf).
extern "C" EMSCRIPTEN_KEEPALIVE const char* WebShownIssueDir() { return DosRoot().c_str(); }
// The reader's state as a headless script's "state" writes it (for the page's tests).
extern "C" EMSCRIPTEN_KEEPALIVE const char* WebReaderState()
{
    static std::string json;
    json = DescribeReaderState ? DescribeReaderState() : "{}";
    return json.c_str();
}

bool OpenDisplay(std::string& error)
{
    Open = WebOpenCanvas() != 0;
    if (!Open) error = "the page has no canvas for the reader";
    return Open;
}

// The program is ending: the page says so (the last picture stays).
void CloseDisplay()
{
    if (Open) WebCloseCanvas();
    Open = false;
}
bool DisplayOpen() { return Open; }

// The page lays the canvas out itself.
void ResizeDisplay(int, int) {}

void PumpDisplayEvents()
{
    static_assert(sizeof(WebEvent) == 8 * 4 + 64, "web/page.js writes this layout");
    WebEvent e;
    // The page hands over keys only while the BIOS buffer has room: the program sees the
    // page's events in bursts, between its waits, and a burst must not overflow the buffer.
    while (WebNextEvent(&e, KeyBufferSize - KeysInBuffer())) {
        LastActivity = emscripten_get_now();
        switch (e.Kind) {
        case WebKey:
            HostKeyByName(e.Text);
            break;
        case WebText:
            HostTextInput(e.Text);
            break;
        case WebPointer:
            HostPointerAt(e.X, e.Y, e.Width, e.Height);
            break;
        case WebButton:
            HostPointerAt(e.X, e.Y, e.Width, e.Height);
            HostMouseButton(uint16_t(e.Button), e.Down != 0);
            break;
        case WebWheel:
            HostWheel(e.Steps);
            break;
        case WebScreenshot:
            HostScreenshotKey(false);   // the canvas holds the framebuffer's pixels; the page scales them
            break;
        default:
            break;
        }
    }
}

void ShowPicture(const uint32_t* pixels, int width, int height, uint32_t border, bool changed)
{
    if (!Open) return;
    if (changed) LastActivity = emscripten_get_now();
    WebShowPicture(pixels, width, height, border, changed ? 1 : 0);
}

// The browser runs the page only while the program waits here, and a browser timer waits at
// least about 4 ms. While the reader works (a picture or an input came in the last quarter of a
// second), a wait shorter than that passes here, as long as the browser had its turn less than
// a frame ago; other waits go to the browser, which ends them early when input arrives (the
// caller goes on waiting for what is left, so no wait is cut short).
void WaitHost(int microseconds)
{
    constexpr double FrameMs = 1000.0 / 60, TimerMs = 4, BusyMs = 250;
    static double yieldedAt = 0;
    const double now = emscripten_get_now(), ms = microseconds / 1000.0;
    if (now - LastActivity < BusyMs && ms < TimerMs && now - yieldedAt < FrameMs) {
        while (emscripten_get_now() < now + ms) {}
        return;
    }
    WebSleep(int(ms + 0.999));
    yieldedAt = emscripten_get_now();
}

bool StartAudioOutput() { return true; }
void StopAudioOutput() { CloseAudioStream(); }

bool OpenAudioStream(int rate, int bufferFrames, AudioFill fill)
{
    CloseAudioStream();
    AudioSource = fill;
    if (WebOpenAudio(rate, bufferFrames) != 0) return true;
    AudioSource = nullptr;
    return false;
}

void CloseAudioStream()
{
    WebCloseAudio();
    AudioSource = nullptr;
}

// The page's audio runs on the same thread as the program, only while it waits.
void LockAudioStream() {}
void UnlockAudioStream() {}

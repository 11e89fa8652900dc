// The backend of a browser page (emscripten): the picture on the page's canvas, keys and the
// mouse from the page, Web Audio, and waits that yield to the page. The reader's loops wait
// in the DOS way; Asyncify turns each wait into a return to the browser. The page's side is
// web/page.js (Module.readerPage).
#include "platform/backend.h"

#include <emscripten.h>

#include "platform/keyboard.h"
#include "platform/mouse.h"

namespace {

// One input event of the page, as web/page.js queues it.
enum WebEventKind { WebKey = 1, WebText = 2, WebPointer = 3, WebButton = 4, WebWheel = 5, WebScreenshot = 6 };
struct WebEvent {
    int Kind, X, Y, Width, Height, Button, Down, Steps;
    char Text[64];
};

bool Open = false;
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
    if (Open) WebShowPicture(pixels, width, height, border, changed ? 1 : 0);
}

// The browser runs the page only while the program waits here.
void WaitHost(int microseconds)
{
    emscripten_sleep(unsigned((microseconds + 999) / 1000));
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

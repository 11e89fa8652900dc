// The window and audio backend through SDL2: the reader's host on a desktop.
#include "platform/backend.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <string>
#include <cstdlib>
#include <chrono>
#include <thread>

#include "platform/host.h"
#include "platform/mouse.h"
#include "platform/options.h"
#include "platform/video.h"
#include "platform/windowsettings.h"

// Whether a window manager runs on the window's display (backend_sdlwm.cpp, apart because
// of the names X11's headers take).
bool WindowManagerRuns(SDL_Window* window);

namespace {

SDL_Window* Window = nullptr;
SDL_Renderer* Renderer = nullptr;
SDL_Texture* Texture = nullptr;
SDL_Texture* Prescaled = nullptr;  // sharp scaling: the screen enlarged by a whole factor
int PrescaledWidth = 0, PrescaledHeight = 0;
bool WindowDirty = true;           // resized, exposed, or full screen toggled
bool TextureFilled = false;
int ShownWidth = 0, ShownHeight = 0;
bool SuppressTextInput = false;    // a key event already gave the key of this text
bool FullScreenByHand = false;     // full screen as a borderless window over the display

WindowSettingsRecord Settings;     // kept between runs (platform/windowsettings.h)
std::string SettingsPath;
Uint32 TitleNoteUntil = 0;         // when the note in the title goes (0: none shown)
constexpr Uint32 TitleNoteMilliseconds = 2500;
constexpr char Title[] = "Reader";

SDL_AudioDeviceID AudioDevice = 0;
std::atomic<int> AudioGain{100};   // percent of every sample; read by the audio thread
SDL_AudioDeviceID LockedDevice = 0;   // the stream may be reopened between lock and unlock
AudioFill AudioSource = nullptr;
bool AudioStarted = false;

// A short note after the window's name ("Reader (volume 70%)"), gone after a moment.
void NoteInTitle(const std::string& note)
{
    SDL_SetWindowTitle(Window, (std::string(Title) + " (" + note + ")").c_str());
    TitleNoteUntil = SDL_GetTicks() + TitleNoteMilliseconds;
    if (TitleNoteUntil == 0) TitleNoteUntil = 1;
}

void ClearTitleNoteWhenDue()
{
    if (TitleNoteUntil != 0 && SDL_TICKS_PASSED(SDL_GetTicks(), TitleNoteUntil)) {
        SDL_SetWindowTitle(Window, Title);
        TitleNoteUntil = 0;
    }
}

// Shift+F12: sharp, smooth, nearest in turn; the window title says which.
void CycleScaling()
{
    static const char* const Names[] = {"sharp", "smooth", "nearest"};
    Host.Scaling = WindowScaling((int(Host.Scaling) + 1) % 3);
    NoteInTitle(std::string(Names[int(Host.Scaling)]) + " scaling");
    WindowDirty = true;
}

void ApplyVolume()
{
    AudioGain = Settings.Muted ? 0 : Settings.Volume;
}

// The volume keys belong to the window: the keyboard's own keys, and Ctrl+Alt with Up,
// Down and M, which the reader never uses. A change of volume ends a mute.
bool TakeVolumeKey(SDL_Keycode sym, bool ctrlAlt)
{
    if (sym == SDLK_VOLUMEUP || sym == SDLK_VOLUMEDOWN || (ctrlAlt && (sym == SDLK_UP || sym == SDLK_DOWN))) {
        Settings.Volume = StepVolume(Settings.Volume, sym == SDLK_VOLUMEUP || sym == SDLK_UP ? 1 : -1);
        Settings.Muted = false;
    } else if (sym == SDLK_MUTE || sym == SDLK_AUDIOMUTE || (ctrlAlt && sym == SDLK_m)) {
        Settings.Muted = !Settings.Muted;
    } else {
        return false;
    }
    ApplyVolume();
    NoteInTitle(Settings.Muted ? std::string("sound off") : "volume " + std::to_string(Settings.Volume) + "%");
    return true;
}

bool IsFullScreen()
{
    return FullScreenByHand || (SDL_GetWindowFlags(Window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP));
}

void KeepWindowPlace();

// Alt+Enter. Without a window manager the window covers its display itself, borderless,
// and goes back to its kept place and size.
void ToggleFullScreen()
{
    const bool full = IsFullScreen();
    if (!full) KeepWindowPlace();
    if (FullScreenByHand || (!full && !WindowManagerRuns(Window))) {
        FullScreenByHand = !full;
        SDL_Rect b = {0, 0, Settings.Width, Settings.Height};
        if (full) {
            b.x = Settings.HasPlace ? Settings.X : int(SDL_WINDOWPOS_CENTERED);
            b.y = Settings.HasPlace ? Settings.Y : int(SDL_WINDOWPOS_CENTERED);
        } else if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(Window)), &b) != 0) {
            FullScreenByHand = false;
            return;
        }
        SDL_SetWindowBordered(Window, full ? SDL_TRUE : SDL_FALSE);
        SDL_SetWindowSize(Window, b.w, b.h);
        SDL_SetWindowPosition(Window, b.x, b.y);
    } else {
        SDL_SetWindowFullscreen(Window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    WindowDirty = true;
}

// The name KeyFromName knows for an SDL key, or null.
const char* NameOfKey(SDL_Keycode sym, uint16_t mod)
{
    bool numLock = mod & KMOD_NUM;
    switch (sym) {
    case SDLK_ESCAPE: return "Esc";
    case SDLK_RETURN: case SDLK_KP_ENTER: return "Enter";
    case SDLK_BACKSPACE: return "Backspace";
    case SDLK_TAB: return "Tab";
    case SDLK_UP: return "Up";
    case SDLK_DOWN: return "Down";
    case SDLK_LEFT: return "Left";
    case SDLK_RIGHT: return "Right";
    case SDLK_PAGEUP: return "PgUp";
    case SDLK_PAGEDOWN: return "PgDn";
    case SDLK_HOME: return "Home";
    case SDLK_END: return "End";
    case SDLK_INSERT: return "Ins";
    case SDLK_DELETE: return "Del";
    case SDLK_F1: return "F1";
    case SDLK_F2: return "F2";
    case SDLK_F3: return "F3";
    case SDLK_F4: return "F4";
    case SDLK_F5: return "F5";
    case SDLK_F6: return "F6";
    case SDLK_F7: return "F7";
    case SDLK_F8: return "F8";
    case SDLK_F9: return "F9";
    case SDLK_F10: return "F10";
    case SDLK_F11: return "F11";
    default: break;
    }
    if (numLock) return nullptr;   // the keypad types digits through text input
    switch (sym) {
    case SDLK_KP_8: return "Up";
    case SDLK_KP_2: return "Down";
    case SDLK_KP_4: return "Left";
    case SDLK_KP_6: return "Right";
    case SDLK_KP_9: return "PgUp";
    case SDLK_KP_3: return "PgDn";
    case SDLK_KP_7: return "Home";
    case SDLK_KP_1: return "End";
    case SDLK_KP_0: return "Ins";
    case SDLK_KP_PERIOD: return "Del";
    default: return nullptr;
    }
}

void HandleKeyDown(const SDL_KeyboardEvent& e)
{
    const SDL_Keycode sym = e.keysym.sym;
    const uint16_t mod = e.keysym.mod;
    const bool alt = mod & KMOD_LALT, ctrl = mod & KMOD_CTRL, shift = mod & KMOD_SHIFT;
    SuppressTextInput = false;
    if (TakeVolumeKey(sym, ctrl && (mod & KMOD_ALT))) {
        SuppressTextInput = true;
        return;
    }
    if (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)) {
        ToggleFullScreen();
        return;
    }
    if (sym == SDLK_F12 && shift) {
        CycleScaling();
        return;
    }
    if (sym == SDLK_F12) {
        // The title says for a moment that it was saved; the terminal says where.
        const std::string path = HostScreenshotKey(true);
        if (path.empty()) {
            NoteInTitle("the screenshot could not be written");
            std::fprintf(stderr, "reader: the screenshot could not be written\n");
        } else {
            NoteInTitle("screenshot saved");
            std::printf("reader: screenshot saved as %s\n", path.c_str());
            std::fflush(stdout);
        }
        return;
    }
    const char* prefix = alt && !ctrl ? "Alt+" : ctrl && !alt ? "Ctrl+" : shift ? "Shift+" : "";
    std::string name;
    if (const char* named = NameOfKey(sym, mod)) {
        name = named;
    } else if ((alt != ctrl) && sym < 128 && (std::isalnum(int(sym)) || sym == ' ')) {
        // Ctrl and Alt with a letter, digit or space give no text; the BIOS codes come from here.
        name = sym == ' ' ? std::string("Space") : std::string(1, char(sym));
        SuppressTextInput = true;
    } else {
        return;
    }
    if (!HostKeyByName(prefix + name)) HostKeyByName(name);
}

// The place and size out of full screen are what the next run opens with.
void KeepWindowPlace()
{
    if (!Window || IsFullScreen()) return;
    int x, y, w, h;
    SDL_GetWindowPosition(Window, &x, &y);
    SDL_GetWindowSize(Window, &w, &h);
    if (w < MinWindowWidth || h < MinWindowHeight || w > MaxWindowSide || h > MaxWindowSide) return;
    Settings.HasPlace = true;
    Settings.X = x;
    Settings.Y = y;
    Settings.Width = w;
    Settings.Height = h;
}

// Whether a kept window would be seen: its title bar's corner on a display, and not larger
// than the display holding it.
bool FitsADisplay(const WindowSettingsRecord& s)
{
    for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
        SDL_Rect b;
        if (SDL_GetDisplayBounds(d, &b) != 0) continue;
        const bool cornerOn = s.X + 16 >= b.x && s.X + 16 < b.x + b.w && s.Y + 16 >= b.y && s.Y + 16 < b.y + b.h;
        if (cornerOn && s.Width <= b.w && s.Height <= b.h) return true;
    }
    return false;
}

void MapPointer(int windowX, int windowY)
{
    int ww, wh;
    SDL_GetWindowSize(Window, &ww, &wh);
    HostPointerAt(windowX, windowY, ww, wh);
}

void HandleEvent(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_QUIT:
        HostQuit();
    case SDL_KEYDOWN:
        HandleKeyDown(e.key);
        break;
    case SDL_TEXTINPUT:
        if (SuppressTextInput)
            SuppressTextInput = false;
        else
            HostTextInput(e.text.text);
        break;
    case SDL_MOUSEMOTION:
        MapPointer(e.motion.x, e.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        MapPointer(e.button.x, e.button.y);
        // The event's own button, not the state now: a quick click's press and release
        // often arrive in one batch of events, and the press must still be latched.
        const uint16_t button = e.button.button == SDL_BUTTON_LEFT ? 1 : e.button.button == SDL_BUTTON_RIGHT ? 2 : 0;
        if (button != 0) HostMouseButton(button, e.type == SDL_MOUSEBUTTONDOWN);
        break;
    }
    case SDL_MOUSEWHEEL:
        HostWheel(e.wheel.y);
        break;
    case SDL_DROPFILE:
        if (e.drop.file) HostDropPath(e.drop.file);
        SDL_free(e.drop.file);
        break;
    case SDL_WINDOWEVENT:
        WindowDirty = true;
        if (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            KeepWindowPlace();
        break;
    default:
        break;
    }
}

// SDL itself ends with its last subsystem.
void QuitSubSystem(Uint32 which)
{
    SDL_QuitSubSystem(which);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

void AudioCallback(void*, Uint8* stream, int bytes)
{
    int16_t* samples = reinterpret_cast<int16_t*>(stream);
    AudioSource(samples, bytes / 4);
    const int gain = AudioGain;
    if (gain == 100) return;
    for (int i = 0; i < bytes / 2; ++i) samples[i] = int16_t(samples[i] * gain / 100);
}

// The libraries under SDL print their complaints straight to standard error: the video
// drivers probed without a display (Wayland's XDG_RUNTIME_DIR, X11, Mesa) and the audio
// drivers on a machine without a sound card (ALSA above all). They are silenced while SDL
// opens the window and looks for a sound device; the reader itself says, in one line, what
// it goes on without.
struct QuietStandardError {
    int Saved = -1;
    QuietStandardError()
    {
        std::fflush(stderr);
        const int null = open("/dev/null", O_WRONLY);
        if (null < 0) return;
        Saved = dup(2);
        dup2(null, 2);
        close(null);
    }
    ~QuietStandardError()
    {
        if (Saved < 0) return;
        std::fflush(stderr);
        dup2(Saved, 2);
        close(Saved);
    }
};

}  // namespace

bool OpenDisplay(std::string& error)
{
    QuietStandardError quiet;
    const char* noDisplay = nullptr;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        noDisplay = SDL_GetError();
    } else {
        // Without a display SDL falls back to drivers that show nothing; only a user who
        // asked for one by name gets it.
        const std::string driver = SDL_GetCurrentVideoDriver();
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
            SDL_Quit();
            noDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")
                            ? "SDL can reach no window system"
                            : "neither DISPLAY nor WAYLAND_DISPLAY is set";
        }
    }
    if (noDisplay) {
        error = std::string("no display for the reader's window (") + noDisplay
                + "); reader --headless --script=FILE runs it without one";
        return false;
    }
    // The place, size, full screen and volume of the last run, where they still fit.
    Settings = WindowSettingsRecord{};
    SettingsPath = WindowSettingsPath();
    if (!SettingsPath.empty()) ReadWindowSettings(SettingsPath, Settings);
    if (Settings.HasPlace && !FitsADisplay(Settings)) {
        const WindowSettingsRecord defaults;
        Settings.HasPlace = false;
        Settings.Width = defaults.Width;
        Settings.Height = defaults.Height;
    }
    ApplyVolume();
    const int x = Settings.HasPlace ? Settings.X : int(SDL_WINDOWPOS_CENTERED);
    const int y = Settings.HasPlace ? Settings.Y : int(SDL_WINDOWPOS_CENTERED);
    FullScreenByHand = false;
    Window = SDL_CreateWindow(Title, x, y, Settings.Width, Settings.Height,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (Window) Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (Window && !Renderer) Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_SOFTWARE);
    if (Renderer)
        Texture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    FrameMaxWidth, FrameMaxHeight);
    if (!Texture) {
        error = std::string("cannot open the reader's window: ") + SDL_GetError();
        CloseDisplay();
        return false;
    }
    if (Settings.FullScreen) ToggleFullScreen();
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
    WindowDirty = true;
    TextureFilled = false;
    return true;
}

void CloseDisplay()
{
    if (Window) {
        KeepWindowPlace();
        Settings.FullScreen = IsFullScreen();
        if (!SettingsPath.empty() && !WriteWindowSettings(SettingsPath, Settings))
            std::fprintf(stderr, "reader: the window's settings could not be written to %s\n", SettingsPath.c_str());
    }
    if (Prescaled) SDL_DestroyTexture(Prescaled);
    Prescaled = nullptr;
    if (Texture) SDL_DestroyTexture(Texture);
    if (Renderer) SDL_DestroyRenderer(Renderer);
    if (Window) SDL_DestroyWindow(Window);
    if (Window || Renderer || Texture) QuitSubSystem(SDL_INIT_VIDEO);
    Texture = nullptr;
    Renderer = nullptr;
    Window = nullptr;
}

bool DisplayOpen() { return Window != nullptr; }

void ResizeDisplay(int width, int height)
{
    SDL_SetWindowSize(Window, width, height);
    WindowDirty = true;
}

void PumpDisplayEvents()
{
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
    ClearTitleNoteWhenDue();
}

// Sharp scaling: the screen enlarged without filtering by the smallest whole factor that
// reaches the window's picture area in both directions, so every pixel becomes an equal
// block; the filtered step to the area's size then only evens out the aspect. False when
// the renderer cannot keep such a texture (then the picture is scaled smoothly).
bool PrescaleSharp(const SDL_Rect& source, const HostRect& area)
{
    const int k = std::max({1, (area.W + source.w - 1) / source.w, (area.H + source.h - 1) / source.h});
    const int w = source.w * k, h = source.h * k;
    if (!Prescaled || w != PrescaledWidth || h != PrescaledHeight) {
        if (Prescaled) SDL_DestroyTexture(Prescaled);
        Prescaled = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        PrescaledWidth = Prescaled ? w : 0;
        PrescaledHeight = Prescaled ? h : 0;
        if (!Prescaled) return false;
        SDL_SetTextureScaleMode(Prescaled, SDL_ScaleModeLinear);
    }
    SDL_SetTextureScaleMode(Texture, SDL_ScaleModeNearest);
    if (SDL_SetRenderTarget(Renderer, Prescaled) != 0) return false;
    const SDL_Rect whole = {0, 0, w, h};
    SDL_RenderCopy(Renderer, Texture, &source, &whole);
    SDL_SetRenderTarget(Renderer, nullptr);
    return true;
}

void ShowPicture(const uint32_t* pixels, int width, int height, uint32_t border, bool changed)
{
    if (!Window) return;
    if (!changed && !WindowDirty && TextureFilled) return;
    WindowDirty = false;
    if (changed || !TextureFilled) {
        SDL_Rect area = {0, 0, width, height};
        SDL_UpdateTexture(Texture, &area, pixels, width * int(sizeof(uint32_t)));
        ShownWidth = width;
        ShownHeight = height;
        TextureFilled = true;
    }
    int ow, oh;
    SDL_GetRendererOutputSize(Renderer, &ow, &oh);
    SDL_Rect source = {0, 0, ShownWidth, ShownHeight};
    const HostRect area = PictureArea(ow, oh);
    SDL_Rect target = {area.X, area.Y, area.W, area.H};
    SDL_Texture* shown = Texture;
    if (Host.Scaling == WindowScaling::Sharp && PrescaleSharp(source, area)) {
        shown = Prescaled;
        source = {0, 0, PrescaledWidth, PrescaledHeight};
    } else {
        SDL_SetTextureScaleMode(Texture,
                                Host.Scaling == WindowScaling::Nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    }
    SDL_SetRenderDrawColor(Renderer, uint8_t(border >> 16), uint8_t(border >> 8), uint8_t(border), 255);
    SDL_RenderClear(Renderer);
    SDL_RenderCopy(Renderer, shown, &source, &target);
    SDL_RenderPresent(Renderer);
}

void WaitHost(int microseconds)
{
    std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
}

void SayNoSound(const char* why)
{
    static bool said = false;
    if (said) return;
    said = true;
    std::fprintf(stderr, "reader: no sound output (%s); the reader goes on without sound\n", why);
}

bool StartAudioOutput()
{
    if (AudioStarted) return true;
    {
        QuietStandardError quiet;
        AudioStarted = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    if (!AudioStarted) SayNoSound(SDL_GetError());
    return AudioStarted;
}

void StopAudioOutput()
{
    if (!AudioStarted) return;
    CloseAudioStream();
    QuitSubSystem(SDL_INIT_AUDIO);
    AudioStarted = false;
}

bool OpenAudioStream(int rate, int bufferFrames, AudioFill fill)
{
    CloseAudioStream();
    SDL_AudioSpec want{}, have{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = uint16_t(bufferFrames);
    want.callback = AudioCallback;
    AudioSource = fill;
    {
        QuietStandardError quiet;
        AudioDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    }
    if (AudioDevice == 0) {
        SayNoSound(SDL_GetError());
        return false;
    }
    SDL_PauseAudioDevice(AudioDevice, 0);
    return true;
}

void CloseAudioStream()
{
    if (AudioDevice != 0) SDL_CloseAudioDevice(AudioDevice);
    AudioDevice = 0;
}

void LockAudioStream()
{
    LockedDevice = AudioDevice;
    if (LockedDevice != 0) SDL_LockAudioDevice(LockedDevice);
}

void UnlockAudioStream()
{
    if (LockedDevice != 0) SDL_UnlockAudioDevice(LockedDevice);
    LockedDevice = 0;
}

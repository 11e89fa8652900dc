// The host of the virtual PC: the reader's own options, the display of its backend or a headless
// run, the idle poll, screenshots and the script.
#include "platform/host.h"

#include "platform/backend.h"
#include "platform/dos.h"
#include "platform/filewatch.h"
#include "platform/install.h"
#include "platform/issuename.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/ports.h"
#include "platform/screenshot.h"
#include "platform/script.h"
#include "platform/textscreen.h"
#include "platform/video.h"


#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

int (*PageOnScreen)() = nullptr;
TapMeaning (*MeaningOfTap)(int x, int y) = nullptr;
std::string (*ShownPageText)() = nullptr;
std::string (*CheckIssueFolder)(const std::string& hostDir) = nullptr;

namespace {

bool PageAsked = false;
int16_t AskedPage = 0;

using SteadyClock = std::chrono::steady_clock;

// Set just before the sound hardware starts, so StopHost after a failed StartHost does not stop
// sound that never ran.
bool HostStarted = false;

uint32_t Picture[FrameMaxWidth * FrameMaxHeight];   // the current picture, 0x00RRGGBB
int ShownWidth = 0, ShownHeight = 0;
bool ScreenShown = false;          // the display holds a picture of the screen
bool PictureSeen = false;          // a picture with something drawn on it has been shown
// LastPresent moves only with a changed picture, LastFullPresent with every full showing. Keeping
// them apart lets a mere refresh leave the next change undelayed.
SteadyClock::time_point LastPresent, LastFullPresent, LastPump, LastIdleLook;
constexpr auto PresentInterval = std::chrono::microseconds(16667);
constexpr auto IdleLookInterval = std::chrono::milliseconds(2);
constexpr auto PumpInterval = std::chrono::milliseconds(4);
constexpr auto RefreshInterval = std::chrono::milliseconds(1000);
int ScreenshotCounter = 0;

// The options that take no value, and what each switches on.
struct FlagOption {
    const char* Name;
    bool HostOptions::*Flag;
};
const FlagOption FlagOptions[] = {
    {"--headless", &HostOptions::Headless},
    {"--raw-shots", &HostOptions::RawShots},
    {"--from-start", &HostOptions::FromStart},
    {"--watch", &HostOptions::Watch},
};

const FlagOption* FindFlagOption(const std::string& name)
{
    for (const FlagOption& option : FlagOptions)
        if (name == option.Name) return &option;
    return nullptr;
}

bool ParseAdapter(const std::string& value, AdapterKind& adapter)
{
    const AdapterType* found = FindAdapter(value);
    if (found != nullptr)
        adapter = found->Kind;
    return found != nullptr;
}

uint32_t CurrentBorder()
{
    // The mask keeps the index within 0 to 15. Text mode has a black border.
    return Video.GraphicsMode ? Video.Colours[Video.BorderColour & 15] : 0;
}

// The directory the reader was started in; the issue's data folder when that cannot be
// written or is the installed issue.
std::string ScreenshotDirectory()
{
    const std::string& start = HostStartDirectory();
    if (access(start.c_str(), W_OK | X_OK) == 0 && !InInstalledIssue(start)) return start;
    const std::string data = MakeIssueDataDirectory();
    return data.empty() ? start : data;
}

std::string NextScreenshotName()
{
    const std::string dir = ScreenshotDirectory();
    for (;;) {
        char name[64];
        std::snprintf(name, sizeof name, "screenshot-%03d.png", ++ScreenshotCounter);
        std::string path = dir + "/" + name;
        struct stat st;
        if (stat(path.c_str(), &st) != 0) return path;
    }
}

}  // namespace

bool TakeHostOptions(int argc, char** argv, std::vector<std::string>& dosArgs, std::string& error)
{
    HostStartDirectory();   // recorded before anything changes the directory
    dosArgs.clear();
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // -h, and /? as DOS programs take it, ask for the usage as --help does.
        if (arg == "-h" || arg == "/?") {
            Host.Help = true;
            continue;
        }
        if (arg.rfind("--", 0) != 0) {
            dosArgs.push_back(arg);
            continue;
        }
        size_t eq = arg.find('=');
        std::string name = arg.substr(0, eq);
        std::string value = eq == std::string::npos ? "" : arg.substr(eq + 1);
        bool hasValue = eq != std::string::npos;
        auto needValue = [&]() {
            if (hasValue && !value.empty()) return true;
            error = "option " + name + " needs a value (" + name + "=...)";
            return false;
        };
        if (name == "--help" || name == "--version") {
            if (hasValue) {
                error = "option " + name + " takes no value";
                return false;
            }
            (name == "--help" ? Host.Help : Host.Version) = true;
        } else if (const FlagOption* flag = FindFlagOption(name)) {
            if (hasValue) {
                error = "option " + name + " takes no value";
                return false;
            }
            Host.*flag->Flag = true;
        } else if (name == "--adapter") {
            if (!needValue()) return false;
            if (!ParseAdapter(value, Host.Adapter)) {
                error = "unknown adapter '" + value + "' (vga, ega, cga, hercules or pc3270)";
                return false;
            }
        } else if (name == "--script") {
            if (!needValue()) return false;
            Host.ScriptFile = value;
        } else if (name == "--issue") {
            if (!needValue()) return false;
            // The archive itself stands for the directory that holds it.
            struct stat st;
            if (stat(value.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
                const size_t slash = value.find_last_of('/');
                std::string file = slash == std::string::npos ? value : value.substr(slash + 1);
                for (char& c : file) c = char(std::tolower(static_cast<unsigned char>(c)));
                if (file != IssueArchiveName) {
                    error = "--issue=" + value + ": neither an issue directory nor its " + IssueArchiveName;
                    return false;
                }
                value = slash == std::string::npos ? "." : slash == 0 ? "/" : value.substr(0, slash);
            }
            Host.IssueDir = value;
        } else if (name == "--library") {
            if (!needValue()) return false;
            Host.LibraryDir = value;
        } else if (name == "--audio-out") {
            if (!needValue()) return false;
            Host.AudioOut = value;
        } else if (name == "--printer") {
            if (!needValue()) return false;
            Host.PrinterFile = value;
        } else if (name == "--scale") {
            if (!needValue()) return false;
            if (value == "sharp") Host.Scaling = WindowScaling::Sharp;
            else if (value == "smooth") Host.Scaling = WindowScaling::Smooth;
            else if (value == "nearest") Host.Scaling = WindowScaling::Nearest;
            else {
                error = "option --scale takes sharp, smooth or nearest, not '" + value + "'";
                return false;
            }
        } else if (name == "--page") {
            if (!needValue()) return false;
            char* end;
            errno = 0;
            const long page = std::strtol(value.c_str(), &end, 10);
            if (*end || errno || value.empty() || page < -1 || page > 32767) {
                error = "option --page takes a page number from -1 to 32767, not '" + value + "'";
                return false;
            }
            Host.Page = int16_t(page);
            Host.PageGiven = true;
        } else if (name == "--seed") {
            if (!needValue()) return false;
            char* end;
            errno = 0;
            unsigned long long seed = std::strtoull(value.c_str(), &end, 10);
            if (*end || errno || value[0] == '-' || seed > 0xFFFFFFFFull) {
                error = "option --seed takes a number from 0 to 4294967295, not '" + value + "'";
                return false;
            }
            Host.Seed = uint32_t(seed);
            Host.SeedGiven = true;
        } else {
            error = "unknown option " + name + " (reader --help lists the options)";
            return false;
        }
    }
    return true;
}

static WindowSizeType AskedWindowSize = {WindowOpenWidth, WindowOpenHeight};

void RequestPage(int page)
{
    if (page < -32768 || page > 32767) return;
    AskedPage = int16_t(page);
    PageAsked = true;
}

bool PageRequested() { return PageAsked; }

bool TakeRequestedPage(int16_t& page)
{
    if (!PageAsked) return false;
    PageAsked = false;
    page = AskedPage;
    return true;
}

bool StartHost(std::string& error)
{
    AskedWindowSize = {WindowOpenWidth, WindowOpenHeight};
    HostStartDirectory();   // recorded before anything changes the directory
    if (!Host.IssueDir.empty()) {
        struct stat st;
        if (stat(Host.IssueDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            error = "--issue=" + Host.IssueDir + ": no such directory";
            return false;
        }
        SetDosRoot(Host.IssueDir);
    } else {
        SetDosRoot(".");   // the reader's directory, as a full path (the suspend prompt shows it)
    }
    if (!Host.ScriptFile.empty() || Host.Headless) {
        std::vector<ScriptCommand> commands;
        if (!Host.ScriptFile.empty()) {
            std::ifstream in(Host.ScriptFile, std::ios::binary);
            if (!in) {
                error = "cannot read the script " + Host.ScriptFile;
                return false;
            }
            std::stringstream text;
            text << in.rdbuf();
            if (!ParseScript(text.str(), Host.ScriptFile, commands, error)) return false;
        }
        StartScript(std::move(commands), HostStartDirectory());
    }
    ResetTextScreen();
    if (!Host.Headless) {
        if (!OpenDisplay(error)) return false;
        ScreenShown = false;
        PictureSeen = false;
    }
    ResetDosClock();
    HostStarted = true;
    StartSoundHardware();
    return true;
}

static void CloseHost()
{
    if (HostStarted) StopSoundHardware();
    HostStarted = false;
    StopScript();
    CloseDisplay();
}

static bool WindowOpen() { return DisplayOpen(); }

WindowSizeType WindowSize() { return AskedWindowSize; }

static void ResizeHostWindow(int width, int height)
{
    AskedWindowSize = {width, height};
    if (DisplayOpen()) ResizeDisplay(width, height);
}

static bool PictureShown() { return PictureSeen; }

HostRect PictureArea(int outputWidth, int outputHeight)
{
    HostRect r;
    // Cross-multiplying compares the shape with 4:3 without rounding. 1920 x 1080 gives 5760 >
    // 4320, so the height limits: a 1440 x 1080 picture at X 240. 800 x 800 gives 800 x 600 at Y
    // 100.
    if (outputWidth * 3 > outputHeight * 4) {
        r.H = outputHeight;
        r.W = outputHeight * 4 / 3;
    } else {
        r.W = outputWidth;
        r.H = outputWidth * 3 / 4;
    }
    r.X = (outputWidth - r.W) / 2;
    r.Y = (outputHeight - r.H) / 2;
    return r;
}

void WindowToFramebuffer(int windowX, int windowY, int windowWidth, int windowHeight, int pictureWidth,
                         int pictureHeight, int* frameX, int* frameY)
{
    const HostRect r = PictureArea(windowWidth, windowHeight);
    // In a 1920 x 1080 window with a 640-pixel-wide picture, windowX 960 gives (960 - 240) * 640 /
    // 1440 = 320. On the left border, 100 gives -62, which the clamp turns into 0. The test on r.W
    // avoids dividing by zero in a window without size.
    const int x = r.W > 0 ? (windowX - r.X) * pictureWidth / r.W : 0;
    const int y = r.H > 0 ? (windowY - r.Y) * pictureHeight / r.H : 0;
    *frameX = std::clamp(x, 0, pictureWidth - 1);
    *frameY = std::clamp(y, 0, pictureHeight - 1);
}

// A true answer uses up the turn, so the caller must pump then; the next turn comes 4 ms later.
static bool PumpDue()
{
    const SteadyClock::time_point now = SteadyClock::now();
    if (now - LastPump < PumpInterval) return false;
    LastPump = now;
    return true;
}

static void PumpEvents()
{
    if (!DisplayOpen() || !PumpDue()) return;
    PumpDisplayEvents();
    PresentScreen();
}

// Whether the screen differs from what the window shows; remembers it when it does.
// Compares the display memory itself, which is cheaper than the picture made from it.
static bool ScreenChanged()
{
    // The copy of the screen as last reported changed. Only the half for the current mode is
    // compared: text cells altered behind a graphics picture do not count.
    static VideoSurface Shown;
    bool changed = !ScreenShown || Shown.GraphicsMode != Video.GraphicsMode;
    if (!changed && Video.GraphicsMode) {
        // The sizes are compared before the pixels, so memcmp runs only when both pictures have
        // the same layout.
        changed = Shown.Width != Video.Width || Shown.Height != Video.Height
                  || Shown.BorderColour != Video.BorderColour
                  || std::memcmp(Shown.Colours, Video.Colours, sizeof Video.Colours) != 0
                  || std::memcmp(Shown.Pixels, Video.Pixels, size_t(Video.Width * Video.Height)) != 0;
    } else if (!changed) {
        changed = Shown.TextMode != Video.TextMode || Shown.TextCursorX != Video.TextCursorX
                  || Shown.TextCursorY != Video.TextCursorY
                  || std::memcmp(Shown.TextCells, Video.TextCells, sizeof Video.TextCells) != 0;
    }
    if (changed) {
        // From here the difference is forgotten and the next call answers false, so a caller that
        // gets true must show the screen or the change is lost.
        ScreenShown = true;
        Shown.GraphicsMode = Video.GraphicsMode;
        Shown.Width = Video.Width;
        Shown.Height = Video.Height;
        Shown.BorderColour = Video.BorderColour;
        std::memcpy(Shown.Colours, Video.Colours, sizeof Video.Colours);
        std::memcpy(Shown.Pixels, Video.Pixels, size_t(Video.Width * Video.Height));
        Shown.TextMode = Video.TextMode;
        Shown.TextCursorX = Video.TextCursorX;
        Shown.TextCursorY = Video.TextCursorY;
        std::memcpy(Shown.TextCells, Video.TextCells, sizeof Video.TextCells);
    }
    return changed;
}

// Shows the screen in full; changed: it differs from the picture shown last.
static void ShowScreen(bool changed, SteadyClock::time_point now)
{
    if (changed) {
        LastPresent = now;
        BuildScreenPicture(Picture, ShownWidth, ShownHeight);
    }
    LastFullPresent = now;
    Video.BorderRgb = CurrentBorder();
    if (!PictureSeen) {
        const uint32_t* begin = Picture;
        const uint32_t* end = begin + ShownWidth * ShownHeight;
        PictureSeen = Video.BorderRgb != 0 || std::find_if(begin, end, [](uint32_t p) { return p != 0; }) != end;
    }
    ShowPicture(Picture, ShownWidth, ShownHeight, Video.BorderRgb, true);
}

void PresentScreen()
{
    if (!DisplayOpen()) return;
    const auto now = SteadyClock::now();
    // A new picture at most once a frame; looking for one costs only a compare, so an
    // unchanged screen does not hold back the next change by a frame.
    if (now - LastPresent < PresentInterval) return;
    // Asked only after the interval test: a change reported and then held back by that return
    // would never be shown.
    const bool changed = ScreenChanged();
    // An unchanged picture is still shown again now and then: some window systems lose
    // the window's contents after a resize without telling.
    if (!changed && now - LastFullPresent < RefreshInterval) {
        // LastFullPresent is not moved here, so the second until the next full showing keeps
        // running.
        ShowPicture(Picture, ShownWidth, ShownHeight, Video.BorderRgb, false);
        return;
    }
    ShowScreen(changed, now);
}

// The reader polls only while it waits for input, so what it has drawn is complete: a
// changed screen is shown at once instead of at the next frame's turn (a page turn then
// costs its drawing and not a frame more).
static void PresentFinishedScreen()
{
    if (!DisplayOpen()) return;
    const auto now = SteadyClock::now();
    // Idle polls can follow each other closely; this limits the comparing of display memory to
    // once in 2 ms.
    if (now - LastIdleLook < IdleLookInterval) return;
    LastIdleLook = now;
    // ShowScreen also sets LastPresent, so PresentScreen waits a whole frame after a picture shown
    // from here.
    if (ScreenChanged()) ShowScreen(true, now);
}

// The host's part of an idle poll: the finished screen shown, the watched files looked at.
static void AtIdlePoll()
{
    PresentFinishedScreen();
    LookAtWatchedFiles();
}

bool HostKeyByName(const std::string& name)
{
    KeyStroke key;
    // An unknown name pushes nothing, so the false answer leaves the key buffer as it was.
    if (!KeyFromName(name, key)) return false;
    PushKey(key);
    return true;
}

void HostTextInput(const char* utf8)
{
    const std::string s = utf8;
    for (size_t at = 0; at < s.size();) {
        uint32_t u;
        // DecodeUtf8 has already moved at past the bad bytes, so the loop goes on with the next
        // character and still ends.
        if (!DecodeUtf8(s, at, u)) continue;
        uint8_t c = UnicodeToCp437(u);
        // A character without a code page 437 byte comes back as 0 and is dropped here with the
        // control codes. U+00E9 becomes 0x82 and passes.
        if (c >= 0x20 && c != 0x7F) PushKey(KeyOfCharacter(c));
    }
}

void HostPointerAt(int x, int y, int displayWidth, int displayHeight)
{
    int fx, fy;
    // Text mode has no framebuffer of its own size, so the position is scaled to the picture drawn
    // from the text cells.
    const int pw = Video.GraphicsMode ? Video.Width : TextPictureWidth;
    const int ph = Video.GraphicsMode ? Video.Height : TextPictureHeight;
    WindowToFramebuffer(x, y, displayWidth, displayHeight, pw, ph, &fx, &fy);
    HostMouseMove(fx, fy);
}

void HostWheel(int steps)
{
    PushWheelStep(steps);
}

void HostQuit()
{
    Halt(0);
}

std::string HostScreenshotKey(bool asShown)
{
    const std::string path = NextScreenshotName();
    const bool saved = asShown && !Host.RawShots ? SaveWindowScreenshot(path) : SaveScreenshot(path);
    return saved ? path : std::string();
}

// The devices reach the host through HostCalls (platform/hostpoll.h), filled as the
// program starts.
[[maybe_unused]] static const bool HostCallsFilled =
    (HostCalls = {PumpEvents, AtIdlePoll, WindowOpen, PictureShown, CloseHost, ResizeHostWindow}, true);

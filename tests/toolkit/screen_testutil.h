// Set-up shared by the screen, rich-text and widget tests: a fresh virtual screen on a
// chosen adapter with the toolkit's records in their start-up state, and a message
// catalogue made from a list of texts.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "layout/interpreter.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "toolkit/input.h"
#include "shell/mainloop.h"
#include "store/directory.h"
#include "store/messages.h"
#include "toolkit/graph.h"
#include "toolkit/richtext.h"
#include "toolkit/screen.h"
#include "toolkit/widgets.h"
#include "store/issue.h"

// Enters the mode the reader uses on the adapter (or the mode given) as start-up does.
inline void StartScreen(AdapterKind adapter, int mode = -1)
{
    ResetGraph();
    ResetScreen();
    ResetRichText();
    ResetWidgets();
    ResetLayout();
    ResetReaderState();
    ResetInput();
    ResetMessages();
    ClearKeyBuffer();
    Host.Adapter = adapter;
    int16_t driver = Detect, detected = 0;
    InitGraph(&driver, &detected, "");
    RegisterStrokedFonts();
    ScreenMetrics.Driver = driver;
    ScreenMetrics.DetectedMode = detected;
    // The reader runs VGA at 640 x 350 unless asked for its detected mode.
    if (mode < 0)
        mode = ReaderMode(driver, detected, false);
    ScreenMetrics.UsedMode = static_cast<int16_t>(mode);
    SetScreenMode(ScreenMetrics.UsedMode);
    SetBarHeight();
    InitInkAndPaper(false);
    PageScreenReady = true;
}

inline void StopScreen()
{
    ResetGraph();
    ResetScreen();
    ResetMessages();
    ClearKeyBuffer();
    Host.Adapter = AdapterKind::Vga;
}

// Message k is texts[k - 1].
inline void UseMessages(const std::vector<std::string>& texts)
{
    std::string chunk;
    for (const std::string& t : texts)
        chunk += t + "\r\n";
    chunk += '\x1a';
    IndexCatalogue(CurrentIssue().Messages, reinterpret_cast<const uint8_t*>(chunk.data()), static_cast<int>(chunk.size()));
}

struct MessageText {
    int Number;
    std::string Text;
};

// The texts of `base` (message k is base[k - 1]) with the listed messages put in.
inline std::vector<std::string> WithMessages(std::vector<std::string> base, std::initializer_list<MessageText> listed)
{
    for (const MessageText& m : listed)
        base[size_t(m.Number - 1)] = m.Text;
    return base;
}

inline int Pixel(int x, int y)
{
    return Video.Pixels[y * Video.Width + x];
}

// Pixels of colour c inside the rectangle (screen coordinates, inclusive).
inline int CountColour(int x1, int y1, int x2, int y2, int c)
{
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            n += Pixel(x, y) == c;
    return n;
}

inline void TypeKeys(const std::string& chars)
{
    for (char c : chars)
        PushKey({static_cast<uint8_t>(c), 0});
}

/*
 * Checks that the issue's title music matches a known signature, and runs the full-screen menu for
 * the mixing rate and the sound device. Start-up opens the menu only when that check passes.
 * Drawing the menu records which devices have a port; the key loop then writes the typed rate
 * straight into the mixing rate and returns the closing key. The set-up judges both last, so the
 * menu must be drawn before the key is used.
 */
#include "shell/soundsetup.h"

#include <cctype>
#include <string>

#include "layout/interpreter.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "shell/startup.h"
#include "sound/devices.h"
#include "sound/player.h"
#include "store/issue.h"
#include "store/messages.h"
#include "toolkit/graph.h"
#include "toolkit/input.h"
#include "toolkit/richtext.h"
#include "toolkit/screen.h"
#include "toolkit/waiting.h"
#include "toolkit/widgets.h"

bool DeviceAvailable[16];

namespace {

void DrawRateField(const std::string& text)
{
    const ScreenMetricsType& s = ScreenMetrics;
    Button(text, int16_t(s.CentreX - 30), int16_t(s.CentreY + ScaleY(80)), int16_t(s.CentreX + 30),
           ColourScheme.FrameLight, ColourScheme.FrameDark, GetColor(), 0, 0, 0);
}

void DrawMenu()
{
    const ScreenMetricsType& s = ScreenMetrics;
    const ColourSchemeType& c = ColourScheme;
    StandardPalette();
    ApplyDialogTint();
    SetFillStyle(SolidFill, c.PanelFill);
    Frame(0, 0, s.MaxX, s.MaxY, c.FrameLight, c.FrameDark, 2);

    int16_t labelFont = IsShortScreen() ? 0 : 11;
    int16_t x = int16_t(s.CentreX - 240);
    for (int i = 0; i < DeviceCount; ++i) {
        DeviceAvailable[i] = DeviceTable[i].Port != 0;
        SetColor(IsTwoColour() ? 0 : DeviceAvailable[i] ? s.MaxColour : 7);
        int16_t y = int16_t(ScaleY(int16_t(14 * i)) + ScaleY(12));
        std::string label = GetMessage(int16_t(210 + i)) + " " + char('a' + i);
        DrawRichText(x, y, label, labelFont, 0, 0);
        // Two colours leave no dimmer shade for an absent device, so its label is struck out with
        // seven lines, two pixels apart.
        if (IsTwoColour() && !DeviceAvailable[i]) {
            HideCursor();
            SetColor(1);
            for (int j = 0; j < 7; ++j) {
                int16_t line = int16_t(y + ScaleY(4) + 2 * j);
                Line(x, line, s.CentreX, line);
            }
            ShowCursor();
        }
    }

    SelectFont(0, 0, 0);
    SetColor(IsTwoColour() ? 0 : 11);
    DrawRateField(std::to_string(MixRate));

    int16_t y = int16_t(s.CentreY - ScaleY(130) - 4);
    for (int16_t m = 230; m <= 237; ++m) {
        Button(GetMessage(m), int16_t(s.CentreX + 30), y, int16_t(s.CentreX + 308), c.PanelFill, c.PanelFill,
               GetColor(), 0, 0, 0);
        y = int16_t(ElementY - 4);
    }
    y = int16_t(s.CentreY + ScaleY(110) - 4);
    int16_t last = IsShortScreen() ? 227 : 229;
    for (int16_t m = 226; m <= last; ++m) {
        Button(GetMessage(m), int16_t(s.CentreX - 308), y, int16_t(s.CentreX + 308), c.PanelFill, c.PanelFill,
               GetColor(), 0, 0, 0);
        y = int16_t(ElementY - 4);
    }
}

// Digits build the rate and open the field; the next other key closes it. A letter from A to P
// then also ends the loop as the choice, while any other key is turned into '0', which keeps the
// loop waiting. With the field closed, a non-digit ends the loop at once.
uint8_t ReadRateAndDevice()
{
    std::string rate;
    bool open = false;
    uint8_t key;
    do {
        key = static_cast<uint8_t>(std::toupper(ReadKeyByte()));
        if (std::isdigit(key)) {
            open = true;
            rate += char(key);
            // Only the last five digits count: 123456 becomes 23456.
            if (rate.size() > 5) rate.erase(0, rate.size() - 5);
            if (!IsTwoColour()) SetFillStyle(SolidFill, 0);
            DrawRateField(rate);
            // The cap keeps 99999 from wrapping in 16 bits; it is stored as 65535.
            MixRate = static_cast<uint16_t>(std::min(std::stoul(rate), 65535ul));
        } else if (open) {
            if (key < 'A' || key > 'P') key = '0';
            open = false;
            if (!IsTwoColour()) SetFillStyle(SolidFill, 3);
            DrawRateField(rate);
        }
        ClearKeyBuffer();
    } while (std::isdigit(key) || open);
    return key;
}

}  // namespace

const uint8_t* TitleMusicSignatureOf(const std::string& code)
{
    for (int i = 0; i < TitleMusicSignatureCount; ++i)
        if (code == TitleMusicSignatures[i].Code) return TitleMusicSignatures[i].Bytes;
    return nullptr;
}

bool CheckMusicFile(int16_t n)
{
    if (n != TitleMusic) return false;   // the only music the program knows a signature for
    const uint8_t* signature = TitleMusicSignatureOf(CurrentIssue().Code);
    if (signature == nullptr) return false;
    // Twelve characters hold a full DOS 8.3 name; the rest of the message is dropped.
    std::string name = GetMessage(n).substr(0, 12);
    if (!SafeModuleName(name)) return false;
    DosFindResult found;
    if (!DosFindFirst(name, &found) || found.Directory) return false;
    OpenWithRetry(name);
    uint8_t bytes[8] = {};
    uint16_t error = 0;
    DosSeek(SharedFile, MusicCheckOffset, 0, &error);
    // A failed seek skips the read and leaves the count at 0, so the file is still closed and then
    // refused like a short one.
    int got = error == 0 ? DosRead(SharedFile, bytes, 8, &error) : 0;
    DosClose(SharedFile, &error);
    SharedFile = -1;
    if (got != 8) return false;
    return bytes[1] == signature[0] && bytes[2] == signature[1] && bytes[3] == signature[2] &&
           bytes[5] == signature[3];
}

void SoundSetup()
{
    if (!SoundEnabled) return;
    DetectDevices();
    DrawMenu();
    uint8_t key = ReadRateAndDevice();
    // The range is tested only after the menu, because typing 13000 passes through 1, 13 and 130.
    if (MixRate < LowestMixRate || MixRate > HighestMixRate) MixRate = DefaultMixRate;
    SelectFont(2, 0, 0);
    // Key C gives row 2. P ends the key loop but lies outside the range below, so it selects no
    // device, as an absent row does.
    int row = key - 'A';
    if (key >= 'A' && key <= 'O' && DeviceAvailable[row]) {
        DeviceNumber = static_cast<uint16_t>(row);
    } else {
        DeviceNumber = NoSoundDevice;
        FadeOutMusic(0);
    }
    KeyBarShown = 0;
}

void ResetSoundSetup()
{
    for (bool& a : DeviceAvailable) a = false;
}

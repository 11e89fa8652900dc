/*
 * Shows the waiting sign and asks whether to try again when a file does not open. OpenWithRetry
 * repeats until AskToRetryOpening ends the program or the open succeeds. The section prompt shares
 * the question but returns a refusal to its caller instead of halting.
 */
#include "toolkit/waiting.h"

#include <cctype>

#include "base/state.h"
#include "platform/dos.h"
#include "platform/textscreen.h"
#include "toolkit/graph.h"
#include "toolkit/screen.h"
#include "toolkit/widgets.h"

namespace {

std::string StartRetryPrompt(const std::string& name)
{
    return "No puedo abrir el fichero " + name + ". \xA8Lo intento de nuevo (S/N)?";
}

// The retry prompt for a section file (code page 437).
const char SectionRetryPrompt[] = "No se puede abrir un fichero del n\xA3mero. \xA8Lo intento otra vez (S/N)?";

}  // namespace

void ClockMarker(int16_t x, int16_t y)
{
    const int16_t colour = GetColor();
    LineSettingsType line;
    GetLineSettings(&line);
    SetWriteMode(XorPut);
    SetColor(ScreenMetrics.MaxColour);
    SetLineStyle(SolidLine, 0, NormWidth);
    Rectangle(x, y, int16_t(x + 16), int16_t(y + 16));
    Line(int16_t(x + 4), int16_t(y + 8), int16_t(x + 8), int16_t(y + 8));
    Line(int16_t(x + 8), int16_t(y + 3), int16_t(x + 8), int16_t(y + 8));
    // The saved line settings carry no write mode, so drawing continues in CopyPut whatever mode
    // was set before the call.
    SetWriteMode(CopyPut);
    SetLineStyle(line.LineStyle, line.Pattern, line.Thickness);
    SetColor(colour);
}

void OpenWithRetry(const std::string& name)
{
    for (;;) {
        uint16_t error = 0;
        SharedFile = DosOpen(ProgramDir + name, DosAccess::Read, &error);
        if (SharedFile >= 0 && error == 0) return;
        // A failed open must not leave a stale handle in the shared variable while the prompt is
        // up.
        SharedFile = -1;
        AskToRetryOpening(name);
    }
}

void AskToRetryOpening(const std::string& name)
{
    const ScreenMetricsType& m = ScreenMetrics;
    ClockMarker(int16_t(m.CentreX - 8), int16_t(m.CentreY - 8));
    // Only S or s means another try; any other key, Enter and Esc included, counts as a refusal.
    if (std::toupper(MessageBox(StartRetryPrompt(name))) == 'S') return;
    RestoreCrtMode();
    TextBackground(0);
    TextColor(7);
    ClrScr();
    Halt(10);
}

void ToggleCentreWaitingSign()
{
    const ScreenMetricsType& m = ScreenMetrics;
    ClockMarker(int16_t(m.CentreX - 8), int16_t(m.CentreY - 8));
}

bool AskToRetrySectionFile()
{
    if (std::toupper(MessageBox(SectionRetryPrompt)) == 'S') return true;
    RestoreCrtMode();
    ClrScr();
    return false;
}

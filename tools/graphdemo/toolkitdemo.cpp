/*
 * Draws fixed sample pages that exercise the bars, frames, menu, font dialog and rich text
 * renderer. DrawToolkitDemo first supplies texts if no messages are loaded, then fills the screen
 * records from the active graphics mode, and only then picks a page by its number. The drawing
 * works through shared globals such as ScreenMetrics, ColourScheme, PageTop, BodyFont and the
 * column settings, so these are set before the calls that draw with them. A graphics mode must
 * already be active.
 */
#include "base/navigation.h"
#include "toolkitdemo.h"

#include <string>
#include <vector>

#include "base/state.h"
#include "store/directory.h"
#include "store/messages.h"
#include "store/issue.h"
#include "toolkit/graph.h"
#include "toolkit/richtext.h"
#include "toolkit/screen.h"
#include "toolkit/widgets.h"

namespace {

// The texts the bars and dialogs show, for when no issue is loaded.
void UseDemoCatalogue()
{
    // Message n lies at index n - 1, and the subscripts are written that way to show the message
    // number. Those not filled in stay empty but keep their place.
    std::vector<std::string> m(111, "");
    m[1 - 1] = "Salir";
    m[20 - 1] = "Ayuda del lector";
    m[24 - 1] = "Indice";
    m[25 - 1] = "Pag. ";
    m[26 - 1] = "Ayuda";
    m[31 - 1] = "Revista electronica";
    // The literal is split because a hex escape takes every hex digit that follows: "\x0e3E" would
    // be read as one escape.
    m[40 - 1] = "\x0e" "3Editorial\x11";
    m[41 - 1] = "\x0e" "5Novedades del mes\x11";
    m[42 - 1] = "\x0e" "8Entrevista\x11";
    m[43 - 1] = "\x0e" "9Cartas de los lectores\x11";
    m[66 - 1] = "Elija el tipo de letra";
    m[84 - 1] = "\x0e" "1Texto de muestra: \xa4\xa0\xa1\xa2\xa3\xa8\xad\x11";
    const char* keys[21] = {
        "\xce" "F1\xcf" "Ayu", "\xce" "F2\xcf" "Ind", "\xce" "F3\xcf" "Mar", "\xce" "F4\xcf" "Bus",
        "\xce" "F5\xcf" "Zoom", "\xce" "F6\xcf" "Not", "\xce" "F7\xcf" "Imp", "\xce" "F8\xcf" "Col",
        "\xce" "F9\xcf" "Son", "\xce" "Re\xcf" "P\xa0g", "\xce" "Av\xcf" "P\xa0g", "\xce" "Esc\xcf", "Fin",
        "\xce" "L\xcf" "etra", "\xce" "I\xcf" "nfo", "\xce" "D\xcf" "OS", "\xce" "G\xcf" "uardar",
        "\xce" "N\xcf" "ota", "\xce" "H\xcf" "istoria", "\xce" "P\xcf" "\xa0gina", "\xce" "S\xcf" "alir",
    };
    // Fills messages 91 to 111; the last, i = 20, lands at index 110, the end of the vector.
    for (int i = 0; i < 21; ++i)
        m[91 + i - 1] = keys[i];
    // Every message becomes one line, empty ones too, so that message 20 is still the twentieth
    // line of the chunk.
    std::string chunk;
    for (const std::string& t : m)
        chunk += t + "\r\n";
    // Ctrl-Z, the DOS end-of-text mark, closes the chunk after the last line.
    chunk += '\x1a';
    IndexCatalogue(CurrentIssue().Messages, reinterpret_cast<const uint8_t*>(chunk.data()), static_cast<int>(chunk.size()));
    // A page count that is already there is kept; only a zero is replaced.
    if (CurrentIssue().Directory.LastPage == 0)
        CurrentIssue().Directory.LastPage = 40;
}

// The screen records for the mode the library is in.
void TakeCurrentMode()
{
    // The detected mode and the mode in use are recorded separately. SetScreenMode gets the one
    // GetGraphMode reports, so the records follow the active mode even where detection proposes
    // another.
    int16_t driver = Detect, mode = 0;
    DetectGraph(&driver, &mode);
    ScreenMetrics.Driver = driver;
    ScreenMetrics.DetectedMode = mode;
    ScreenMetrics.UsedMode = GetGraphMode();
    SetScreenMode(ScreenMetrics.UsedMode);
    SetBarHeight();
    InitInkAndPaper(false);
    PageScreenReady = true;
}

// A first byte of 0xC7 makes DrawFontPage treat the line as a headline. Letters above 127 are
// single DOS code page bytes, not UTF-8, as \xa1 for the accented i in "l\xa1nea".
const char* const SampleLines[] = {
    "\xc7" "Titular en caja",
    "\xda" "La4f112 a revista de este mes trae \x10novedades\x11, \x14" "cartas\x11 y una \xce" "entrevista\xcf.",
    "Enlace al \x0e" "12 art\xa1" "culo doce\x11 y al \x0e-2 \x0e" "ndice\x11 de la ayuda; pie\xf9",
    "Colores: \x12" "amarillo \x13verde \x16rojo \x1e\x12" "oscuro \x13verde\x11 y tinta.",
    "\xfe Vi\xa4" "etas \x7f \x9d s\xa1mbolos \xc3 tel\x82" "fono, \xcc" "marcado\xcf y \x10\x1b\x16sombra\x11.",
    "Banderas \x03" "1 \x03" "B \x03" "3 \x03" "2 \x03\xa5 \x03" "A \x03" "5 \x03" "4 \x03i fin.",
    "Caja \xe0" "3en color\xe1, \xe2" "4con marco\xe1 y \xe8" "5ambos\xe1 dentro de la l\xa1nea.",
    "\x1b\xda\x1b\xc4\x1b\xc4\x1b\xc2\x1b\xc4\x1b\xbf tabla \x1b\xb3\x1b\xb0\x1b\xb2\x1b\xdb\x1b\xdf\x1b\xdc",
    "_",
    "Una l\xa1nea normal de texto justificado al ancho de la columna de la p\xa0gina.",
    "\xcd",
};

// Sets up the column and body font, then draws the sample lines downwards from PageTop.
// StartLinkRows comes before the lines and StartLinkSelection after the last one.
void DrawFontPage(int16_t font)
{
    const ScreenMetricsType& m = ScreenMetrics;
    PreparePage(12, ColourScheme.Paper);
    HeaderBar(12, "Tipo de letra " + std::to_string(font));
    SelectFont(font, 0, 0);
    ColumnX = 20;
    ColumnPixels = m.MaxX - 40;
    StartLinkRows();
    BodyFont = CurrentFont;
    // Nine tenths of the column is counted in cells: with 599 pixels and an advance of 8, 539 / 8
    // gives 67 cells, not 74. An advance of zero gives 0 cells instead of a division by zero.
    const FontMetricsType metrics = FontMetrics(CurrentFont);
    // Stroked text is measured narrower than it is drawn: leave it room.
    const int16_t cells = metrics.Advance > 0 ? static_cast<int16_t>(ColumnPixels * 9 / 10 / metrics.Advance) : 0;
    int16_t y = PageTop;
    for (const char* line : SampleLines) {
        // Font and ink are set again for each line, so that a change made inside one sample
        // doesn't carry over into the next.
        SelectFont(BodyFont, 0, 0);
        SetColor(ColourScheme.Ink);
        const std::string text = line;
        // Without the cast, a signed char would make 0xC7 negative and the comparison with 199
        // would fail.
        const bool headline = static_cast<uint8_t>(text[0]) == 199;
        DrawRichText(ColumnX, y, text, BodyFont, headline ? 0 : cells, 0);
        // A headline takes four line heights, other lines one and a half. Multiplying before
        // halving keeps the half: a height of 9 gives 13.
        y = static_cast<int16_t>(y + (headline ? 4 * m.LineHeight : m.LineHeight * 3 / 2));
    }
    SelectFont(BodyFont, 0, 0);
    StartLinkSelection(1, 1);
}

}  // namespace

// Page 0 or below shows bars, message box, frames and menu, page 1 the font dialog, and later
// pages one font each.
void DrawToolkitDemo(int page)
{
    if (CurrentIssue().Messages.FixedMessageCount == 0)
        UseDemoCatalogue();
    // Must come before the drawing: the pages read their measures from ScreenMetrics, which this
    // fills.
    TakeCurrentMode();
    ResetRichText();
    KeyBarShown = 0;
    const ScreenMetricsType& m = ScreenMetrics;
    if (page <= 0) {
        NavigationToWrite().Bookmark = 12;
        PreparePage(12, ColourScheme.Paper);
        HeaderBar(12, "Las novedades del mes");
        DrawMessageBox("Inserte el disco de la revista y pulse S para reintentar");
        SelectFont(2, 0, 0);
        SetColor(ColourScheme.Ink);
        DrawCentredText("Cabecera, barra de teclas 1 y aviso", 0, m.CentreY, m.CentreX);
        SetFillStyle(SolidFill, ColourScheme.PanelFill);
        // One frame for each type from 0 to 7, 66 wide with gaps of 10: the first spans x 20 to
        // 86, the last 552 to 618.
        for (int16_t type = 0; type < 8; ++type)
            Frame(static_cast<int16_t>(20 + 76 * type), ScaleY(220), static_cast<int16_t>(86 + 76 * type),
                  ScaleY(280), ColourScheme.FrameLight, ColourScheme.FrameDark, type);
        // Moves the top of the page below the header bar before the menu is drawn. Messages 40 to
        // 43 are the four entries the demo catalogue fills for it.
        PageTop = static_cast<int16_t>(m.BarHeight + ScaleY(40));
        ListMenu(40, 43);
        return;
    }
    if (page == 1) {
        PreparePage(0, ColourScheme.Paper);
        HeaderBar(0, "");
        KeyBarShown = 0;
        KeyBar(2);
        SelectFont(7, 0, 0);
        FontDialog();
        return;
    }
    // Pages 2 to 15 give fonts 0 to 13; a higher number wraps round, so page 16 shows font 0
    // again.
    DrawFontPage(static_cast<int16_t>((page - 2) % 14));
}

// The text-screen library over the virtual PC's 80 x 25 text buffer.
#include "platform/textscreen.h"

#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/options.h"
#include "platform/ports.h"
#include "platform/video.h"

#include <cstdio>
#include <string>

namespace {

// The attribute of cells written or blanked from now on: bits 0-3 foreground, bits 4-6 background,
// bit 7 blink.
uint8_t Attribute = 7;

constexpr int Rows = 25;

// The text colours of a colour adapter.
constexpr uint32_t TextColours[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Clearing and scrolling fill with the current attribute, so emptied cells take the current
// background.
uint16_t Blank() { return uint16_t(' ' | Attribute << 8); }

void ScrollUp()
{
    const int cols = TextColumns();
    // Ascending order matters: each cell is read from the row below before that row is itself
    // overwritten.
    for (int i = 0; i < cols * (Rows - 1); ++i) Video.TextCells[i] = Video.TextCells[i + cols];
    for (int i = cols * (Rows - 1); i < cols * Rows; ++i) Video.TextCells[i] = Blank();
}

void NewLine()
{
    Video.TextCursorX = 0;
    if (++Video.TextCursorY >= Rows) {
        Video.TextCursorY = Rows - 1;
        ScrollUp();
    }
}

void EchoCharacter(uint8_t c)
{
    std::string bytes;
    AppendUtf8(bytes, Cp437ToUnicode(c));
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

}  // namespace

void TextMode(int mode)
{
    Video.GraphicsMode = false;
    Video.TextMode = uint8_t(mode);
    Video.BorderColour = 0;
    // Must come before ClrScr, which blanks with this attribute.
    Attribute = 7;
    ClrScr();
}

int CurrentTextMode()
{
    if (!Video.GraphicsMode) return Video.TextMode;
    // The BIOS number of the graphics mode on show (Hercules graphics keeps mode 7).
    if (Video.Width == 640 && Video.Height == 480) return 0x12;
    if (Video.Width == 640 && Video.Height == 350) return 0x10;
    if (Video.Width == 640 && Video.Height == 200) return 0x06;
    return 0x07;
}

int TextColumns() { return Video.TextMode <= 1 ? 40 : 80; }

void TextColor(int colour)
{
    // Any colour above 15 means blinking: 20 (0x14) becomes 0x84, foreground 4 with the blink bit.
    if (colour > 15) colour = (colour & 0x0F) | 0x80;
    // The 0x70 mask keeps the background but drops the old blink bit, so a plain colour ends
    // blinking.
    Attribute = uint8_t((Attribute & 0x70) | (colour & 0x8F));
}

void TextBackground(int colour) { Attribute = uint8_t((Attribute & 0x8F) | ((colour & 7) << 4)); }

uint8_t TextAttr() { return Attribute; }
void SetTextAttr(uint8_t attribute) { Attribute = attribute; }

void GotoXY(int column, int row)
{
    // As the text library does, a place outside the screen leaves the cursor where it is.
    if (column < 1 || column > TextColumns() || row < 1 || row > Rows) return;
    Video.TextCursorX = column - 1;
    Video.TextCursorY = row - 1;
}

int WhereX() { return Video.TextCursorX + 1; }
int WhereY() { return Video.TextCursorY + 1; }

void ClrScr()
{
    // Blanks the whole buffer, even in the 40-column modes that show only its first 1000 cells.
    for (uint16_t& cell : Video.TextCells) cell = Blank();
    Video.TextCursorX = Video.TextCursorY = 0;
}

void ClrEol()
{
    const int cols = TextColumns();
    for (int x = Video.TextCursorX; x < cols; ++x) Video.TextCells[Video.TextCursorY * cols + x] = Blank();
}

// Bell is dropped, backspace moves left without erasing and stops at column 0, and line feed keeps
// the column. The cursor is kept on the screen, since it indexes TextCells directly.
void WriteText(std::string_view cp437)
{
    const int cols = TextColumns();
    for (char ch : cp437) {
        uint8_t c = uint8_t(ch);
        switch (c) {
        case 7:
            break;
        case 8:
            if (Video.TextCursorX > 0) --Video.TextCursorX;
            break;
        case 10:
            std::fputc('\n', stdout);
            if (++Video.TextCursorY >= Rows) {
                Video.TextCursorY = Rows - 1;
                ScrollUp();
            }
            break;
        case 13:
            Video.TextCursorX = 0;
            break;
        default:
            Video.TextCells[Video.TextCursorY * cols + Video.TextCursorX] = uint16_t(c | Attribute << 8);
            EchoCharacter(c);
            // The wrap happens at once: filling the bottom right cell already scrolls. It sends no
            // line break to standard output.
            if (++Video.TextCursorX >= cols) NewLine();
        }
    }
}

void WriteLine(std::string_view cp437)
{
    WriteText(cp437);
    // Only the line feed is echoed; the carriage return just resets the column. Text that exactly
    // fills a row has already wrapped, so a blank row follows it.
    WriteText("\r\n");
    std::fflush(stdout);
}

void Delay(int milliseconds)
{
    if (milliseconds > 0) ChargeTime(milliseconds / 1000.0);
}

void Sound(int hertz)
{
    // At 18 Hz the count would be 66287, too big for 16 bits; 19 gives 62799. This also keeps zero
    // out of the division.
    if (hertz < 19) hertz = 19;   // the lowest tone a 16-bit count gives
    const uint32_t count = 1193182 / uint32_t(hertz);
    // The command announces a low-then-high pair for channel 2, so the two count bytes must follow
    // in that order. For 440 Hz the count is 2711 (0x0A97), sent as 0x97 and then 0x0A.
    OutPort(0x43, 0xB6);
    OutPort(0x42, uint8_t(count & 0xFF));
    OutPort(0x42, uint8_t(count >> 8));
    // Reading the port first keeps its other bits; only the two speaker bits are raised.
    OutPort(0x61, uint8_t(InPort(0x61) | 3));
}

void NoSound() { OutPort(0x61, uint8_t(InPort(0x61) & ~3)); }

void SetCtrlBreakCheck(bool) {}

bool SnowCheckNeeded() { return AdapterOf(Host.Adapter).Snow; }

void SetBorderColourRegister(int colour) { Video.BorderColour = uint8_t(colour); }

void ReadTextScreen(uint8_t* out4000)
{
    for (int i = 0; i < 2000; ++i) {
        out4000[2 * i] = uint8_t(Video.TextCells[i] & 0xFF);
        out4000[2 * i + 1] = uint8_t(Video.TextCells[i] >> 8);
    }
}

void WriteTextScreen(const uint8_t* in4000)
{
    // Replaces the cells only: cursor, mode and current attribute stay as they were.
    for (int i = 0; i < 2000; ++i) Video.TextCells[i] = uint16_t(in4000[2 * i] | in4000[2 * i + 1] << 8);
}

void ResetTextScreen()
{
    Video.GraphicsMode = false;
    Video.TextMode = AdapterOf(Host.Adapter).TextMode;
    Video.BorderColour = 0;
    Attribute = 7;
    ClrScr();
    // As after DOS started the program: the command line on row 1, the cursor below it.
    Video.TextCursorY = 1;
}

void ConvertTextScreen(const VideoSurface& surface, uint32_t* out)
{
    // Taken from the surface, not from TextColumns, which looks only at the global Video.
    const int cols = surface.TextMode <= 1 ? 40 : 80;
    const int cellWidth = 640 / cols;
    const bool mono = surface.TextMode == 7;
    for (int row = 0; row < Rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            const uint16_t cell = surface.TextCells[row * cols + col];
            const uint8_t c = uint8_t(cell & 0xFF), attr = uint8_t(cell >> 8);
            uint32_t fg, bg;
            bool underline = false;
            if (mono) {
                // Monochrome attributes: 0x70 reverse, foreground 1 underlined, bit 3 bright.
                const bool reverse = (attr & 0x77) == 0x70;
                const bool hidden = (attr & 0x77) == 0;
                fg = reverse || hidden ? 0 : (attr & 8 ? 0xFFFFFF : 0xAAAAAA);
                bg = reverse ? 0xAAAAAA : 0;
                underline = (attr & 0x77) == 0x01;
            } else {
                fg = TextColours[attr & 0x0F];
                // The blink bit is masked off: blinking text is drawn steady.
                bg = TextColours[(attr >> 4) & 7];
            }
            const bool cursorHere = row == surface.TextCursorY && col == surface.TextCursorX;
            const uint8_t* glyph = &TextScreenFont[c * 16];
            for (int y = 0; y < 16; ++y) {
                uint8_t bits = glyph[y];
                if ((underline && y == 14) || (cursorHere && y >= 14)) bits = 0xFF;
                // The picture is 640 pixels wide in either column count. With 80 columns, row 1,
                // column 2, y 3 starts at 19 * 640 + 16 = 12176.
                uint32_t* line = out + (row * 16 + y) * 640 + col * cellWidth;
                for (int x = 0; x < cellWidth; ++x) {
                    // In 40 columns each font pixel is drawn twice: x 0 and 1 both show font
                    // column 0.
                    const int fontX = cellWidth == 8 ? x : x / 2;
                    line[x] = bits & (0x80 >> fontX) ? fg : bg;
                }
            }
        }
    }
}

#include "print/printer.h"

#include <string>

#include "layout/interpreter.h"
#include "platform/dos.h"
#include "platform/textscreen.h"
#include "store/directory.h"
#include "store/messages.h"
#include "store/sections.h"
#include "store/issue.h"
#include "toolkit/graph.h"
#include "toolkit/richtext.h"
#include "toolkit/screen.h"
#include "toolkit/widgets.h"

namespace {

const char LeftMargin[] = "     ";
constexpr int16_t HeaderMessage = 25;

// How the bytes after a code are passed over (the same in both streams).
enum class Operands { None, Skip1, Skip2, Skip4, Skip6, Skip8, ToStop, ToLineEnd, PastB3, Past0B };

Operands OperandsOf(uint8_t b)
{
    switch (b) {
    case 3: case 27: case 28: case 141: case 157: case 158: case 224:
    case 226: case 227: case 228: case 229: case 230: case 231: case 232:
        return Operands::Skip1;
    case 29: case 145: case 146: case 147: case 176: case 177: case 200: case 211: case 240:
        return Operands::ToStop;
    case 139: return Operands::Skip8;
    case 151: return Operands::PastB3;
    case 155: return Operands::Skip2;
    case 201: return Operands::Past0B;
    case 210: case 212: return Operands::Skip4;
    case 220: case 222: return Operands::Skip6;
    case 221: return Operands::ToLineEnd;
    default: return Operands::None;
    }
}

// Bytes that print as one space on the printer (drawing characters without a print form).
bool PrintsAsSpace(uint8_t b)
{
    return b == 197 || b == 198 || b == 199 || b == 208 || b == 209 || (b >= 213 && b <= 217) ||
           (b >= 233 && b <= 237) || b == 241 || (b >= 244 && b <= 248) || b == 204 || b == 223 || b == 219;
}

// Bytes neither stream gives out.
bool Dropped(uint8_t b)
{
    return (b >= 5 && b <= 8) || b == 11 || b == 12 || b == 14 || b == 15 || (b >= 18 && b <= 26) || b == 30 ||
           b == 31 || b == 127 || b == 128 || b == 140 || (b >= 148 && b <= 150) || (b >= 152 && b <= 154) ||
           b == 156 || b == 202 || b == 203 || b == 205 || b == 225 || b == 238 || b == 239 || b == 242 || b == 243;
}

// Bytes both streams give as plain text: a rule as wide as the column, and two marks.
bool PlainText(uint8_t b, int16_t width, std::string& text)
{
    switch (b) {
    case 95: text = std::string(size_t(std::max<int16_t>(width, 0)), '-'); return true;
    case 195: text = "T"; return true;
    case 249: text = "."; return true;
    default: return false;
    }
}

// The accented letters the printer gets as letter, backspace, accent.
const char* Overstrike(uint8_t b)
{
    switch (b) {
    case 130: return "e\b'";
    case 160: return "a\b'";
    case 161: return "i\b'";
    case 162: return "o\b'";
    case 163: return "u\b'";
    case 164: return "n\b~";
    case 165: return "N\b~";
    default: return nullptr;
    }
}

// Text from outside the page stream (the header, message includes) in the printer's form:
// accented letters as overstrikes, as in the text, so no byte meant for the screen's
// character set reaches a printer that reads another.
std::string PrinterText(const std::string& text)
{
    std::string out;
    for (char c : text) {
        const char* over = Overstrike(uint8_t(c));
        out += over ? std::string(over) : std::string(1, c);
    }
    return out;
}

// Underline on and off: the printer's own commands (ESC "-" 1, ESC "-" 0), never the
// bytes 206 and 207, which a code-page printer would print as box-drawing characters.
const char UnderlineOn[] = "\x1b-1";
const char UnderlineOff[] = "\x1b-0";

// Page bytes beyond the section buffer read as 0, as the interpreter reads them.
uint8_t At(uint32_t pos)
{
    return pos < uint32_t(SectionBufferSize) ? SectionByte(uint16_t(pos)) : 0;
}

struct PageSource {
    uint32_t Start = 0, Last = 0;   // bytes Start .. Last; empty when Last < Start
    int16_t Width = 0;
};

// The page's bytes up to its last line feed, and its column width in characters.
PageSource PageForPrinting(int16_t p)
{
    PageSource s;
    const PageRange r = LoadPage(p);
    int16_t width = int16_t(CurrentIssue().Directory.PageLayout[LayoutForPage(p)].ColumnChars);
    s.Width = width >= 500 ? int16_t(width - 500) : width;
    s.Start = r.Start;
    s.Last = r.End;
    while (s.Last > r.Start && At(s.Last - 1) != 0x0A)
        --s.Last;
    // Last is now one past the last line feed
    if (s.Last == r.Start) s.Start = s.Last + 1;
    else --s.Last;
    return s;
}

// A large initial (code 218): its letter is text and goes out as any letter does; the six
// parameters after the letter are passed over.
struct LargeInitial {
    uint32_t From = 0, To = 0;   // the parameters: [From, To)
    void After(uint32_t code)
    {
        From = code + 2;
        To = code + 8;
    }
    bool Parameter(uint32_t pos) const { return pos >= From && pos < To; }
};

// Moves pos over the operands of code b (pos is on the code); never beyond last.
void SkipOperands(Operands how, uint32_t& pos, uint32_t last)
{
    auto until = [&](uint8_t stop) {
        while (pos < last && At(++pos) != stop) {}
    };
    switch (how) {
    case Operands::None: break;
    case Operands::Skip1: pos += 1; break;
    case Operands::Skip2: pos += 2; break;
    case Operands::Skip4: pos += 4; break;
    case Operands::Skip6: pos += 6; break;
    case Operands::Skip8: pos += 8; break;
    case Operands::ToStop: until('.'); break;
    case Operands::ToLineEnd:
        while (pos < last && At(pos + 1) != 13) ++pos;
        break;
    case Operands::PastB3: until(0xB3); pos += 1; break;
    case Operands::Past0B: until(0x0B); pos += 1; break;
    }
}

// The text of a message include whose digits start after pos; pos ends on the ".".
std::string IncludedMessage(uint32_t& pos, uint32_t last)
{
    std::string digits;
    while (pos < last && At(pos + 1) != '.') {
        ++pos;
        if (digits.size() < size_t(FieldMax)) digits += char(At(pos));
    }
    if (pos < last) ++pos;
    return GetMessage(FieldValue(digits));
}

void FailureTone()
{
    Sound(44);
    Delay(100);
    NoSound();
}

// The output: one byte per write, so a failure stops at the exact byte that could not go out.
struct Output {
    int Handle;
    bool Failed = false;
    void Send(std::string_view bytes)
    {
        for (char c : bytes) {
            if (Failed) return;
            uint16_t error = 0;
            if (DosWrite(Handle, &c, 1, &error) != 1 || error) Failed = true;
        }
    }
};

struct PrinterState {
    Output Out;
    std::string Line = LeftMargin;
    bool Emphasis = false;
    int16_t Join = 1;
    void Append(std::string_view text)
    {
        Line.append(text.substr(0, size_t(PrinterLineMax) - std::min(Line.size(), size_t(PrinterLineMax))));
    }
    void NewLine()
    {
        Out.Send("\r\n");
        Line = LeftMargin;
        Join = 1;
    }
    void SendLine()
    {
        Out.Send(Line);
        NewLine();
    }
    bool EndsWith(std::string_view tail) const
    {
        return Line.size() >= tail.size() && Line.compare(Line.size() - tail.size(), tail.size(), tail) == 0;
    }
};

// Whether the line ending at the 13 at pos closes a paragraph (two-column pages only).
bool ParagraphEnds(uint32_t pos)
{
    auto b = [pos](int k) { return At(pos + uint32_t(k)); };
    return (b(2) == ' ' && b(3) == ' ' && b(4) == ' ') || (b(2) == 13 && b(3) == 10) || b(2) == 0x96 ||
           b(2) == 0x97 || b(2) == 0xDD || (b(2) == 0xC4 && b(3) == 0xC4 && b(4) == 0xC4);
}

void PrinterLineEnd(PrinterState& s, uint32_t& pos, int16_t width)
{
    if (width != 32 || s.Join == 2 || ParagraphEnds(pos)) {
        s.Out.Send(s.Line);
        if (At(pos + 1) == 0x0A) ++pos;
        s.NewLine();
        return;
    }
    // the next column line continues this printer line
    const bool commentBefore = pos > 0 && At(pos - 1) == 0xDD;
    if (At(pos + 1) == 0x0A) ++pos;
    if (s.EndsWith("-")) {
        if (!commentBefore) s.Line.pop_back();
    } else if (s.EndsWith("-\x1b" "5")) {
        s.Line.resize(s.Line.size() - 3);
    } else {
        s.Append(" ");
    }
    s.Join = 2;
}

std::string PageNumberText(int16_t p)
{
    return std::to_string(p);
}

}  // namespace

void PrintPage(int output, int16_t p)
{
    const PageSource src = PageForPrinting(p);
    PrinterState s{Output{output}};
    s.Out.Send(PrinterText("< " + GetMessage(HeaderMessage) + PageNumberText(p) + " >") + "\r\n");
    LargeInitial initial;
    for (uint32_t pos = src.Start; pos <= src.Last && !s.Out.Failed; ++pos) {
        if (initial.Parameter(pos)) continue;
        const uint8_t b = At(pos);
        if (const char* over = Overstrike(b)) {
            s.Append(over);
        } else if (b == 13) {
            PrinterLineEnd(s, pos, src.Width);
        } else if (b == 2) {
            s.Append(PrinterText(IncludedMessage(pos, src.Last)));
        } else if (b == 206 || b == 207) {
            s.Append(b == 206 ? UnderlineOn : UnderlineOff);
        } else if (b == 4 || b == 9) {
            s.Append("   ");
        } else if (b == 16) {
            s.Append("\x1b" "4");
            s.Emphasis = true;
        } else if (b == 17) {
            if (s.Emphasis) s.Append("\x1b" "5");
            s.Emphasis = false;
        } else if (std::string plain; PlainText(b, src.Width, plain)) {
            s.Append(plain);
        } else if (b == 196) {
            s.Append("-");
            // a rule of three or more always ends its printer line
            if (At(pos + 1) == 13 && pos >= 2 && At(pos - 1) == 0xC4 && At(pos - 2) == 0xC4) {
                s.Out.Send(s.Line);
                pos += At(pos + 2) == 0x0A ? 2 : 1;
                s.NewLine();
            }
        } else if (b == 142 || b == 143) {
            pos += 2;
        } else if (PrintsAsSpace(b)) {
            s.Append(" ");
        } else if (b == 10 || Dropped(b)) {
        } else if (b == 218) {
            initial.After(pos);
        } else if (Operands how = OperandsOf(b); how != Operands::None) {
            SkipOperands(how, pos, src.Last);
        } else {
            s.Append(std::string(1, char(b)));
        }
    }
    if (s.Out.Failed) {
        FailureTone();
        return;
    }
    s.Out.Send(s.Line);
    s.NewLine();
    if (s.Out.Failed) FailureTone();
}

void WritePageText(int output, int16_t p)
{
    const ScreenMetricsType& m = ScreenMetrics;
    auto sign = []() {
        const ScreenMetricsType& sm = ScreenMetrics;
        Box(int16_t(sm.CentreX - 25), int16_t(sm.CentreY - 20), int16_t(sm.CentreX + 25), int16_t(sm.CentreY + 20));
    };
    sign();
    const PageSource src = PageForPrinting(p);
    sign();
    const int16_t colour = GetColor();
    SetColor(IsTwoColour() ? 0 : 15);
    DrawCentredText(p < 1 ? "I" : PageNumberText(p), 0, int16_t(m.CentreY - FontMetrics(CurrentFont).Height / 2),
                    m.CentreX);
    SetColor(colour);

    Output out{output};
    bool emphasis = false;
    LargeInitial initial;
    for (uint32_t pos = src.Start; pos <= src.Last && !out.Failed; ++pos) {
        if (initial.Parameter(pos)) continue;
        const uint8_t b = At(pos);
        if (b == 2) {
            out.Send(IncludedMessage(pos, src.Last).substr(0, IncludeTextMax));
        } else if (b == 9 || b == 142 || b == 143) {
            out.Send("   ");
        } else if (b == 16) {
            out.Send("\x10");
            emphasis = true;
        } else if (b == 17) {
            if (emphasis) out.Send("\x11");
            emphasis = false;
        } else if (std::string plain; PlainText(b, src.Width, plain)) {
            out.Send(plain);
        } else if (b == 219) {
            out.Send(" ");
        } else if (b == 4 || b == 204 || b == 223 || b == 206 || b == 207 || Dropped(b)) {
        } else if (b == 218) {
            initial.After(pos);
        } else if (Operands how = OperandsOf(b); how != Operands::None) {
            SkipOperands(how, pos, src.Last);
        } else {
            out.Send(std::string(1, char(b)));
        }
    }
    if (out.Failed) FailureTone();
}

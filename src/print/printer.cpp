#include "print/printer.h"

#include <string>

#include "layout/interpreter.h"
#include "platform/dos.h"
#include "platform/textscreen.h"
#include "store/directory.h"
#include "store/messages.h"
#include "store/pagetokens.h"
#include "store/sections.h"
#include "store/issue.h"
#include "toolkit/graph.h"
#include "toolkit/richtext.h"
#include "toolkit/screen.h"
#include "toolkit/widgets.h"

namespace {

const char LeftMargin[] = "     ";
constexpr uint8_t BoxRule = 196;   // the box-drawing horizontal line, a character
constexpr int16_t HeaderMessage = 25;

// Characters that print as one space on the printer (drawing characters without a print
// form), and the codes that do.
bool PrintsAsSpace(uint8_t b)
{
    switch (b) {
    case PageCode::LineCount: case PageCode::Headline: case PageCode::ListStart: case PageCode::ListEnd:
    case PageCode::UnmeasuredSign: case PageCode::MarkOn: case PageCode::FixedBlank:
        return true;
    default:
        return b == 197 || (b >= 213 && b <= 217) || (b >= 233 && b <= 237) || b == 241 || (b >= 245 && b <= 248) ||
               b == 223;
    }
}

// Bytes neither stream gives out: the text style codes (but emphasis and underline), the
// line and column codes the page's layout only needs, and a few characters.
bool Dropped(uint8_t b)
{
    switch (b) {
    case PageCode::Emphasis: case PageCode::EndEmphasis: case PageCode::MarkOn: case PageCode::UnderlineOn:
    case PageCode::UnderlineOff:
        return false;
    case PageCode::EndOfText: case PageCode::ColumnBreak: case PageCode::Link: case PageCode::EndOfMessages:
    case PageCode::SoftHyphen: case PageCode::Tree: case PageCode::ColumnHeading: case PageCode::ScreenHeading:
    case PageCode::DoubleRule: case PageCode::RunEnd: case PageCode::DesignScale: case PageCode::ScreenScale:
        return true;
    default:
        return CodeRow(b).Kind == CodeKind::TextStyle || b == 128 || b == 140 || b == 148 || b == 149 ||
               b == 153 || b == 154 || b == 156;
    }
}

// Bytes both streams give as plain text: a rule as wide as the column, and two marks.
bool PlainText(uint8_t b, int16_t width, std::string& text)
{
    switch (b) {
    case PageCode::Rule: text = std::string(size_t(std::max<int16_t>(width, 0)), '-'); return true;
    case PageCode::Telephone: text = "T"; return true;
    case PageCode::FullStop: text = "."; return true;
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

// The page's tokens as both streams read them: up to and including its last line feed.
TokenCursor PrintingWalk(const PageSource& src, Walker who)
{
    return PageWalk(uint16_t(src.Start), uint16_t(src.Last + 2), who);
}

// The text of a message include.
std::string IncludedMessage(const PageBytes& bytes, const PageToken& t)
{
    return GetMessage(FieldValue(FieldText(bytes, t, 0)));
}

// A code whose operands the page code table gives goes out with none of them.
bool HasOperands(uint8_t b)
{
    return CodeRow(b).OnPage != OperandForm::None;
}

// The double triangle is a bullet with its gap: the space after it goes too.
void SkipBulletGap(const PageBytes& bytes, TokenCursor& walk)
{
    PageToken gap;
    if (bytes[walk.Pos] == PageCode::Space)
        NextToken(bytes, walk, gap);
}

// The line feed after a line end is part of it.
void SkipLineFeed(const PageBytes& bytes, TokenCursor& walk)
{
    PageToken feed;
    if (bytes[walk.Pos] == PageCode::LineFeed)
        NextToken(bytes, walk, feed);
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

// Whether the line ending at the line end at pos closes a paragraph (two-column pages only).
bool ParagraphEnds(uint32_t pos)
{
    auto b = [pos](int k) { return At(pos + uint32_t(k)); };
    return (b(2) == ' ' && b(3) == ' ' && b(4) == ' ') || (b(2) == PageCode::LineEnd && b(3) == PageCode::LineFeed) ||
           b(2) == PageCode::ColumnHeading || b(2) == PageCode::Label || b(2) == PageCode::Comment ||
           (b(2) == BoxRule && b(3) == BoxRule && b(4) == BoxRule);
}

void PrinterLineEnd(PrinterState& s, const PageBytes& bytes, TokenCursor& walk, uint32_t pos, int16_t width)
{
    if (width != 32 || s.Join == 2 || ParagraphEnds(pos)) {
        s.Out.Send(s.Line);
        SkipLineFeed(bytes, walk);
        s.NewLine();
        return;
    }
    // the next column line continues this printer line
    const bool commentBefore = pos > 0 && At(pos - 1) == PageCode::Comment;
    SkipLineFeed(bytes, walk);
    if (s.EndsWith("-")) {
        if (!commentBefore) s.Line.pop_back();
    } else if (s.EndsWith("-\x1b" "5")) {
        s.Line.resize(s.Line.size() - 3);
    } else {
        s.Append(" ");
    }
    s.Join = 2;
}

// One byte of text on the printer.
void PrinterByte(PrinterState& s, uint8_t b, int16_t width)
{
    if (const char* over = Overstrike(b))
        s.Append(over);
    else if (std::string plain; PlainText(b, width, plain))
        s.Append(plain);
    else if (PrintsAsSpace(b))
        s.Append(" ");
    else if (b != PageCode::LineFeed && !Dropped(b))
        s.Append(std::string(1, char(b)));
}

// One byte of text in the text file.
void TextFileByte(Output& out, uint8_t b, int16_t width)
{
    if (std::string plain; PlainText(b, width, plain))
        out.Send(plain);
    else if (b == PageCode::FixedBlank)
        out.Send(" ");
    else if (b == PageCode::Tab || b == 142 || b == 143)   // 142, 143: the letters Ä, Å
        out.Send("   ");
    else if (b != PageCode::Indent && b != PageCode::MarkOn && b != 223 && b != PageCode::UnderlineOn &&
             b != PageCode::UnderlineOff && !Dropped(b))
        out.Send(std::string(1, char(b)));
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
    const PageBytes bytes = SectionBytes();
    TokenCursor walk = PrintingWalk(src, Walker::Printer);
    PageToken t;
    while (!s.Out.Failed && NextToken(bytes, walk, t)) {
        const uint8_t b = t.Code;
        switch (b) {
        case PageCode::LineEnd: PrinterLineEnd(s, bytes, walk, t.Start, src.Width); break;
        case PageCode::Message: s.Append(PrinterText(IncludedMessage(bytes, t))); break;
        case PageCode::UnderlineOn: s.Append(UnderlineOn); break;
        case PageCode::UnderlineOff: s.Append(UnderlineOff); break;
        case PageCode::Indent:
        case PageCode::Tab: s.Append("   "); break;
        case PageCode::Emphasis:
            s.Append("\x1b" "4");
            s.Emphasis = true;
            break;
        case PageCode::EndEmphasis:
            if (s.Emphasis) s.Append("\x1b" "5");
            s.Emphasis = false;
            break;
        case PageCode::DoubleTriangle: SkipBulletGap(bytes, walk); break;
        case PageCode::LargeInitial:
            // The letter is text; the six parameters are not.
            if (t.HasLetter) PrinterByte(s, t.Letter, src.Width);
            break;
        case PageCode::LineCount:
            s.Append(" ");
            if (t.HasLetter) PrinterByte(s, t.Letter, src.Width);
            break;
        case BoxRule:
            s.Append("-");
            // a rule of three or more always ends its printer line
            if (bytes[walk.Pos] == PageCode::LineEnd && t.Start >= 2 && At(t.Start - 1u) == b && At(t.Start - 2u) == b) {
                s.Out.Send(s.Line);
                PageToken end;
                NextToken(bytes, walk, end);
                SkipLineFeed(bytes, walk);
                s.NewLine();
            }
            break;
        default:
            if (!HasOperands(b)) PrinterByte(s, b, src.Width);
            break;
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
    const PageBytes bytes = SectionBytes();
    TokenCursor walk = PrintingWalk(src, Walker::TextFile);
    PageToken t;
    while (!out.Failed && NextToken(bytes, walk, t)) {
        const uint8_t b = t.Code;
        switch (b) {
        case PageCode::Message: out.Send(IncludedMessage(bytes, t).substr(0, IncludeTextMax)); break;
        case PageCode::Emphasis:
            out.Send(std::string(1, char(PageCode::Emphasis)));
            emphasis = true;
            break;
        case PageCode::EndEmphasis:
            if (emphasis) out.Send(std::string(1, char(PageCode::EndEmphasis)));
            emphasis = false;
            break;
        case PageCode::DoubleTriangle: SkipBulletGap(bytes, walk); break;
        case PageCode::LargeInitial:
            if (t.HasLetter) TextFileByte(out, t.Letter, src.Width);
            break;
        case PageCode::LineCount:
            // As the page's first byte it goes out with its count, as it stands.
            out.Send(TokenBytes(bytes, t.Start, t.End));
            break;
        default:
            if (!HasOperands(b)) TextFileByte(out, b, src.Width);
            break;
        }
    }
    if (out.Failed) FailureTone();
}

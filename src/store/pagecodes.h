// The page language in one table: every byte value of a page that means more than its
// character, with its name, its operands on the page and in a line of text, and its kind.
// This is the only file that spells these codes as numbers; every walker of pages
// (store/pagetokens) and every reader of its tokens uses the names below.
#pragma once

#include <array>
#include <cstdint>

namespace PageCode {
enum : uint8_t {
    JustifyFiller = 1,     // a space one pixel wider (the renderer's own, from justification)
    Message = 2,           // the text of a message: digits, "."
    Flag = 3,              // a flag pictogram, chosen by the byte after it
    Indent = 4,            // three fixed blanks
    SilentMark = 5,        // neither drawn nor measured
    PenToTop = 6,          // the pen back to the run's start at the top of the page
    PenUp = 7,
    PenDown = 8,
    Tab = 9,
    LineFeed = 10,
    EndOfText = 11,        // closes a hidden block; ends a section's text
    ColumnBreak = 12,
    LineEnd = 13,
    Link = 14,             // opens a link; its target is the digits after it
    MonoBold = 15,         // bold on two-colour screens
    Emphasis = 16,
    EndEmphasis = 17,      // also closes an open link
    Yellow = 18,           // 18 .. 25: the colours of ColourCodeTable
    LightGreen = 19,
    LightCyan = 20,
    LightBlue = 21,
    LightRed = 22,
    LightMagenta = 23,
    White = 24,
    Grey = 25,
    EndOfMessages = 26,    // ends the message catalogue
    FontSwitch = 27,       // font and style code with a parameter byte
    LineFont = 28,         // the same; as a line's first byte it also sets the measuring font
    Condition = 29,        // a condition, "."; when it holds the next field is skipped
    SecondColours = 30,
    SoftHyphen = 31,
    Space = 32,
    Rule = 95,             // "_": a rule across the column
    Tree = 127,
    Box = 141,             // open, framed or inverted box, by the byte after it
    Element = 145,         // page element: a letter, a number, "."
    Picture = 146,         // picture with caption: a letter, six fields
    PictureAt = 147,       // picture at a position: seventeen fields
    ColumnHeading = 150,   // at a line's start: the rest of the line centred in the column
    Label = 151,           // seven fields, a text up to LabelEnd, one more byte
    ScreenHeading = 152,   // at a line's start: the rest of the line centred on the screen
    DoubleTriangle = 157,
    HighlightColour = 158, // HighlightFill from the hexadecimal digit after it
    VgaColour = 176,       // four fields
    EgaPalette = 177,      // two fields
    LabelEnd = 179,
    Telephone = 195,
    LineCount = 198,       // as a page's first byte: lines per column from the byte after it
    Headline = 199,        // in a line: the rest of it as a boxed headline
    ColumnGeometry = 200,  // two fields
    HiddenBlock = 201,     // bytes up to EndOfText; also the marker of a section's string table
    HighPenUp = 202,
    HighPenDown = 203,
    MarkOn = 204,          // marked text (a search hit) on
    DoubleRule = 205,
    UnderlineOn = 206,
    UnderlineOff = 207,    // also ends marked text
    ListStart = 208,       // in the catalogue: opens the information list
    ListEnd = 209,
    Rectangle = 211,       // six fields and the fields of its kind
    LargeInitial = 218,    // a letter and six parameters
    FixedBlank = 219,
    Comment = 221,         // the rest of the line; also the line that ends a page
    FilledRun = 224,       // 224, 226, 228, 232: a boxed run, a colour digit, text up to RunEnd
    RunEnd = 225,
    FramedRun = 226,
    ShadedRun = 228,
    FilledFramedRun = 232,
    DesignScale = 238,
    ScreenScale = 239,
    Board = 240,           // nine fields; as a page's first byte the page is special
    LowPenUp = 242,
    LowPenDown = 243,
    UnmeasuredSign = 244,  // drawn as its character but not measured
    FullStop = 249,        // drawn as "."; a line ending in it is not stretched
    SquareBullet = 254,
    HardBlank = 255,       // a blank; a line ending in it gets no extra space per blank
};
}  // namespace PageCode

enum class CodeKind : uint8_t { Text, TextStyle, Placement, Element, Link, Control };
inline const char* CodeKindName(CodeKind k)
{
    static const char* const names[] = {"text", "text style", "placement", "element", "link", "control"};
    return names[int(k)];
}

// How the bytes after a code belong to it. Fields are read as the interpreter reads them
// (store/pagetokens.h); a field ends at its terminator, at a Comment byte or past the page.
enum class OperandForm : uint8_t {
    None,
    Byte,           // the next byte, whatever it is
    Parameter,      // the next byte; on a page not a LineEnd (the line ends first)
    Initial,        // a letter and six parameters; on a page none of them a LineEnd
    Field,          // one field ended by "."; in a line the bytes up to and including "."
    Condition,      // like Field; the walker decides whether the next field is skipped
    Fields,         // Fields fields, the last ended by ".", the others by ","
    LetterFields,   // a letter, then Fields fields as above
    Rectangle,      // six fields ended by ",", then RectangleKindFields of the kind
    Label,          // seven fields ended by ",", a text up to LabelEnd, LabelEnd, one byte
    LineCount,      // as the page's first byte: one byte; elsewhere none
    Hidden,         // the bytes up to and including EndOfText, at most to the page's end
    RestOfLine,     // the bytes before the next LineEnd, at most to the page's end
    RestOfRun,      // every byte left in the line
};

struct PageCodeRow {
    uint8_t Code;
    const char* Name;       // the source-text name (\<NAME>), or null
    const char* Alias;      // another name a source text may use, or null
    CodeKind Kind;
    OperandForm OnPage;     // as the interpreter reads it from the page stream
    OperandForm InLine;     // as the renderer reads it in a line of text
    uint8_t Fields;         // for Fields and LetterFields
    bool Measured;          // the code byte counts in a line's width
};

inline constexpr PageCodeRow PageCodeTable[] = {
#define ROW(code, name, alias, kind, page, line, fields, measured) \
    {PageCode::code, name, alias, CodeKind::kind, OperandForm::page, OperandForm::line, fields, measured}
    ROW(JustifyFiller, "SOH", nullptr, Text, None, None, 0, true),
    ROW(Message, "MSG", "STX", Control, Field, Field, 0, false),
    ROW(Flag, "ETX", nullptr, Element, Parameter, Parameter, 0, true),
    ROW(Indent, "IND", nullptr, Text, None, None, 0, true),
    ROW(SilentMark, "ENQ", nullptr, TextStyle, None, None, 0, false),
    ROW(PenToTop, "ACK", nullptr, TextStyle, None, None, 0, false),
    ROW(PenUp, "BEL", nullptr, TextStyle, None, None, 0, true),
    ROW(PenDown, "BS", nullptr, TextStyle, None, None, 0, true),
    ROW(Tab, "TAB", "HT", Text, None, None, 0, true),
    ROW(LineFeed, "LF", nullptr, Control, None, None, 0, true),
    ROW(EndOfText, "END", "VT", Control, None, None, 0, true),
    ROW(ColumnBreak, "COL", "FF", Control, None, None, 0, true),
    ROW(LineEnd, "CR", nullptr, Control, None, None, 0, true),
    ROW(Link, "SO", nullptr, Link, None, None, 0, false),
    ROW(MonoBold, "SI", nullptr, TextStyle, None, None, 0, false),
    ROW(Emphasis, "DLE", nullptr, TextStyle, None, None, 0, false),
    ROW(EndEmphasis, "DC1", nullptr, TextStyle, None, None, 0, false),
    ROW(Yellow, "DC2", nullptr, TextStyle, None, None, 0, false),
    ROW(LightGreen, "DC3", nullptr, TextStyle, None, None, 0, false),
    ROW(LightCyan, "DC4", nullptr, TextStyle, None, None, 0, false),
    ROW(LightBlue, "NAK", nullptr, TextStyle, None, None, 0, false),
    ROW(LightRed, "SYN", nullptr, TextStyle, None, None, 0, false),
    ROW(LightMagenta, "ETB", nullptr, TextStyle, None, None, 0, false),
    ROW(White, "CAN", nullptr, TextStyle, None, None, 0, false),
    ROW(Grey, "EM", nullptr, TextStyle, None, None, 0, false),
    ROW(EndOfMessages, "EOF", "SUB", Control, None, None, 0, false),
    ROW(FontSwitch, "ESC", nullptr, TextStyle, Parameter, Parameter, 0, false),
    ROW(LineFont, "FS", nullptr, TextStyle, Parameter, Parameter, 0, false),
    ROW(Condition, "IF", "GS", Control, Condition, Field, 0, false),
    ROW(SecondColours, "RS", nullptr, TextStyle, None, None, 0, false),
    ROW(SoftHyphen, "SHY", "US", Text, None, None, 0, false),
    ROW(Space, nullptr, nullptr, Text, None, None, 0, true),
    ROW(Rule, nullptr, nullptr, Element, None, None, 0, true),
    ROW(Tree, "DEL", nullptr, Element, None, None, 0, true),
    ROW(Box, "BOX", nullptr, Placement, Byte, None, 0, true),
    ROW(Element, "ELEM", nullptr, Element, LetterFields, None, 1, true),
    ROW(Picture, "PIC", nullptr, Placement, LetterFields, None, 6, true),
    ROW(PictureAt, "PICAT", nullptr, Placement, Fields, None, 17, true),
    ROW(ColumnHeading, "HEAD", nullptr, Placement, None, None, 0, true),
    ROW(Label, "LABEL", nullptr, Placement, Label, None, 0, true),
    ROW(ScreenHeading, "TITLE", nullptr, Placement, None, None, 0, true),
    ROW(DoubleTriangle, nullptr, nullptr, Element, None, None, 0, true),
    ROW(HighlightColour, nullptr, nullptr, TextStyle, Parameter, Parameter, 0, false),
    ROW(VgaColour, "VGA", nullptr, Control, Fields, None, 4, true),
    ROW(EgaPalette, "EGA", nullptr, Control, Fields, None, 2, true),
    ROW(Telephone, nullptr, nullptr, Element, None, None, 0, true),
    ROW(LineCount, "LINES", nullptr, Control, LineCount, None, 0, true),
    ROW(Headline, nullptr, nullptr, Element, None, RestOfRun, 0, true),
    ROW(ColumnGeometry, "GEOM", nullptr, Placement, Fields, None, 2, true),
    ROW(HiddenBlock, "TABLE", "HIDE", Control, Hidden, None, 0, true),
    ROW(HighPenUp, nullptr, nullptr, TextStyle, None, None, 0, false),
    ROW(HighPenDown, nullptr, nullptr, TextStyle, None, None, 0, false),
    ROW(MarkOn, nullptr, nullptr, TextStyle, None, None, 0, false),
    ROW(DoubleRule, nullptr, nullptr, Element, None, None, 0, true),
    ROW(UnderlineOn, nullptr, nullptr, TextStyle, None, None, 0, false),
    ROW(UnderlineOff, nullptr, nullptr, TextStyle, None, None, 0, false),
    ROW(ListStart, "LIST", nullptr, Control, None, None, 0, true),
    ROW(ListEnd, "ENDLIST", nullptr, Control, None, None, 0, true),
    ROW(Rectangle, "RECT", nullptr, Placement, Rectangle, None, 0, true),
    ROW(LargeInitial, nullptr, nullptr, Element, Initial, Initial, 0, false),
    ROW(FixedBlank, nullptr, nullptr, Text, None, None, 0, true),
    ROW(Comment, "PAGE", "REM", Control, RestOfLine, None, 0, false),
    ROW(FilledRun, nullptr, nullptr, Element, Parameter, Parameter, 0, false),
    ROW(RunEnd, nullptr, nullptr, Element, None, None, 0, false),
    ROW(FramedRun, nullptr, nullptr, Element, Parameter, Parameter, 0, false),
    ROW(ShadedRun, nullptr, nullptr, Element, Parameter, Parameter, 0, false),
    ROW(FilledFramedRun, nullptr, nullptr, Element, Parameter, Parameter, 0, false),
    ROW(DesignScale, "Y1", nullptr, Control, None, None, 0, true),
    ROW(ScreenScale, "YS", nullptr, Control, None, None, 0, true),
    ROW(Board, "BOARD", nullptr, Element, Fields, None, 9, true),
    ROW(LowPenUp, nullptr, nullptr, TextStyle, None, None, 0, false),
    ROW(LowPenDown, nullptr, nullptr, TextStyle, None, None, 0, false),
    ROW(UnmeasuredSign, nullptr, nullptr, Text, None, None, 0, false),
    ROW(FullStop, nullptr, nullptr, Text, None, None, 0, true),
    ROW(SquareBullet, nullptr, nullptr, Element, None, None, 0, true),
    ROW(HardBlank, nullptr, nullptr, Text, None, None, 0, true),
#undef ROW
};

// Fields after the six of a Rectangle, by its kind (0 .. 10; other kinds have none).
inline constexpr uint8_t RectangleKindFields[] = {1, 2, 3, 5, 2, 3, 1, 1, 1, 2, 2};
// The fields of a Rectangle before those of its kind, and the one that holds the kind.
inline constexpr int RectangleFixedFields = 6, RectangleKindField = 1;
// The fields of a Label before its text.
inline constexpr int LabelFields = 7;
// LineCount's byte is the lines per column plus this.
inline constexpr uint8_t LineCountBias = 28;
// Only the first characters of a field count.
inline constexpr int FieldMax = 8;

// The row of every byte value; a byte without a row is text: Kind Text, no operands,
// measured.
struct PageCodeLookup {
    std::array<PageCodeRow, 256> Rows{};
    std::array<bool, 256> Known{};
    std::array<OperandForm, 256> OnPage{}, InLine{};   // the walkers' fast paths
};
constexpr PageCodeLookup MakePageCodeLookup()
{
    PageCodeLookup l{};
    for (int b = 0; b < 256; ++b)
        l.Rows[size_t(b)] = {uint8_t(b), nullptr, nullptr, CodeKind::Text, OperandForm::None, OperandForm::None, 0, true};
    for (const PageCodeRow& r : PageCodeTable) {
        l.Rows[r.Code] = r;
        l.Known[r.Code] = true;
        l.OnPage[r.Code] = r.OnPage;
        l.InLine[r.Code] = r.InLine;
    }
    return l;
}
inline constexpr PageCodeLookup PageCodes = MakePageCodeLookup();

inline const PageCodeRow& CodeRow(uint8_t b)
{
    return PageCodes.Rows[b];
}
// Whether the byte has a row of its own (a code, or a character with a meaning).
inline bool IsPageCode(uint8_t b)
{
    return PageCodes.Known[b];
}

// Whether a line is the last of its paragraph, from the first two bytes of the line after
// it: that line is empty, indented, begins a new column with blanks, or starts with a code
// that breaks the text (a box, a rule, a tab, a comment, a picture). The reader leaves such
// a line unstretched; the enlarged view and the exports end the paragraph there.
constexpr bool NextLineEndsParagraph(uint8_t b1, uint8_t b2)
{
    namespace C = PageCode;
    return (b1 == C::Space && b2 == C::Space) || (b1 == C::ColumnBreak && b2 == C::Space) || b1 == C::LineEnd ||
           b1 == C::Box || b1 == C::DoubleRule || b1 == C::Tab || b1 == C::Indent || b1 == C::Comment ||
           b1 == C::Picture;
}

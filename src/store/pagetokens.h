// The tokenizer of the page language (store/pagecodes.h): reads a page's bytes, or a line
// of text, into tokens with their operands and offsets. Every walker of pages reads them
// through here, so that all of them agree on where each token starts and ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/pagecodes.h"

// Bytes as every walker reads them: the stored byte plus the key; 0 beyond Size.
struct PageBytes {
    const uint8_t* Data = nullptr;
    uint32_t Size = 0;
    uint8_t Key = 0;
    uint8_t operator[](uint32_t i) const { return i < Size ? uint8_t(Data[i] + Key) : 0; }
};
struct SectionState;
// The loaded section, decoded with its key (store/sections); the second form: of the
// current issue.
PageBytes SectionBytes(const SectionState& loaded);
PageBytes SectionBytes();

// Who reads: the trace of the tests tells the walkers apart.
enum class Walker : uint8_t {
    Interpreter, Printer, TextFile, Search, SourceText, Export, Renderer, Measure, Justify, Test,
};

constexpr int TokenFieldsMax = 17;

// One token of a page: a byte of text, or a code with its operands.
struct PageToken {
    uint16_t Start = 0, End = 0;   // the code's offset, one past its last byte
    uint8_t Code = 0;              // the byte at Start
    uint8_t Letter = 0;            // Byte, Parameter, Initial, LetterFields: the byte after the code
    bool HasLetter = false;
    uint8_t FieldCount = 0;
    // Field i is the bytes [FieldStart[i], FieldEnd[i]); FieldEnd[i] is its terminator's offset.
    uint16_t FieldStart[TokenFieldsMax] = {};
    uint16_t FieldEnd[TokenFieldsMax] = {};
    // Label: its text (before LabelEnd); Initial: the six parameters; Hidden and RestOfLine:
    // the bytes after the code.
    uint16_t TextStart = 0, TextEnd = 0;
};

// A walk over one page [Start, End): tokens are read while Pos < End - 1 (the page's last
// byte, the line feed that closes its last line, is never read). A field reads on while
// its position is at most End, as the interpreter's fields always have.
struct TokenCursor {
    uint16_t Pos = 0, End = 1;
    uint16_t PageStart = 0;
    Walker Who = Walker::Test;
};
TokenCursor PageWalk(uint16_t start, uint16_t end, Walker who);

// Tests: told of every token read, by whom and at which offset (of the page, or of the line).
extern void (*TokenRead)(Walker who, uint16_t start);

// Reads the operands of the code at cursor.Pos into the token; gives the offset after them.
uint32_t ReadOperands(const PageBytes& bytes, const TokenCursor& cursor, PageToken& token);

// The next token; false at the page's end.
inline bool NextToken(const PageBytes& bytes, TokenCursor& cursor, PageToken& token)
{
    if (cursor.Pos + 1 >= cursor.End)
        return false;
    const uint8_t code = bytes[cursor.Pos];
    token.Start = cursor.Pos;
    token.Code = code;
    token.Letter = 0;
    token.HasLetter = false;
    token.FieldCount = 0;
    token.TextStart = token.TextEnd = 0;
    const uint32_t next =
        PageCodes.OnPage[code] == OperandForm::None ? cursor.Pos + 1u : ReadOperands(bytes, cursor, token);
    token.End = uint16_t(next);
    cursor.Pos = uint16_t(next);
    if (TokenRead)
        TokenRead(cursor.Who, token.Start);
    return true;
}
// What a Condition that holds does: skips the field after it (up to its ".").
void SkipField(const PageBytes& bytes, TokenCursor& cursor);
// Every token of a page, read by `who`, no field skipped.
std::vector<PageToken> PageTokens(const PageBytes& bytes, uint16_t start, uint16_t end, Walker who = Walker::Test);

// The text of field i (its first FieldMax bytes).
std::string FieldText(const PageBytes& bytes, const PageToken& token, int i);
// The bytes [from, to) as a string.
std::string TokenBytes(const PageBytes& bytes, uint16_t from, uint16_t to);
// Decimal value of a whole text: leading blanks and a sign allowed, anything else (or a
// value beyond 16 bits) gives 0.
int16_t DecimalValue(std::string_view text);
// A field read as a number: its decimal value (a symbolic name counts 0), plus the signed
// number from its fourth character on when that is "+" or "-". The kind of a Rectangle is
// read so, as it decides how many fields follow.
int16_t FieldNumber(std::string_view text);

// One token of a line of text (the renderer's run).
struct LineToken {
    uint16_t Start = 0, End = 0;
    uint8_t Code = 0;
};
struct LineCursor {
    std::string_view Line;
    uint16_t At = 0;
    Walker Who = Walker::Test;
};
// The offset after the operands of the code at `at` of a line.
size_t LineOperandsEnd(std::string_view line, size_t at, OperandForm form);

inline bool NextLineToken(LineCursor& cursor, LineToken& token)
{
    const size_t k = cursor.At;
    if (k >= cursor.Line.size())
        return false;
    const uint8_t code = uint8_t(cursor.Line[k]);
    const OperandForm form = PageCodes.InLine[code];
    const size_t next = form == OperandForm::None ? k + 1 : LineOperandsEnd(cursor.Line, k, form);
    token.Start = uint16_t(k);
    token.End = uint16_t(next);
    token.Code = code;
    cursor.At = uint16_t(next);
    if (TokenRead)
        TokenRead(cursor.Who, token.Start);
    return true;
}
std::vector<LineToken> LineTokens(std::string_view line, Walker who = Walker::Test);

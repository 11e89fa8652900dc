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
// The loaded section, decoded with its key (store/sections).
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
// The next token; false at the page's end.
bool NextToken(const PageBytes& bytes, TokenCursor& cursor, PageToken& token);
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
bool NextLineToken(LineCursor& cursor, LineToken& token);
std::vector<LineToken> LineTokens(std::string_view line, Walker who = Walker::Test);

// Tests: told of every token read, by whom and at which offset (of the page, or of the line).
extern void (*TokenRead)(Walker who, uint16_t start);

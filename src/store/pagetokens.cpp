/*
 * Splits a page's byte stream, or a single line of text, into codes with their operands. PageWalk
 * sets up a cursor and the tokens are read from it one after another; ReadOperands takes the
 * code's row in the page code table to find which bytes belong to it and where the next token
 * starts. Tokens hold offsets, not text, so TokenBytes and FieldText need the same bytes the walk
 * was made on, and FieldNumber turns a field's text into a value. Lines find their operands
 * through LineOperandsEnd, whose limits differ from the page's.
 */
#include "store/pagetokens.h"

#include <algorithm>

#include "store/currentissue.h"

// Null until something sets it, so it must be tested before a call.
void (*TokenRead)(Walker who, uint16_t start) = nullptr;

PageBytes SectionBytes(const SectionState& loaded)
{
    // The size is that of the whole buffer, not of a page; where a page stops is the cursor's End.
    return {loaded.SectionBuffer, uint32_t(SectionBufferSize), loaded.LoadedKey};
}

PageBytes SectionBytes()
{
    return SectionBytes(CurrentIssue().Sections);
}

TokenCursor PageWalk(uint16_t start, uint16_t end, Walker who)
{
    TokenCursor c;
    c.Pos = start;
    c.PageStart = start;
    // ReadOperands computes End - 1 in unsigned arithmetic, where an End of 0 would wrap to a huge
    // limit; 1 gives a limit of 0.
    c.End = end == 0 ? 1 : end;
    c.Who = who;
    return c;
}

namespace {

// The offset of the terminator of a field whose first byte is at `from`: the first byte
// is always part of the field, a Comment byte or passing the page's end stops it too.
uint32_t FieldStop(const PageBytes& b, uint32_t from, uint8_t terminator, uint32_t end)
{
    uint32_t pos = from;
    // Testing one byte ahead keeps the first byte in the field even if it equals the terminator.
    // With `from` at 10 and the bytes "12.", the stop is 12. If nothing ends the field, the scan
    // gives up at end + 2.
    while (b[pos + 1] != terminator && pos <= end && b[pos + 1] != PageCode::Comment)
        ++pos;
    return pos + 1;
}

// Reads `count` fields from `from` on, the last ended by ".", the others by ","; gives the
// offset after the last terminator.
uint32_t ReadFields(const PageBytes& b, PageToken& t, uint32_t from, int count, uint32_t end)
{
    // Fields are added after those the token already holds; a count of 0 leaves `from` where it
    // is.
    for (int i = 0; i < count && t.FieldCount < TokenFieldsMax; ++i) {
        const uint32_t stop = FieldStop(b, from, i + 1 < count ? ',' : '.', end);
        t.FieldStart[t.FieldCount] = uint16_t(from);
        t.FieldEnd[t.FieldCount] = uint16_t(stop);
        ++t.FieldCount;
        from = stop + 1;
    }
    return from;
}

}  // namespace

// Returns the offset of the next token and leaves the cursor alone. FieldCount is only added to
// and HasLetter only set, so a token used before must have both reset before the call.
uint32_t ReadOperands(const PageBytes& b, const TokenCursor& c, PageToken& t)
{
    const uint32_t start = c.Pos, end = c.End, last = c.End - 1u;   // bytes before `last` are read
    const PageCodeRow& row = CodeRow(t.Code);
    uint32_t next = start + 1;
    auto letter = [&](uint32_t at) {
        t.Letter = b[at];
        t.HasLetter = true;
    };
    switch (row.OnPage) {
    case OperandForm::None:
    case OperandForm::RestOfRun:
        break;
    case OperandForm::Byte:
        letter(start + 1);
        next = start + 2;
        break;
    case OperandForm::Parameter:
        // A LineEnd here is not consumed: the code stands alone and the LineEnd becomes the next
        // token.
        if (start + 1 < last && b[start + 1] != PageCode::LineEnd) {
            letter(start + 1);
            next = start + 2;
        }
        break;
    case OperandForm::Initial: {
        // From a code at 100 the letter is 101, the parameters are 102 .. 107 and the next token
        // starts at 108; a LineEnd cuts this short and is left for the next token.
        uint32_t p = start + 1;
        while (p < start + 8 && p < last && b[p] != PageCode::LineEnd)
            ++p;
        if (p > start + 1)
            letter(start + 1);
        t.TextStart = uint16_t(start + 2);
        t.TextEnd = uint16_t(p > start + 2 ? p : start + 2);
        next = p;
        break;
    }
    case OperandForm::Field:
    case OperandForm::Condition:
        next = ReadFields(b, t, start + 1, 1, end);
        break;
    case OperandForm::Fields:
        next = ReadFields(b, t, start + 1, row.Fields, end);
        break;
    case OperandForm::LetterFields:
        letter(start + 1);
        next = ReadFields(b, t, start + 2, row.Fields, end);
        break;
    case OperandForm::Rectangle: {
        // The six fixed fields all end with ","; the kind's own fields end with ".".
        uint32_t from = start + 1;
        for (int i = 0; i < RectangleFixedFields; ++i) {
            const uint32_t stop = FieldStop(b, from, ',', end);
            t.FieldStart[t.FieldCount] = uint16_t(from);
            t.FieldEnd[t.FieldCount] = uint16_t(stop);
            ++t.FieldCount;
            from = stop + 1;
        }
        // The index counts from the token's first field, so FieldCount must have been 0 on entry.
        // Kind 3 adds five fields, a kind that is no number reads as 0 and adds one, and a kind
        // above 10 adds none.
        const int16_t kind = FieldNumber(FieldText(b, t, RectangleKindField));
        const int more = kind >= 0 && size_t(kind) < sizeof RectangleKindFields ? RectangleKindFields[kind] : 0;
        next = ReadFields(b, t, from, more, end);
        break;
    }
    case OperandForm::Label: {
        uint32_t from = start + 1;
        for (int i = 0; i < LabelFields; ++i) {
            const uint32_t stop = FieldStop(b, from, ',', end);
            t.FieldStart[t.FieldCount] = uint16_t(from);
            t.FieldEnd[t.FieldCount] = uint16_t(stop);
            ++t.FieldCount;
            from = stop + 1;
        }
        // The text's first byte is always taken; a label without its LabelEnd ends at the
        // page's end. The byte after LabelEnd belongs to the label.
        uint32_t p = from;
        do
            ++p;
        while (b[p] != PageCode::LabelEnd && p < last);
        t.TextStart = uint16_t(from);
        t.TextEnd = uint16_t(p);
        // With the text from 50 and LabelEnd at 54, the text is 50 .. 53, the extra byte 55 and
        // the next token starts at 56.
        next = p + 2;
        break;
    }
    case OperandForm::LineCount:
        if (start == c.PageStart) {
            letter(start + 1);
            next = start + 2;
        }
        break;
    case OperandForm::Hidden: {
        // A hidden block without its EndOfText ends at the page's end.
        uint32_t p = start;
        do
            ++p;
        while (p < last && b[p] != PageCode::EndOfText);
        t.TextStart = uint16_t(start + 1);
        t.TextEnd = uint16_t(p);
        // Steps over the EndOfText, which would otherwise come out as a token of its own.
        next = p + 1;
        break;
    }
    case OperandForm::RestOfLine: {
        uint32_t p = start;
        while (p + 1 < last && b[p + 1] != PageCode::LineEnd)
            ++p;
        t.TextStart = uint16_t(start + 1);
        t.TextEnd = uint16_t(p + 1);
        // Stops on the LineEnd, not after it, so the line still ends for whoever reads the tokens.
        next = p + 1;
        break;
    }
    }
    return next;
}

void SkipField(const PageBytes& b, TokenCursor& c)
{
    // Pos must already be at the field's first byte. Only "." ends the field here, so commas are
    // passed over as part of it.
    c.Pos = uint16_t(FieldStop(b, c.Pos, '.', c.End) + 1);
}

std::vector<PageToken> PageTokens(const PageBytes& bytes, uint16_t start, uint16_t end, Walker who)
{
    std::vector<PageToken> tokens;
    TokenCursor c = PageWalk(start, end, who);
    PageToken t;
    while (NextToken(bytes, c, t))
        tokens.push_back(t);
    return tokens;
}

std::string TokenBytes(const PageBytes& bytes, uint16_t from, uint16_t to)
{
    std::string s;
    for (uint32_t i = from; i < to; ++i)
        s.push_back(char(bytes[i]));
    return s;
}

std::string FieldText(const PageBytes& bytes, const PageToken& token, int i)
{
    if (i < 0 || i >= token.FieldCount)
        return {};
    const uint16_t from = token.FieldStart[i];
    const uint32_t to = std::min<uint32_t>(token.FieldEnd[i], uint32_t(from) + FieldMax);
    return TokenBytes(bytes, from, uint16_t(to));
}

int16_t DecimalValue(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        i++;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        i++;
    }
    if (i >= text.size())
        return 0;
    long v = 0;
    for (; i < text.size(); i++) {
        if (text[i] < '0' || text[i] > '9')
            return 0;
        v = v * 10 + (text[i] - '0');
        // Stops before `v` can overflow, yet lets 32768 through, since "-32768" is valid; without
        // the minus the last test turns it into 0.
        if (v > 32768)
            return 0;
    }
    if (negative)
        v = -v;
    return v < -32768 || v > 32767 ? 0 : int16_t(v);
}

int16_t FieldNumber(std::string_view text)
{
    const char first = text.empty() ? '\0' : text[0];
    // A leading blank or "+" gives 0 here, although DecimalValue alone would accept it. A sign as
    // fourth character starts a number of its own: "abc+20" gives 20.
    int v = first == '-' || (first >= '0' && first <= '9') ? DecimalValue(text) : 0;
    if (text.size() > 3 && (text[3] == '+' || text[3] == '-'))
        v += DecimalValue(text.substr(3));
    return int16_t(v);
}

size_t LineOperandsEnd(std::string_view line, size_t k, OperandForm form)
{
    const size_t n = line.size();
    switch (form) {
    case OperandForm::Parameter: return k + 1 < n ? k + 2 : k + 1;
    case OperandForm::Initial: return std::min(k + 8, n);
    case OperandForm::Field:
    case OperandForm::Condition: {
        size_t p = k;
        // Unlike on a page, a "." right after the code ends the field at once, and a Comment byte
        // does not stop it.
        while (p + 1 < n && line[p + 1] != '.')
            ++p;
        // With the "." at 7 this gives 8; without one, p + 2 would be one past the line, hence the
        // minimum.
        return std::min(p + 2, n);
    }
    case OperandForm::RestOfRun: return n;
    default: return k + 1;
    }
}

std::vector<LineToken> LineTokens(std::string_view line, Walker who)
{
    std::vector<LineToken> tokens;
    LineCursor c{line, 0, who};
    LineToken t;
    while (NextLineToken(c, t))
        tokens.push_back(t);
    return tokens;
}

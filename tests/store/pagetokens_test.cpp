/*
 * Checks how the bytes of a page, or of a single line of text, are cut into tokens: where a token
 * starts and ends, and which fields, letter or text belong to it. The larger tests are tables of
 * rows: the text goes into a TestPage, PageTokens walks it, and starts, ends and field texts are
 * compared. Tokens hold offsets, so FieldText and TokenBytes need the same page again to read the
 * characters. Other tests move the cursor by hand with NextToken and SkipField, or check the
 * number parsers and the code table, which need no page.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "store/pagetokens.h"

namespace {

// A page of the given decoded bytes stored with a key, ending with the line feed that is
// never read.
struct TestPage {
    std::vector<uint8_t> Stored;
    uint8_t Key = 0;
    explicit TestPage(const std::string& text, uint8_t key = 0) : Key(key)
    {
        // The key is taken off modulo 256 and a reader has to add it back: with key 97 the byte
        // 0x02 is stored as 0xA1 and 'a' as 0.
        for (char c : text + "\n")
            Stored.push_back(uint8_t(uint8_t(c) - key));
    }
    // Points into Stored, so the TestPage has to stay alive as long as tokens are read from it.
    PageBytes Bytes() const { return {Stored.data(), uint32_t(Stored.size()), Key}; }
    // Counts the added line feed: "ab" gives 3, of which positions 0 and 1 are walked.
    uint16_t End() const { return uint16_t(Stored.size()); }
};

std::vector<uint16_t> Starts(const std::vector<PageToken>& tokens)
{
    std::vector<uint16_t> s;
    for (const PageToken& t : tokens)
        s.push_back(t.Start);
    return s;
}

struct TokenCase {
    const char* What;
    std::string Page;
    std::vector<uint16_t> Starts;   // of every token
    // One past the token's last byte, its stop included: 0x02 with "12." is bytes 0 to 3 and ends
    // at 4.
    uint16_t FirstEnd;              // End of the first token
    std::vector<std::string> Fields;  // of the first token
};

TEST(PageTokens, OperandsOfEveryForm)
{
    // The second field of a rectangle decides how many follow the six common ones: one for kind 0,
    // two for kind 1 (written 000+1), five for kind 3, none for 12. The ends can be counted by
    // hand: the kind 0 row is one code byte and the 15 characters "1,0,1,2,3,4,15.", so it ends at
    // 16, where the x starts. A code and a digit after it need separate literals, or the hex
    // escape would swallow the digit.
    const TokenCase cases[] = {
        {"text and a line end", "ab\r", {0, 1, 2}, 1, {}},
        {"message field", "\x02" "12.x", {0, 4}, 4, {"12"}},
        {"a field's first byte is always its own", "\x02" ".5.x", {0, 4}, 4, {".5"}},
        {"a comment byte ends a field", "\x02" "12\xDDx", {0, 4}, 4, {"12"}},
        {"only eight characters count", "\x02" "1234567890.", {0}, 12, {"12345678"}},
        {"palette: four fields", "\xB0" "1,2,3,4.x", {0, 9}, 9, {"1", "2", "3", "4"}},
        {"element: a letter and a field", "\x91" "i3.x", {0, 4}, 4, {"3"}},
        {"picture: a letter and six fields", "\x92" "d0,0,1,0,0,FOTO.x", {0, 17}, 17,
         {"0", "0", "1", "0", "0", "FOTO"}},
        {"rectangle of kind 0", "\xD3" "1,0,1,2,3,4,15.x", {0, 16}, 16, {"1", "0", "1", "2", "3", "4", "15"}},
        {"rectangle of kind 3 has five more", "\xD3" "0,3,1,2,3,4,1,2,3,4,5.", {0}, 23,
         {"0", "3", "1", "2", "3", "4", "1", "2", "3", "4", "5"}},
        {"rectangle of another kind has none", "\xD3" "0,12,1,2,3,4,x", {0, 14}, 14, {"0", "12", "1", "2", "3", "4"}},
        {"rectangle kind with an offset", "\xD3" "0,000+1,1,2,3,4,7,8.", {0}, 21,
         {"0", "000+1", "1", "2", "3", "4", "7", "8"}},
        {"label: fields, text, its end and one byte", "\x97" "0,1,0,10,0,20,2,Hola\xB3" "xyz", {0, 23, 24}, 23,
         {"0", "1", "0", "10", "0", "20", "2"}},
        {"label without its end runs to the page's end", "\x97" "0,0,0,0,0,0,0,abc", {0}, 20, {}},
        {"box: the byte after it", "\x8D" "a\r", {0, 2}, 2, {}},
        {"box takes even a line end", "\x8D" "\r" "x", {0, 2}, 2, {}},
        {"font parameter", "\x1B" "5ab", {0, 2, 3}, 2, {}},
        {"a parameter is never a line end", "\x1B\r", {0, 1}, 1, {}},
        {"large initial: letter and six", "\xDA" "L123456xy", {0, 8, 9}, 8, {}},
        {"large initial cut by the line end", "\xDA" "L12\r", {0, 4}, 4, {}},
        {"hidden block to its end", "a\xC9hidden\x0B" "b", {0, 1, 9}, 1, {}},
        {"hidden block without its end", "\xC9hidden", {0}, 8, {}},
        {"comment to the line end", "\xDD" " note\r\ntext", {0, 6, 7, 8, 9, 10, 11}, 6, {}},
        {"comment on the last line", "\xDD" " note", {0}, 6, {}},
        {"line count as the first byte", "\xC6" "0ab", {0, 2, 3}, 2, {}},
        {"line count elsewhere is text", "a\xC6" "0", {0, 1, 2}, 1, {}},
        {"headings take nothing", "\x96Title\r", {0, 1, 2, 3, 4, 5, 6}, 1, {}},
        {"board: nine fields", "\xF0" "1,2,3,4,5,6,7,8,9.x", {0, 19}, 19, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
    };
    for (const TokenCase& c : cases) {
        // Key 97 shows that codes and stops are compared after decoding; a stored 0 is then just
        // an 'a'.
        for (uint8_t key : {uint8_t(0), uint8_t(97)}) {
            const TestPage page(c.Page, key);
            const std::vector<PageToken> tokens = PageTokens(page.Bytes(), 0, page.End());
            EXPECT_EQ(Starts(tokens), c.Starts) << c.What;
            // tokens[0] is read below, so an empty result has to end the test here.
            ASSERT_FALSE(tokens.empty()) << c.What;
            EXPECT_EQ(tokens[0].End, c.FirstEnd) << c.What;
            // An empty list leaves the fields unchecked. It does not say that there are none: the
            // label without its end is written with seven.
            if (!c.Fields.empty()) {
                // Fails before the loop can ask for a field that the token does not have.
                ASSERT_EQ(tokens[0].FieldCount, c.Fields.size()) << c.What;
                for (size_t i = 0; i < c.Fields.size(); ++i)
                    EXPECT_EQ(FieldText(page.Bytes(), tokens[0], int(i)), c.Fields[i]) << c.What << " field " << i;
            }
        }
    }
}

TEST(PageTokens, OperandBytesOfLettersInitialsAndLabels)
{
    const TestPage label("\x97" "0,1,0,10,0,20,2,Hola\xB3" "x");
    // The text starts after the comma of the seventh field and stops before 0xB3.
    const PageToken l = PageTokens(label.Bytes(), 0, label.End())[0];
    EXPECT_EQ(TokenBytes(label.Bytes(), l.TextStart, l.TextEnd), "Hola");

    const TestPage initial("\xDA" "L123456");
    const PageToken i = PageTokens(initial.Bytes(), 0, initial.End())[0];
    EXPECT_TRUE(i.HasLetter);
    EXPECT_EQ(i.Letter, 'L');
    EXPECT_EQ(TokenBytes(initial.Bytes(), i.TextStart, i.TextEnd), "123456");

    const TestPage hidden("\xC9secret\x0B");
    const PageToken h = PageTokens(hidden.Bytes(), 0, hidden.End())[0];
    EXPECT_EQ(TokenBytes(hidden.Bytes(), h.TextStart, h.TextEnd), "secret");

    // A line end is not taken as the parameter, so the font code stands without one.
    const TestPage font("\x1B\r");
    EXPECT_FALSE(PageTokens(font.Bytes(), 0, font.End())[0].HasLetter);
}

TEST(PageTokens, AConditionThatHoldsSkipsTheNextField)
{
    const TestPage page("\x1D" "0.\x02" "12.x");
    TokenCursor c = PageWalk(0, page.End(), Walker::Test);
    PageToken t;
    ASSERT_TRUE(NextToken(page.Bytes(), c, t));
    EXPECT_EQ(t.End, 3);
    EXPECT_EQ(FieldText(page.Bytes(), t, 0), "0");
    // The caller judges the condition, not the walk: it reads the token in bytes 0 to 2 and then
    // has SkipField move the cursor from 3 past the stop at 6, which leaves x at 7 as the next
    // token.
    SkipField(page.Bytes(), c);
    ASSERT_TRUE(NextToken(page.Bytes(), c, t));
    EXPECT_EQ(t.Start, 7);
    EXPECT_EQ(t.Code, 'x');
    EXPECT_FALSE(NextToken(page.Bytes(), c, t));
}

TEST(PageTokens, TheWalkStopsBeforeThePagesLastByte)
{
    // Three bytes are stored, with the line feed at 2, so two calls succeed and the third returns
    // false.
    const TestPage page("ab");
    TokenCursor c = PageWalk(0, page.End(), Walker::Test);
    PageToken t;
    EXPECT_TRUE(NextToken(page.Bytes(), c, t));
    EXPECT_TRUE(NextToken(page.Bytes(), c, t));
    EXPECT_FALSE(NextToken(page.Bytes(), c, t));
    // An empty page (end 0 or 1) has no token.
    TokenCursor empty = PageWalk(0, 0, Walker::Test);
    // With end 0 there is no last byte to leave out, and the limit must not wrap round to a large
    // offset.
    EXPECT_FALSE(NextToken(page.Bytes(), empty, t));
}

TEST(PageTokens, TheTraceTellsWhoReadWhat)
{
    // Static because the hook below captures nothing, and cleared because it outlives the test
    // when tests are repeated in one process.
    static std::vector<std::pair<Walker, uint16_t>> seen;
    seen.clear();
    TokenRead = [](Walker who, uint16_t start) { seen.push_back({who, start}); };
    const TestPage page("\x02" "1.a");
    PageTokens(page.Bytes(), 0, page.End(), Walker::Printer);
    LineTokens("\x1B" "5b", Walker::Renderer);
    // The hook is global: left in place, it would go on recording the walks of later tests.
    TokenRead = nullptr;
    const std::vector<std::pair<Walker, uint16_t>> expected = {
        {Walker::Printer, 0}, {Walker::Printer, 3}, {Walker::Renderer, 0}, {Walker::Renderer, 2}};
    EXPECT_EQ(seen, expected);
}

TEST(LineTokens, OperandsInALineOfText)
{
    struct Case {
        const char* What;
        std::string Line;
        std::vector<uint16_t> Ends;
    };
    // No closing byte is held back in a line, so its last character is a token too. Codes can
    // differ from their form on a page: 0x8D takes the next byte there and ends at 2, but is a
    // single character here and ends at 1.
    const Case cases[] = {
        {"characters", "ab", {1, 2}},
        {"font code and its parameter", "\x1B" "5a", {2, 3}},
        {"font code at the end", "a\x1B", {1, 2}},
        {"large initial", "\xDA" "L123456ab", {8, 9, 10}},
        {"large initial cut by the end", "\xDA" "L1", {3}},
        {"message up to its stop", "\x02" "12.a", {4, 5}},
        {"an empty field", "\x02" ".a", {2, 3}},
        {"a field without its stop", "\x02" "12", {3}},
        {"headline takes the rest", "a\xC7" "Title 2", {1, 9}},
        {"boxed run and its colour", "\xE0" "eText\xE1", {2, 3, 4, 5, 6, 7}},
        {"highlight colour alone", "\x9E", {1}},
        {"page codes are characters here", "\x8D" "a\x93", {1, 2, 3}},
    };
    for (const Case& c : cases) {
        std::vector<uint16_t> ends;
        for (const LineToken& t : LineTokens(c.Line))
            ends.push_back(t.End);
        EXPECT_EQ(ends, c.Ends) << c.What;
    }
}

TEST(PageCodes, NumbersAndFields)
{
    struct Case {
        const char* Text;
        int16_t Decimal, Number;
    };
    // DecimalValue takes a leading blank and a sign, and gives 0 for 7a or for 40000, which does
    // not fit 16 bits. FieldNumber refuses a leading blank or plus, but with a plus in fourth
    // place it reads what follows: mxc+40 is 40 and 123+5 is 5, while 12+5 is 0.
    const Case cases[] = {
        {"12", 12, 12},     {" -7", -7, 0},      {"+5", 5, 0},       {"mxc+40", 0, 40},
        {"123+5", 0, 5},    {"12+5", 0, 0},      {"40000", 0, 0},    {"-32768", -32768, -32768},
        {"x", 0, 0},        {"", 0, 0},          {"7a", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecimalValue(c.Text), c.Decimal) << c.Text;
        EXPECT_EQ(FieldNumber(c.Text), c.Number) << c.Text;
    }
    EXPECT_EQ(DecimalValue(" -7"), -7);
}

TEST(PageCodes, TheTableHasOneRowPerCodeAndUniqueNames)
{
    std::set<int> codes;
    std::set<std::string> names;
    for (const PageCodeRow& r : PageCodeTable) {
        // insert gives false in second for a value already in the set, so a repeated code fails
        // here and a repeated name below.
        EXPECT_TRUE(codes.insert(r.Code).second) << int(r.Code);
        for (const char* n : {r.Name, r.Alias}) {
            // Name and Alias may be null, and a std::string must not be built from null.
            if (n) {
                EXPECT_TRUE(names.insert(n).second) << n;
            }
        }
        EXPECT_TRUE(IsPageCode(r.Code));
        EXPECT_EQ(CodeRow(r.Code).Code, r.Code);
        if (r.OnPage == OperandForm::Fields || r.OnPage == OperandForm::LetterFields) {
            EXPECT_GT(r.Fields, 0) << int(r.Code);
            EXPECT_LE(r.Fields, TokenFieldsMax) << int(r.Code);
        }
    }
    EXPECT_FALSE(IsPageCode('a'));
    // A byte without a row still gets an answer, with the kind Text.
    EXPECT_EQ(CodeRow('a').Kind, CodeKind::Text);
    EXPECT_EQ(CodeRow(PageCode::Rectangle).Kind, CodeKind::Placement);
    EXPECT_EQ(CodeRow(PageCode::Link).Kind, CodeKind::Link);
}

}  // namespace

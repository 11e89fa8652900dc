#include <gtest/gtest.h>

#include "store/messages.h"
#include "store/sections.h"
#include "store/issue.h"

using namespace std::string_literals;

namespace {

void Catalogue(const std::string& text)
{
    ResetMessages();
    ResetSections();
    ASSERT_TRUE(IndexCatalogue(CurrentIssue().Messages, reinterpret_cast<const uint8_t*>(text.data()), int(text.size())));
}

TEST(Messages, IncludesNestSelfIncludesAndCyclesEnd)
{
    Catalogue("uno\r\n"                 // 1
              "\x02" "1.\r\n"           // 2: exactly message 1
              "[\x02" "2.]\r\n"         // 3: nested
              "a\x02" "4.b\r\n"         // 4: includes itself
              "x\x02" "6.\r\n"          // 5: 5 -> 6 -> 5
              "y\x02" "5.\r\n"          // 6
              "<\x02" "abc.>\r\n"       // 7: not a number
              "hasta\0aqu\xA1\r\n"      // 8: ends at the 0 byte
              "\x1A" "no cuenta\r\n"s);
    EXPECT_EQ(GetMessage(0), "");
    EXPECT_EQ(GetMessage(2), "uno");
    EXPECT_EQ(GetMessage(3), "[uno]");
    EXPECT_EQ(GetMessage(4), "");
    EXPECT_EQ(GetMessage(5), "xy");
    EXPECT_EQ(GetMessage(6), "yx");
    EXPECT_EQ(GetMessage(7), "<>");
    EXPECT_EQ(GetMessage(8), "hasta");
    EXPECT_EQ(CurrentIssue().Messages.FixedMessageCount, 9);   // the line after the last LF counts; text after 26 does not
    EXPECT_EQ(GetMessage(10), "");     // above the fixed messages, no section table
}

// A fixed message ends only at CR or 0: a line feed without CR before it, or a 26, is part
// of the text, which then runs on into the next line up to its CR.
TEST(Messages, FixedMessagesEndOnlyAtCarriageReturnOrZero)
{
    struct Case { std::string Catalogue; int16_t K; std::string Expect; };
    const Case cases[] = {
        {"uno\ndos\r\ntres\r\n\x1A"s, 1, "uno\ndos"},
        {"uno\ndos\r\ntres\r\n\x1A"s, 2, "dos"},
        {"uno\ndos\r\ntres\r\n\x1A"s, 3, "tres"},
        {"a\n\nb\0c\r\n\x1A"s, 1, "a\n\nb"},
        {"[\x02" "2.]\r\nx\ny\r\n\x1A"s, 1, "[x\ny]"},
        {"uno\r\nfin\x1A" "mas\r\n"s, 2, "fin\x1A" "mas"},
    };
    for (const Case& c : cases) {
        Catalogue(c.Catalogue);
        EXPECT_EQ(GetMessage(c.K), c.Expect) << "message " << c.K << " of " << c.Catalogue;
    }
}

TEST(Messages, ListMarkersGiveTheListRange)
{
    std::string text;
    for (int k = 1; k <= 39; ++k) text += "m\r\n";
    text += "\xD0 lista\r\nuno\r\ndos\r\n\xD1 fin\r\n\x1A";
    Catalogue(text);
    EXPECT_EQ(CurrentIssue().Messages.ListFirst, 41);
    EXPECT_EQ(CurrentIssue().Messages.ListLast, 42);
}

TEST(Messages, TextsAreCutAt255)
{
    Catalogue(std::string(300, 'a') + "\r\n\x02" "1.\x02" "1.\r\n\x1A");
    EXPECT_EQ(GetMessage(1).size(), 255u);
    EXPECT_EQ(GetMessage(2).size(), 255u);
}

TEST(Messages, MoreLinesThanTheTableHoldsAreRefused)
{
    ResetMessages();
    const std::string lines(1100, '\n');
    EXPECT_FALSE(IndexCatalogue(CurrentIssue().Messages, reinterpret_cast<const uint8_t*>(lines.data()), int(lines.size())));
}

TEST(Messages, SectionStringsUseTheLoadedKey)
{
    Catalogue("uno\r\ndos\r\n\x1A");
    const std::string text = "P1\r\n\xDD\r\n\xC9 tabla\r\nhola\r\nadios\r\n\x0B";
    CurrentIssue().Sections.LoadedKey = 100;
    for (size_t i = 0; i < text.size(); ++i) CurrentIssue().Sections.SectionBuffer[i] = uint8_t(text[i] - 100);
    CurrentIssue().Sections.SectionLength = uint16_t(text.size());
    ASSERT_TRUE(IndexStringTable(CurrentIssue(), 2));
    EXPECT_EQ(GetMessage(4), "hola");
    EXPECT_EQ(GetMessage(5), "adios");
    EXPECT_EQ(GetMessage(6), "");
    EXPECT_EQ(GetMessage(7), "");
    ResetSections();
}

// Messages 1 .. 40 each include the next one twice: the full expansion would be 2^40 copies
// of message 41. The result is its first 255 characters, or empty when message 41 is.
TEST(Messages, IncludesThatFanOutStopAtTheLongestText)
{
    struct Case {
        std::string Last;
        std::string Expected;
    };
    std::string abab;
    while (abab.size() < 255) abab += "ab";
    for (const Case& c : {Case{"ab", abab.substr(0, 255)}, Case{"", ""}}) {
        std::string catalogue;
        for (int k = 1; k <= 40; ++k)
            catalogue += "\x02" + std::to_string(k + 1) + ".\x02" + std::to_string(k + 1) + ".\r\n";
        Catalogue(catalogue + c.Last + "\r\n\x1A");
        EXPECT_EQ(GetMessage(1), c.Expected);
        EXPECT_EQ(GetMessage(40), c.Last + c.Last);
    }
}

} // namespace

// The conditions that keep a 32-character column line from being joined to the next one on
// the printer, one case for each, and the hyphen that a comment code before the line end keeps.
#include "print_fixture.h"

#include "print/printer.h"

namespace {

using JoinRules = PrintTest;

std::string PrinterBytes(const std::string& dir, int16_t page)
{
    uint16_t error = 0;
    const int h = DosCreate("union.txt", false, &error);
    EXPECT_EQ(error, 0);
    PrintPage(h, page);
    DosClose(h, &error);
    std::ifstream in(dir + "/union.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(JoinRules, EachParagraphEndKeepsTheLinesApart)
{
    const std::string header = "< Pa\b'g. 1 >\r\n";
    // Every page ends with a comment line, and the page after begins with one.
    const struct {
        const char* Name;
        std::string Page;
        std::string Printer;   // after the header
    } cases[] = {
        {"a heading (96h) follows", "abc\r\n\x96Tit\r\n\xDD\r\n", "     abc\r\n     Tit\r\n     \r\n     \r\n"},
        {"a label (97h) follows", "abc\r\n\x97" "0,0,0,0,0,0,0,lbl\xB3XTit\r\n\xDD\r\n", "     abc\r\n     Tit\r\n     \r\n     \r\n"},
        {"a comment follows", "abc\r\n\xDD nota\r\ndef\r\n\xDD\r\n", "     abc\r\n      def\r\n     \r\n     \r\n"},
        {"a rule of three follows", "abc\r\n\xC4\xC4\xC4\r\n\xDD\r\n", "     abc\r\n     ---\r\n     \r\n     \r\n"},
        {"two rule bytes are no rule", "abc\r\n\xC4\xC4x\r\n\xDD\r\n", "     abc --x\r\n     \r\n     \r\n"},
        {"two blanks are no indent", "abc\r\n  def\r\n\xDD\r\n", "     abc   def\r\n     \r\n     \r\n"},
        {"a comment before the line end keeps the hyphen", "abc-\xDD\r\ndef\r\n\xDD\r\n",
         "     abc-def\r\n     \r\n     \r\n"},
    };
    for (const auto& c : cases) {
        UsePages({"h\r\n", "f\r\n", "c\r\n", c.Page, "\xDD\r\n"});
        EXPECT_EQ(PrinterBytes(Dir.string(), 1), header + c.Printer) << c.Name;
    }
}

}  // namespace

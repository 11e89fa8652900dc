// The printer and text-file streams of single pages, byte for byte: margins, joined
// column lines, hyphens, rules, emphasis, overstrikes, operands passed over, includes,
// the lost incomplete line, and a failing output.
#include "print_fixture.h"

#include "print/printer.h"
#include "store/issue.h"

namespace {

using Streams = PrintTest;

// The header's accented letter goes out as the text's do, as an overstrike.
const std::string Header = "< Pa\b'g. 1 >\r\n";

// Runs one of the two page writers, PrintPage or WritePageText, into a new DOS file and returns
// the bytes it left. The file is created through the DOS layer by bare name but read back by host
// path, so dir has to be the host directory of the scratch DOS root.
std::string Capture(void (*write)(int, int16_t), const std::string& dir, int16_t page)
{
    uint16_t error = 0;
    int h = DosCreate("salida.txt", false, &error);
    // EXPECT rather than ASSERT, because a fatal gtest assertion cannot stand in a function that
    // returns a value.
    EXPECT_EQ(error, 0);
    write(h, page);
    DosClose(h, &error);
    // Binary mode keeps each CR LF pair as it was written; the handle is closed before the file is
    // read.
    std::ifstream in(dir + "/salida.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One page's source bytes and what both writers make of them. Width matters to the printer stream:
// at 32 the lines "abc" and "def" come out as "abc def", at 70 they stay apart. TextFile is the
// whole output, as that stream has no header.
struct Case {
    const char* Name;
    std::string Page;
    uint16_t Width;
    std::string Printer;   // after the header
    std::string TextFile;
};

TEST_F(Streams, EachPageGivesItsExactBytes)
{
    using namespace std::string_literals;
    // Literals are split after a hex escape when the next character is itself a hex digit: "\x1b"
    // "4" is two bytes, while "\x1b4" would be read as one escape. The printer text closes with a
    // line holding just the five-blank margin, and a final comment line adds another before it.
    const Case cases[] = {
        {"plain", "abc\r\n\xDD fin\r\n", 64, "     abc\r\n     \r\n     \r\n", "abc\r\n\r\n"},
        {"incomplete last line", "abc\r\ndef", 64, "     abc\r\n     \r\n", "abc\r\n"},
        {"no line feed at all", "abc", 64, "     \r\n", ""},
        {"two column lines joined", "abc\r\ndef\r\nghi\r\n\xDD\r\n", 32,
         "     abc def\r\n     ghi\r\n     \r\n     \r\n", "abc\r\ndef\r\nghi\r\n\r\n"},
        {"wide pages never join", "abc\r\ndef\r\n\xDD\r\n", 70, "     abc\r\n     def\r\n     \r\n     \r\n",
         "abc\r\ndef\r\n\r\n"},
        {"hyphen joins the word", "divi-\r\ndido\r\n\xDD\r\n", 32, "     dividido\r\n     \r\n     \r\n",
         "divi-\r\ndido\r\n\r\n"},
        {"hyphen inside emphasis", "\x10\x64ivi-\x11\r\ndido\r\n\xDD\r\n", 32,
         "     \x1b" "4dividido\r\n     \r\n     \r\n", "\x10\x64ivi-\x11\r\ndido\r\n\r\n"},
        {"indented line not joined", "abc\r\n   def\r\n\xDD\r\n", 32, "     abc\r\n        def\r\n     \r\n     \r\n",
         "abc\r\n   def\r\n\r\n"},
        {"empty line ends the paragraph, then joins the next", "abc\r\n\r\ndef\r\n\xDD\r\n", 32, "     abc\r\n      def\r\n     \r\n     \r\n",
         "abc\r\n\r\ndef\r\n\r\n"},
        {"rule on its own line", "abc\r\n\xC4\xC4\xC4\r\ndef\r\n\xDD\r\n", 32,
         "     abc\r\n     ---\r\n     def\r\n     \r\n     \r\n", "abc\r\n\xC4\xC4\xC4\r\ndef\r\n\r\n"},
        {"overstrikes", "ni\xA4o \x82\xA0\xA1\xA2\xA3\xA5\r\n", 64,
         "     nin\b~o e\b'a\b'i\b'o\b'u\b'N\b~\r\n     \r\n", "ni\xA4o \x82\xA0\xA1\xA2\xA3\xA5\r\n"},
        {"emphasis off alone sends nothing", "a\x11" "b\x10" "c\x11" "d\r\n", 64,
         "     ab\x1b" "4c\x1b" "5d\r\n     \r\n", "ab\x10" "c\x11" "d\r\n"},
        {"include", "\x02" "27.x\r\n", 64, "     REVISTAx\r\n     \r\n", "REVISTAx\r\n"},
        {"operands passed over", "\x1d" "1.ab\x97" "0,1,0,10,0,20,2,lbl\xB3" "Xc\x04" "d\x09" "e_\r\n", 510,
         "     abc   d   e----------\r\n     \r\n", "abcd   e----------\r\n"},
        // The operands are those the reader reads: a hidden block ends at its 0Bh, and the
        // letters the reader draws (ï, ¢, Ä, π) take none.
        {"single bytes", "\xC3\xF9\xDB\xCC\xCE\xC5\x8Exy\xC9hid\x0B" "Zq\x03" "Ar\xFE\r\n", 64,
         "     T.  \x1b-1 \x8ExyZqr\xFE\r\n     \r\n", "T. \xC5   xyZqr\xFE\r\n"},
        {"letters take no operands", "a\x8b" "bc\x9b" "de\xe3" "fg\r\n", 64, "     a\x8b" "bc\x9b" "de\xe3" "fg\r\n     \r\n",
         "a\x8b" "bc\x9b" "de\xe3" "fg\r\n"},
        {"underline: the printer's own commands, never the bytes", "a\xCE" "b\xCF" "c\r\n", 64,
         "     a\x1b-1b\x1b-0c\r\n     \r\n", "abc\r\n"},
        {"dropped bytes", "a\x05\x0C\x0E\x1F\x7F\x80\x8C\x94\x98\xCA\xE1\xEE\xF3" "b\r\n", 64, "     ab\r\n     \r\n",
         "ab\r\n"},
        {"large initial: its letter is text, its six parameters are not", "\xDA" "E123456l altavoz\r\n", 64,
         "     El altavoz\r\n     \r\n", "El altavoz\r\n"},
        {"comment to the line end", "a\xDD x y\r\nb\r\n", 64, "     a\r\n     b\r\n     \r\n", "a\r\nb\r\n"},
    };
    for (const Case& c : cases) {
        // Pages start at number -2, so the fourth string is page 1, and entry 3 of PageLayout is
        // the layout that belongs to it.
        UsePages({"h\r\n", "f\r\n", "c\r\n", c.Page, "\xDD\r\n"});
        CurrentIssue().Directory.PageLayout[3].ColumnChars = c.Width;
        EXPECT_EQ(Capture(PrintPage, Dir.string(), 1), Header + c.Printer) << c.Name;
        // Writes the same file name again, so this result is right only if creating the file
        // discards the printer bytes of the call before.
        EXPECT_EQ(Capture(WritePageText, Dir.string(), 1), c.TextFile) << c.Name;
    }
}

// The five margin blanks count towards the limit: 5 + 250 = 255, so the last 50 of the 300 letters
// are dropped, not carried to another line. CR LF comes on top of the 255.
TEST_F(Streams, PrinterLineIsCutAt255Bytes)
{
    UsePages({"h\r\n", "f\r\n", "c\r\n", std::string(300, 'x') + "\r\n"});
    CurrentIssue().Directory.PageLayout[3].ColumnChars = 64;
    std::string out = Capture(PrintPage, Dir.string(), 1);
    EXPECT_EQ(out, Header + "     " + std::string(250, 'x') + "\r\n     \r\n");
}

TEST_F(Streams, HeaderOfASpecialPage)
{
    UsePages({"h\r\n", "primera\r\n", "c\r\n", "x\r\n"});
    // Page -1 is the second string, and the header shows its number with the sign.
    EXPECT_EQ(Capture(PrintPage, Dir.string(), -1), "< Pa\b'g. -1 >\r\n     primera\r\n     \r\n");
}

TEST_F(Streams, TextFileShowsTheProgressSign)
{
    UsePages({"h\r\n", "f\r\n", "c\r\n", "x\r\n"});
    // The returned bytes are ignored; the call is made for what it leaves on the screen.
    Capture(WritePageText, Dir.string(), 1);
    const ScreenMetricsType& m = ScreenMetrics;
    EXPECT_GT(CountColour(m.CentreX - 20, m.CentreY - 15, m.CentreX + 20, m.CentreY + 15, 15), 0);
    EXPECT_EQ(Pixel(m.CentreX - 25, m.CentreY), GetColor());   // the box outline
}

// The output opens without error and fails when written to. One tone is expected although the
// printer stream has several lines to send, so a writer that went on after the failure and sounded
// again would be caught.
TEST_F(Streams, AFailedWriteEndsThePageWithAShortTone)
{
    UsePages({"h\r\n", "f\r\n", "c\r\n", "abc\r\n"});
    uint16_t error = 0;
    int h = DosCreate("\\dev\\full", false, &error);
    ASSERT_EQ(error, 0);
    for (auto write : {PrintPage, WritePageText}) {
        // Recording restarts for each writer, so that the second is judged by its own tone alone;
        // both share the one open handle.
        RecordPortWrites(true);
        write(h, 1);
        EXPECT_EQ(Tones(), std::vector<int>{44});
        RecordPortWrites(false);
    }
    DosClose(h, &error);
}

}  // namespace

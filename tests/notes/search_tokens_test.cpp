// The search reads the pages as the reader reads them: a hit lies in the text a page shows,
// never in a hidden block, a comment or a code's operands, and a hidden block does not end
// the search of its section.
#include <gtest/gtest.h>

#include "../layout/page_fixture.h"
#include "notes/search.h"
#include "store/issue.h"
#include "store/sections.h"

namespace {

TEST(SearchTokens, HitsLieInTheTextThePagesShow)
{
    StartScreen(AdapterKind::Vga, VgaMed);
    const std::string first = "uno \xC9gato oculto\x0B dos\r\n\xDD gato comentado\r\n\x02" "12.\x91" "i34.\r\n";
    const std::string second = "\x97" "0,0,0,0,0,0,0,el gato\xB3X\r\ngato 12 34\r\n";
    UsePages({PageText(""), PageText(""), PageText(""), PageText(first), PageText(second)});
    const uint16_t* PageStart = CurrentIssue().Sections.PageStart;
    const uint16_t label = uint16_t(PageStart[5] + 1 + 14 + 3);   // the code, seven fields, "el "
    const uint16_t line = uint16_t(second.find("gato 12"));
    ASSERT_EQ(SectionByte(label), 'g');
    // The hidden block and the comment of the first page hold no hit; the label's text does.
    EXPECT_EQ(FindInSection("gato", 0), label);
    EXPECT_EQ(FindInSection("gato", label), uint16_t(PageStart[5] + line));
    // The number of a message include or of an element is no text of the page.
    EXPECT_EQ(FindInSection("12", 0), uint16_t(PageStart[5] + line + 5));
    EXPECT_EQ(FindInSection("34", 0), uint16_t(PageStart[5] + line + 8));
    // Text after a hidden block is found.
    EXPECT_EQ(FindInSection("dos", 0), uint16_t(PageStart[4] + first.find("dos")));
    StopScreen();
}

}  // namespace

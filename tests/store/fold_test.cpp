// The search fold of code page 437 bytes: case and accents go, Ñ and Ç stay letters of
// their own, page codes stay codes.
#include <gtest/gtest.h>

#include "store/fold.h"

namespace {

// Checks chosen bytes one by one, not all 256. What matters is the line between accented letters,
// which lose their accent, and bytes that look like letters in code page 437 but serve as page
// codes, which must come back unchanged.
TEST(FoldForSearch, CaseAndAccentsGoLettersAndCodesStay)
{
    struct Case {
        uint8_t Byte, Folded;
        const char* What;
    };
    // Pairs such as 0xA4 and 0xA5 share one result, so ñ and Ñ match each other but not N. 0xDB is
    // the one code here that changes, to a plain space.
    const Case cases[] = {
        {'a', 'A', "ASCII small"},          {'Z', 'Z', "ASCII capital"},       {'1', '1', "digit"},
        {0x82, 'E', "é"},                   {0x90, 'E', "É"},                   {0xA0, 'A', "á"},
        {0xA1, 'I', "í"},                   {0xA2, 'O', "ó"},                   {0xA3, 'U', "ú"},
        {0x81, 'U', "ü"},                   {0x9A, 'U', "Ü"},                   {0x84, 'A', "ä"},
        {0x8E, 'A', "Ä"},                   {0x86, 'A', "å"},                   {0x8F, 'A', "Å"},
        {0x94, 'O', "ö"},                   {0x99, 'O', "Ö"},                   {0xA4, 0xA5, "ñ to Ñ"},
        {0xA5, 0xA5, "Ñ"},                  {0x87, 0x80, "ç to Ç"},             {0x80, 0x80, "Ç"},
        {0xDB, ' ', "fixed-width blank"},   {0x8D, 0x8D, "box code (ì)"},       {0x91, 0x91, "element code (æ)"},
        {0x92, 0x92, "picture code (Æ)"},   {0x96, 0x96, "heading code (û)"},   {0x98, 0x98, "title code (ÿ)"},
        {0xE1, 0xE1, "ß"},                  {0x1F, 0x1F, "soft hyphen"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FoldForSearch(c.Byte), c.Folded) << c.What;
}

}  // namespace

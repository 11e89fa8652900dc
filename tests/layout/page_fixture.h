// Pages for the layout and shell tests: page texts placed in the SectionBuffer as the
// loaded section 1 (key 0), with a directory whose pages -2 .. LastPage all lie in it.
#pragma once

#include <string>
#include <vector>

#include "../toolkit/screen_testutil.h"
#include "store/sections.h"

// pages[0] is page -2, pages[1] page -1, pages[2] page 0, pages[3] page 1, ...
inline void UsePages(const std::vector<std::string>& pages)
{
    ResetSections();
    ResetDirectory();
    IssueDirectory.IssueCode = "20";
    IssueDirectory.LastPage = uint16_t(pages.size() - 3);
    IssueDirectory.SectionStart[1] = -2;
    for (int i = 2; i <= 51; ++i)
        IssueDirectory.SectionStart[i] = int16_t(IssueDirectory.LastPage + 1);
    IssueDirectory.SectionCount = 1;
    // Records 0..2 for the special pages, 3 for pages from 1 on: two columns of 32.
    for (int r = 0; r < 4; ++r)
        IssueDirectory.PageLayout[r] = {uint16_t(r == 3 ? 1 : 0), int16_t(r == 3 ? 2 : 1), 0, 0, 100, 100,
                                        uint16_t(r == 3 ? 32 : 64)};
    IssueDirectory.LayoutCount = 4;
    uint16_t at = 0;
    int q = 1;
    for (const std::string& p : pages) {
        PageStart[q++] = at;
        for (char c : p)
            SectionBuffer[at++] = uint8_t(c);
    }
    PageStart[q] = at;
    SectionBuffer[at] = 11;
    SectionLength = uint16_t(at + 1);
    IndexedPages = int16_t(pages.size());
    LoadedSection = 1;
    LoadedKey = 0;
}

// A page's bytes as the interpreter sees them: the text, the closing comment line.
inline std::string PageText(const std::string& body)
{
    return body + "\xDD\r\n";
}

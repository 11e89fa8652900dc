// Pages for the layout and shell tests: page texts placed in the SectionBuffer as the
// loaded section 1 (key 0), with a directory whose pages -2 .. LastPage all lie in it.
#pragma once

#include <string>
#include <vector>

#include "../toolkit/screen_testutil.h"
#include "store/sections.h"
#include "store/issue.h"

// pages[0] is page -2, pages[1] page -1, pages[2] page 0, pages[3] page 1, ...
inline void UsePages(const std::vector<std::string>& pages)
{
    ResetSections();
    ResetDirectory();
    CurrentIssue().Directory.IssueCode = "20";
    NameIssueFiles(CurrentIssue());
    CurrentIssue().Directory.LastPage = uint16_t(pages.size() - 3);
    CurrentIssue().Directory.SectionStart[1] = -2;
    for (int i = 2; i <= 51; ++i)
        CurrentIssue().Directory.SectionStart[i] = int16_t(CurrentIssue().Directory.LastPage + 1);
    CurrentIssue().Directory.SectionCount = 1;
    // Records 0..2 for the special pages, 3 for pages from 1 on: two columns of 32.
    for (int r = 0; r < 4; ++r)
        CurrentIssue().Directory.PageLayout[r] = {uint16_t(r == 3 ? 1 : 0), int16_t(r == 3 ? 2 : 1), 0, 0, 100, 100,
                                        uint16_t(r == 3 ? 32 : 64)};
    CurrentIssue().Directory.LayoutCount = 4;
    uint16_t at = 0;
    int q = 1;
    for (const std::string& p : pages) {
        CurrentIssue().Sections.PageStart[q++] = at;
        for (char c : p)
            CurrentIssue().Sections.SectionBuffer[at++] = uint8_t(c);
    }
    CurrentIssue().Sections.PageStart[q] = at;
    CurrentIssue().Sections.SectionBuffer[at] = 11;
    CurrentIssue().Sections.SectionLength = uint16_t(at + 1);
    CurrentIssue().Sections.IndexedPages = int16_t(pages.size());
    CurrentIssue().Sections.LoadedSection = 1;
    CurrentIssue().Sections.LoadedKey = 0;
}

// A page's bytes as the interpreter sees them: the text, the closing comment line.
inline std::string PageText(const std::string& body)
{
    return body + "\xDD\r\n";
}

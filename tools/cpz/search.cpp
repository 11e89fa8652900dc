// cpz search TEXT PATH...: every line of every page of the issues that holds the text
// (store/textsearch.h), one a line as "CODE PAGE: line".
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cpz.h"
#include "platform/keyboard.h"
#include "platform/dos.h"
#include "store/issue.h"
#include "store/textsearch.h"

namespace {

// The search text from the command line (UTF-8) in code page 437; false when a character
// has no code page 437 form, so it can be in no page. A capital that code page 437 lacks
// (Á, Í, Ó, Ú...) is taken as its small letter, which the search folds the same.
bool TextInCodePage(const std::string& utf8, std::string& out)
{
    for (size_t i = 0; i < utf8.size();) {
        const uint8_t b = uint8_t(utf8[i]);
        const int length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
        if (length == 0 || i + size_t(length) > utf8.size()) return false;
        uint32_t u = length == 1 ? b : b & (0x7Fu >> length);
        for (int k = 1; k < length; ++k) u = (u << 6) | (uint8_t(utf8[i + size_t(k)]) & 0x3Fu);
        i += size_t(length);
        if (u < 128) {
            out.push_back(char(u));
            continue;
        }
        int found = -1;
        for (const uint32_t form : {u, u >= 0xC0 && u <= 0xDE && u != 0xD7 ? u + 0x20 : u})
            for (int c = 128; c < 256 && found < 0; ++c)
                if (Cp437ToUnicode(uint8_t(c)) == form) found = c;
        if (found < 0) return false;
        out.push_back(char(found));
    }
    return true;
}

// The hits of one issue on standard output; false when the issue cannot be read.
bool SearchIssue(const std::string& dir, const std::string& folded, int& hits)
{
    if (!ShowIssueOf(dir)) return false;
    std::vector<LineHit> found;
    IssueError error;
    const bool read = FindLinesInIssue(CurrentIssue(), folded, found, error);
    for (const LineHit& hit : found) std::printf("%s %d: %s\n", CurrentIssue().Code.c_str(), hit.Page, LineAsUtf8(hit.Line).c_str());
    hits += int(found.size());
    if (read) return true;
    std::fprintf(stderr, "cpz: %s\n", error.Text().c_str());
    // A chunk the reader stops on ends cpz as it ends the reader: with its run-time error.
    if (error.Fault == IssueFault::Damaged) RunTimeError(error.Number, error.Place);
    return false;
}

}  // namespace

int SearchIssues(const std::string& text, const std::vector<std::string>& dirs)
{
    std::string wanted;
    if (text.empty()) {
        std::fputs("cpz: search: the text to look for is empty\n", stderr);
        return 2;
    }
    if (!TextInCodePage(text, wanted)) {
        std::fprintf(stderr, "cpz: search: \"%s\" holds a character that no issue can hold\n", text.c_str());
        return 1;
    }
    const std::string folded = FoldedText(wanted);
    int hits = 0;
    bool readAll = true;
    for (const std::string& dir : dirs) readAll = SearchIssue(dir, folded, hits) && readAll;
    std::fflush(stdout);
    if (!readAll) return 1;
    return hits > 0 ? 0 : 1;
}

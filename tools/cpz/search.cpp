// cpz search TEXT PATH...: every line of every page of the issues that holds the text,
// compared as the reader's own search compares (store/fold.h). A page is read token by
// token, so codes and their operands never take part in a hit or show in a line.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cpz.h"
#include "platform/keyboard.h"
#include "store/directory.h"
#include "store/fold.h"
#include "store/issue.h"
#include "store/pagetokens.h"
#include "store/sections.h"

namespace {

// The blanks a page draws as a space.
bool IsBlankCode(uint8_t code)
{
    return code == PageCode::Tab || code == PageCode::Indent || code == PageCode::FixedBlank ||
           code == PageCode::HardBlank || code == PageCode::JustifyFiller;
}

// A character of the text, as the page draws it ("" for a code).
bool DrawnAs(uint8_t code, char& c)
{
    const PageCodeRow& row = CodeRow(code);
    if (row.Kind != CodeKind::Text || row.OnPage != OperandForm::None || code == PageCode::SoftHyphen) return false;
    c = IsBlankCode(code) ? ' ' : code == PageCode::FullStop ? '.' : char(code);
    return true;
}

bool EndsLine(uint8_t code)
{
    return code == PageCode::LineFeed || code == PageCode::LineEnd || code == PageCode::ColumnBreak;
}

// The page's text lines in code page 437, without codes; empty lines left out.
std::vector<std::string> PageTextLines(const PageBytes& bytes, PageRange range)
{
    std::vector<std::string> lines(1);
    for (const PageToken& t : PageTokens(bytes, range.Start, range.End, Walker::Search)) {
        std::string& line = lines.back();
        char c = 0;
        if (EndsLine(t.Code)) {
            if (t.Code != PageCode::LineFeed && !line.empty()) lines.emplace_back();
        } else if (t.Code == PageCode::Label) {
            for (uint16_t i = t.TextStart; i < t.TextEnd; ++i)
                if (DrawnAs(bytes[i], c)) line.push_back(c);
        } else if (DrawnAs(t.Code, c)) {
            line.push_back(c);
        }
    }
    if (lines.back().empty()) lines.pop_back();
    return lines;
}

std::string Folded(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) out.push_back(char(FoldForSearch(c)));
    return out;
}

std::string Utf8Line(const std::string& line)
{
    size_t from = 0, to = line.size();
    while (from < to && line[from] == ' ') ++from;
    while (to > from && line[to - 1] == ' ') --to;
    std::string out;
    for (size_t i = from; i < to; ++i) {
        const uint8_t c = uint8_t(line[i]);
        AppendUtf8(out, c < 128 ? c : Cp437ToUnicode(c));
    }
    return out;
}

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
    const IssueDirectoryRecord& d = CurrentIssue().Directory;
    for (int16_t s = 1; s <= d.SectionCount; ++s) {
        int16_t first = 0;
        if (!FirstPageOfSection(d, s, first)) continue;
        if (!LoadForTool(s, first)) return false;
        const int to = std::min<int>(d.SectionStart[s + 1] - 1, d.LastPage);
        for (int p = first; p <= to; ++p) {
            if (SectionOfPage(d, int16_t(p)) != s) continue;
            const PageRange range = LoadPage(int16_t(p));
            for (const std::string& line : PageTextLines(SectionBytes(), range)) {
                if (Folded(line).find(folded) == std::string::npos) continue;
                std::printf("%s %d: %s\n", CurrentIssue().Code.c_str(), p, Utf8Line(line).c_str());
                ++hits;
            }
        }
    }
    return true;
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
    const std::string folded = Folded(wanted);
    int hits = 0;
    bool readAll = true;
    for (const std::string& dir : dirs) readAll = SearchIssue(dir, folded, hits) && readAll;
    std::fflush(stdout);
    if (!readAll) return 1;
    return hits > 0 ? 0 : 1;
}

/*
 * Turns the token stream of a page into plain code page 437 lines and looks for a folded text in
 * them. FindLinesInIssue takes the sections in order, loads each page and hands its byte range to
 * PageTextLines, then compares a folded copy of the line while storing the line itself. The wanted
 * text is compared as given, so the caller folds it with FoldedText first.
 */
#include "store/textsearch.h"

#include <algorithm>

#include "platform/keyboard.h"
#include "store/directory.h"
#include "store/fold.h"
#include "store/issue.h"
#include "store/pagecodes.h"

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

}  // namespace

std::string FoldedText(const std::string& cp437)
{
    std::string out;
    for (unsigned char c : cp437) out.push_back(char(FoldForSearch(c)));
    return out;
}

std::vector<std::string> PageTextLines(const PageBytes& bytes, PageRange range)
{
    std::vector<std::string> lines(1);
    for (const PageToken& t : PageTokens(bytes, range.Start, range.End, Walker::Search)) {
        std::string& line = lines.back();
        char c = 0;
        if (EndsLine(t.Code)) {
            // A line feed is dropped without starting a line, and a break on an empty line reuses
            // that line: AB, break, break, CD gives two lines.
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

bool FindLinesInIssue(Issue& issue, const std::string& folded, std::vector<LineHit>& hits, IssueError& error)
{
    const IssueDirectoryRecord& d = issue.Directory;
    for (int16_t s = 1; s <= d.SectionCount; ++s) {
        int16_t first = 0;
        if (!FirstPageOfSection(d, s, first)) continue;
        issue.Sections.LoadedSection = -1;
        LoadPage(issue, first, error);
        if (error.Failed()) return false;
        // A section ends just before the next one starts, so SectionStart is read at SectionCount
        // + 1 for the last section.
        const int to = std::min<int>(d.SectionStart[s + 1] - 1, d.LastPage);
        for (int p = first; p <= to; ++p) {
            if (SectionOfPage(d, int16_t(p)) != s) continue;
            const PageRange range = LoadPage(issue, int16_t(p), error);
            if (error.Failed()) return false;
            // An empty folded text is found at position 0, which makes each line of the page a
            // hit.
            for (const std::string& line : PageTextLines(SectionBytes(issue.Sections), range))
                if (FoldedText(line).find(folded) != std::string::npos) hits.push_back({int16_t(p), line});
        }
    }
    return true;
}

std::string LineAsUtf8(const std::string& cp437)
{
    size_t from = 0, to = cp437.size();
    while (from < to && cp437[from] == ' ') ++from;
    while (to > from && cp437[to - 1] == ' ') --to;
    std::string out;
    for (size_t i = from; i < to; ++i) {
        const uint8_t c = uint8_t(cp437[i]);
        // Bytes below 128 go through unchanged; the upper half needs the code page table.
        AppendUtf8(out, c < 128 ? c : Cp437ToUnicode(c));
    }
    return out;
}

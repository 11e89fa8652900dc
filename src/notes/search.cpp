#include "notes/search.h"

#include "base/state.h"
#include "layout/interpreter.h"
#include "platform/keyboard.h"
#include "platform/textscreen.h"
#include "store/directory.h"
#include "store/fold.h"
#include "store/messages.h"
#include "store/pagetokens.h"
#include "store/sections.h"
#include "store/issue.h"
#include "toolkit/graph.h"
#include "toolkit/input.h"
#include "toolkit/richtext.h"
#include "toolkit/screen.h"
#include "toolkit/widgets.h"

namespace {

constexpr int16_t PromptMessage = 64;

// A plain peek: the search notices a key between sections without taking it.
bool KeyIsWaiting()
{
    KeyStroke k;
    return BiosPeekKey(k);
}

bool MatchesAt(const std::string& text, uint16_t pos)
{
    const SectionState& sections = CurrentIssue().Sections;
    for (size_t k = 0; k < text.size(); ++k, ++pos) {
        if (pos >= sections.SectionLength) return false;
        if (k > 0 && SectionByte(pos) == PageCode::SoftHyphen && ++pos >= sections.SectionLength) return false;
        if (FoldForSearch(SectionByte(pos)) != FoldForSearch(uint8_t(text[k]))) return false;
    }
    return true;
}

// The prompt across the top of the page area; false when Escape ended it.
bool AskSearchText(std::string& text)
{
    const ScreenMetricsType& m = ScreenMetrics;
    const ColourSchemeType& c = ColourScheme;
    Button(GetMessage(PromptMessage), 0, m.BarHeight, 0, c.FrameLight, c.FrameDark, 11, 0, 0, 0);
    Button(" ", ElementX, m.BarHeight, m.MaxX, c.FrameLight, c.FrameDark, 11, 0, 0, 0);
    const int16_t fieldBottom = int16_t(ElementY - 2);
    text.clear();
    for (;;) {
        uint8_t ch = ReadKeyByte();
        if (ch == 0) {
            ReadKeyByte();   // an extended key is no character of the string
            continue;
        }
        if (ch == 27) return false;
        if (ch == 13) return true;
        if (ch == 8) {
            if (text.empty()) continue;
            // Taken before pop_back: the last character was drawn at 100 + 8 * size with itself
            // counted, so a single character is wiped at 108 to 115.
            const int16_t x = int16_t(100 + 8 * text.size());
            Bar(x, int16_t(m.BarHeight + 2), int16_t(x + 7), int16_t(fieldBottom - 4));
            text.pop_back();
        } else if (ch > 31 && text.size() < size_t(SearchTextMax)) {
            text.push_back(char(ch));
            DrawPlainText(int16_t(100 + 8 * text.size()), 12, std::string(1, char(ch)), 0);
        }
    }
}

void FailureTone()
{
    Sound(135);
    Delay(400);
    NoSound();
}

}  // namespace

// A hit starts on a byte of text the reader shows: a character of a page, or of a label. The
// pages are read as the reader reads them, so a hidden block, a comment or a code's operands
// hold no hit, and a hidden block no longer ends the search of its section.
uint16_t FindInSection(const std::string& text, uint16_t from)
{
    if (text.empty()) return 0;
    const uint8_t first = FoldForSearch(uint8_t(text[0]));
    auto hitAt = [&](uint32_t p) { return p > from && FoldForSearch(SectionByte(uint16_t(p))) == first && MatchesAt(text, uint16_t(p)); };
    const SectionState& sections = CurrentIssue().Sections;
    const PageBytes bytes = SectionBytes(sections);
    for (int16_t i = 1; i <= sections.IndexedPages; ++i) {
        if (sections.PageStart[i + 1] <= from + 1u) continue;
        TokenCursor walk = PageWalk(sections.PageStart[i], sections.PageStart[i + 1], Walker::Search);
        PageToken t;
        while (NextToken(bytes, walk, t)) {
            if (t.Code == PageCode::Label) {
                for (uint32_t p = t.TextStart; p < t.TextEnd; ++p)
                    if (hitAt(p)) return uint16_t(p);
            } else if (CodeRow(t.Code).Kind == CodeKind::Text && hitAt(t.Start)) {
                return t.Start;
            }
        }
    }
    return 0;
}

bool PageOfPosition(uint16_t pos, int16_t* page)
{
    for (int16_t i = 1; i <= CurrentIssue().Sections.IndexedPages; ++i)
        if (CurrentIssue().Sections.PageStart[i + 1] > pos) {
            *page = int16_t(CurrentIssue().Directory.SectionStart[CurrentIssue().Sections.LoadedSection] + i - 1);
            return true;
        }
    return false;
}

int16_t TextSearch(bool again, int16_t fromPage, SearchHit& hit)
{
    const int16_t savedColour = GetColor();
    FillSettingsType savedFill;
    GetFillSettings(&savedFill);
    SetColor(14);
    SetFillStyle(SolidFill, ColourScheme.PanelFill);
    const int16_t startSection = CurrentIssue().Sections.LoadedSection;

    std::string text = SearchText;
    bool asked = !again;
    if (asked && !AskSearchText(text)) text.clear();
    if (text.empty()) {
        SetColor(savedColour);
        SetFillStyle(savedFill.Pattern, savedFill.Color);
        return fromPage;
    }

    uint16_t start = again ? hit.Pos : 0;
    bool found = false;
    int16_t at = fromPage;
    // every section once; the bound also ends a search that started outside the sections
    for (int searched = 0; searched <= CurrentIssue().Directory.SectionCount; ++searched) {
        if (start == 0 && CurrentIssue().Sections.LoadedSection == 1) start = CurrentIssue().Sections.PageStart[2];
        const uint16_t pos = FindInSection(text, start);
        int16_t page = 0;
        // a hit beyond the section's pages (no string table to end the text) counts as none
        if (pos != 0 && PageOfPosition(pos, &page)) {
            hit.Pos = pos;
            at = page;
            found = true;
        } else {
            hit.Pos = 0;
            at = CurrentIssue().Directory.SectionStart[CurrentIssue().Sections.LoadedSection + 1];
            if (!KeyIsWaiting()) LoadPage(at);
        }
        hit.Length = uint16_t(text.size());
        hit.LoadCount = CurrentIssue().Sections.LoadCount;
        if (found || CurrentIssue().Sections.LoadedSection == startSection || KeyIsWaiting()) break;
        start = 0;
    }
    if (!found) {
        hit.Length = 0;
        at = fromPage;
        LoadPage(at);
        FailureTone();
    }
    if (asked) SearchText = text.substr(0, SearchTextMax);
    SetColor(savedColour);
    SetFillStyle(savedFill.Pattern, savedFill.Color);
    return at;
}

bool MarkHitOnPage(const std::string& text, int16_t page, SearchHit& hit)
{
    const PageRange range = LoadPage(page);
    // A hit lies after the position given: the page's first byte, the first of its section
    // too, is a code, never a hit.
    const uint16_t pos = FindInSection(text, range.Start > 0 ? uint16_t(range.Start - 1) : 0);
    if (pos == 0 || pos >= range.End) {
        hit = SearchHit();
        return false;
    }
    hit.Pos = pos;
    hit.Length = uint16_t(text.size());
    hit.LoadCount = CurrentIssue().Sections.LoadCount;
    SearchText = text.substr(0, SearchTextMax);
    return true;
}

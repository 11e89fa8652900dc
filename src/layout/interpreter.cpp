/*
 * Turns the bytes of one page into drawing calls. DrawPage sets paper, palette, font and bars,
 * then InterpretPage walks the page's tokens: each one it reads is marked for the search hit and
 * passed to PerformToken, which gathers text in Page.LineBuffer or acts at once. A line end draws
 * the buffer, while a separate line feed moves down and counts the line. The run's state lives in
 * the global Page with ColumnX, ColumnPixels and PageTop, so DrawPage has to collect its results
 * before another page is interpreted.
 */
#include "layout/interpreter.h"

#include <cmath>
#include <cstdlib>

#include "base/state.h"
#include "layout/elements.h"
#include "layout/placement.h"
#include "layout/zoom.h"
#include "platform/dos.h"
#include "store/directory.h"
#include "store/messages.h"
#include "store/pagetokens.h"
#include "store/sections.h"
#include "store/issue.h"
#include "toolkit/graph.h"
#include "toolkit/drawntext.h"
#include "toolkit/input.h"
#include "toolkit/richtext.h"
#include "toolkit/screen.h"
#include "toolkit/widgets.h"

bool (*PageAbandonHook)(int16_t page) = nullptr;

static void Append(uint8_t c)
{
    // Bytes past LineBufferMax are dropped silently, and that includes the inline codes that
    // switch marking on and off.
    if (Page.LineBuffer.size() < LineBufferMax)
        Page.LineBuffer.push_back(char(c));
}

static void AppendText(const std::string& text)
{
    // Goes round MarkSearchHit and leaves AtLineStart alone: inserted text uses up none of the
    // hit's length, and a space after it at a line's start still becomes a fixed blank.
    for (char c : text)
        Append(uint8_t(c));
}

void StandardPalette()
{
    // Palette registers are asked for first, so a screen that has both kinds is set through them
    // alone.
    if (HasPaletteRegisters()) {
        static const int16_t pairs[8][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 20}, {7, 7}};
        for (const auto& p : pairs)
            SetPalette(p[0], p[1]);
        // Colours 8 to 15 go to 56 to 63.
        for (int16_t i = 0; i < 8; i++)
            SetPalette(8 + i, 56 + i);
    } else if (HasDacPalette()) {
        static const int16_t regs[16][4] = {
            {0, 0, 0, 0}, {1, 0, 0, 45}, {2, 0, 42, 0}, {3, 0, 41, 41}, {4, 50, 0, 0}, {5, 42, 0, 42},
            {20, 45, 21, 0}, {7, 45, 45, 45}, {8, 21, 21, 21}, {57, 21, 21, 63}, {58, 21, 63, 21},
            {59, 22, 63, 63}, {60, 63, 11, 21}, {61, 63, 21, 63}, {62, 63, 63, 21}, {63, 63, 63, 63},
        };
        for (const auto& r : regs)
            SetRGBPalette(r[0], r[1], r[2], r[3]);
    }
}

// Call it before the byte at p goes into the line, because the codes it adds must stand in front
// of that byte. HitCountdown is -1 when idle, above 0 while bytes remain to be marked, and 0 when
// the next call must first end the underline. A hit of length 3 is set to 3 and counted down to 2
// in the same call, reaches 0 with its third byte, and the fourth call adds UnderlineOff.
void MarkSearchHit(uint16_t p)
{
    if (Page.HitCountdown == 0) {
        Append(PageCode::UnderlineOff);
        Page.HitCountdown = -1;
    }
    if (p == Page.Hit.Pos && SearchHitShown(Page.Hit, CurrentIssue().Sections)) {
        Append(PageCode::MarkOn);
        Append(PageCode::UnderlineOn);
        Page.HitCountdown = int16_t(Page.Hit.Length);
    }
    if (Page.HitCountdown > 0) {
        // AppendByte sets the flag when it stores a soft hyphen. Leaving the following byte
        // uncounted makes up for the hyphen, so a word with a hyphen inside is still marked to its
        // last letter.
        if (SoftHyphenSeen)
            SoftHyphenSeen = false;
        else
            Page.HitCountdown--;
    }
}

bool ConditionHolds(int16_t c)
{
    const ScreenMetricsType& s = ScreenMetrics;
    // At a MaxX of exactly 640 neither 4 nor 5 holds. An unknown number counts as not holding, so
    // PerformToken skips nothing for it.
    switch (c) {
    case 0: return IsTwoColour();
    case 1: return !IsTwoColour();
    case 2: return IsShortScreen();
    case 3: return !IsShortScreen();
    case 4: return s.MaxX < 640;
    case 5: return s.MaxX > 640;
    case 6: return ZoomView;
    case 7: return HasDacPalette();
    case 8: return !HasDacPalette();
    default: return false;
    }
}

// Callers set Page.Column first. ColumnX is worked out afresh from it, so a shift made by a
// ColumnGeometry code ends here.
static void NextColumnTop()
{
    ColumnX = ColumnLeft(ColumnPixels, Page.Columns, Page.Column);
    MoveTo(ColumnX, PageTop);
    Page.Line = 1;
}

static void EndOfLine()
{
    if (Page.Line > Page.LinesPerColumn && Page.Column < Page.Columns) {
        Page.Column++;
        NextColumnTop();
    } else {
        MoveTo(ColumnX, GetY());
    }
    SetCaptureColumn(Page.Column);
    // A page in one wide column is re-flowed for the enlarged view, two halves a line.
    if (ZoomView && Page.ColumnsArgument == 1 && !Page.Special) {
        SplitLine();
        DrawSplitLine();
        SetCaptureColumn(0);
        return;
    }
    int16_t justify = Page.JustifyParam;
    if (LastLineOfParagraph())
        justify = 0;
    if (ZoomView && !Page.Special && Page.ColumnChars == 32)
        DrawEnlargedLine(justify);
    else
        DrawRichText(GetX(), GetY(), Page.LineBuffer, CurrentFont, justify, 0);
    SetCaptureColumn(0);
    Page.LineBuffer.clear();
    // Must follow the drawing: a box closed inside this line waits until the line itself is on the
    // screen.
    InvertPendingBox();
}

// A byte of a token that goes into the line as it stands, marked as the search hit asks.
static void AppendByte(uint8_t c)
{
    Append(c);
    Page.AtLineStart = false;
    SoftHyphenSeen = c == PageCode::SoftHyphen;
}

// A token of text (a character, or an inline code of the renderer with its parameters): its
// bytes go into the line; the first has been marked by the main loop.
static void AppendToken(const PageBytes& bytes, const PageToken& t)
{
    AppendByte(bytes[t.Start]);
    for (uint32_t p = t.Start + 1u; p < t.End; ++p) {
        MarkSearchHit(uint16_t(p));
        AppendByte(bytes[p]);
    }
}

static int16_t Field(const PageBytes& bytes, const PageToken& t, int i)
{
    // The value is worked out at the time of the call. A field such as "mxi" depends on the
    // present ColumnX, so read fields before changing the state they refer to.
    return FieldValue(FieldText(bytes, t, i));
}

// A heading code at a line's start: the rest of the line, read token by token up to its
// line end, is centred; messages are included, a comment ends the text, every other token
// goes in as it stands.
static void Heading(const PageBytes& bytes, TokenCursor& walk, uint8_t code)
{
    // The code heads a line only while nothing has been gathered; after other text it goes into
    // the line as an ordinary byte.
    if (!Page.LineBuffer.empty()) {
        Append(code);
        Page.AtLineStart = false;
        return;
    }
    int16_t x0 = code == PageCode::ColumnHeading
                     ? int16_t(ColumnLeft(ColumnPixels, Page.Columns, Page.Column) + ColumnPixels / 2)
                     : ScreenMetrics.CentreX;
    PageToken t;
    // The line end is tested before a token is taken, so it stays in the walk and the main loop
    // performs it next, on an emptied buffer.
    while (bytes[walk.Pos] != PageCode::LineEnd && NextToken(bytes, walk, t)) {
        Page.Pos = t.Start;
        if (t.Code == PageCode::Message) {
            // A message counts as one byte of the hit, whatever the length of its text.
            MarkSearchHit(t.Start);
            AppendText(GetMessage(Field(bytes, t, 0)));
            continue;
        }
        for (uint32_t p = t.Start; p < t.End; ++p) {
            MarkSearchHit(uint16_t(p));
            if (t.Code != PageCode::Comment)
                Append(bytes[p]);
        }
    }
    // A hit reaching the end of the heading has no following byte to bring its UnderlineOff, so
    // the last mark is closed here before drawing.
    size_t open = Page.LineBuffer.rfind(char(PageCode::MarkOn));
    if (open != std::string::npos && Page.LineBuffer.find(char(PageCode::UnderlineOff), open) == std::string::npos)
        Append(PageCode::UnderlineOff);
    SetCaptureColumn(Page.Column);
    if (ZoomView && PageZoomable)
        DrawEnlargedHeading(code);
    else
        DrawCentredText(Page.LineBuffer, 0, GetY(), x0);
    SetCaptureColumn(0);
    Page.LineBuffer.clear();
}

static void ColumnGeometry(const PageBytes& bytes, const PageToken& t)
{
    int16_t sub = Field(bytes, t, 0);
    int16_t v = Field(bytes, t, 1);
    switch (sub) {
    case 0:
    case 1:
        // 500 is a flag added to the width: 532 means 32 characters, with JustifyParam kept at
        // 532. Sub-codes 3 and 4 take the flag off and put it on without touching the width.
        Page.JustifyParam = v;
        Page.ColumnChars = v < 500 ? v : int16_t(v - 500);
        if (sub == 1)
            ColumnX = ColumnLeft(int16_t(Page.ColumnChars * Page.CharUnit), Page.Columns, 1);
        break;
    case 2: ColumnX = ColumnLeft(int16_t(v * Page.CharUnit), 1, 1); break;
    case 3:
        if (Page.JustifyParam > 500)
            Page.JustifyParam -= 500;
        break;
    case 4:
        if (Page.JustifyParam < 500)
            Page.JustifyParam += 500;
        break;
    case 5: ColumnX = int16_t(ScreenMetrics.CentreX + v); break;
    }
    // Recomputed after every sub-code, since ColumnChars may have changed.
    ColumnPixels = int16_t(Page.ColumnChars * Page.CharUnit);
}

static void PerformToken(const PageBytes& bytes, TokenCursor& walk, const PageToken& t)
{
    switch (t.Code) {
    case PageCode::Message: AppendText(GetMessage(Field(bytes, t, 0))); break;
    case PageCode::Indent:
        for (int i = 0; i < 3; ++i)
            Append(PageCode::FixedBlank);
        break;
    case PageCode::LineFeed:
        MoveTo(GetX(), int16_t(GetY() + Page.LineHeight));
        Page.Line++;
        Page.AtLineStart = true;
        break;
    case PageCode::ColumnBreak:
        // In the last column the break goes back to the top of that same column.
        if (Page.Column < Page.Columns)
            Page.Column++;
        NextColumnTop();
        break;
    case PageCode::LineEnd: EndOfLine(); break;
    case PageCode::Condition:
        // The sense is inverted: the walk skips when the condition holds and reads on when it
        // fails.
        if (ConditionHolds(Field(bytes, t, 0)))
            SkipField(bytes, walk);
        break;
    // This does not clear AtLineStart, so a whole run of leading spaces becomes fixed blanks; the
    // first byte through AppendByte ends the run.
    case PageCode::Space: Append(Page.AtLineStart ? PageCode::FixedBlank : PageCode::Space); break;
    case PageCode::Box: BoxCode(t); break;
    case PageCode::Element: ElementCode(bytes, t); break;
    case PageCode::Picture:
        CaptionedPictureCode(bytes, t);
        if (ZoomView && PageZoomable)
            DrawSidePanel();
        break;
    case PageCode::PictureAt: PositionedPictureCode(bytes, t); break;
    case PageCode::ColumnHeading:
    case PageCode::ScreenHeading: Heading(bytes, walk, t.Code); break;
    case PageCode::Label: LabelCode(bytes, t); break;
    case PageCode::VgaColour:
        if (HasDacPalette()) {
            int16_t r = Field(bytes, t, 0), red = Field(bytes, t, 1), green = Field(bytes, t, 2),
                    blue = Field(bytes, t, 3);
            SetRGBPalette(r, red, green, blue);
        }
        break;
    case PageCode::EgaPalette:
        if (HasPaletteRegisters()) {
            int16_t i = Field(bytes, t, 0), v = Field(bytes, t, 1);
            SetPalette(i, v);
        }
        break;
    case PageCode::LineCount:
        // As the page's first byte it was read by the set-up; elsewhere it is text.
        if (!t.HasLetter)
            AppendToken(bytes, t);
        break;
    case PageCode::ColumnGeometry: ColumnGeometry(bytes, t); break;
    case PageCode::HiddenBlock:
    case PageCode::Comment: break;
    case PageCode::Rectangle: RectangleCode(bytes, t); break;
    case PageCode::DesignScale: ScreenMetrics.YScale = 1.0; break;
    // A MaxY of 349 gives 1.0, and 479 gives about 1.37.
    case PageCode::ScreenScale: ScreenMetrics.YScale = ScreenMetrics.MaxY / 349.0; break;
    case PageCode::Board: BoardCode(bytes, t); break;
    default: AppendToken(bytes, t); break;
    }
}

// Puts back the font the page began with and leaves the flag that DrawPage hands on as
// Interrupted. A box still waiting for inversion is dropped with the cursor when the next page
// starts.
static void AbandonPage()
{
    SelectFont(BodyFont, 0, 0);
    PageInterrupted = true;
}

void InterpretPage(int16_t page, uint16_t columnWidth, int16_t columns, const SearchHit& hit)
{
    const ScreenMetricsType& s = ScreenMetrics;
    PageRange range = LoadPage(page);
    Page = PageCursor();
    Page.Number = page;
    Page.Hit = hit;
    // The contents page's items are a link list even before its list is drawn.
    Page.Selection.Kind = page == 0 ? 2 : 0;
    Page.Pos = range.Start;
    Page.End = range.End;
    Page.ColumnsArgument = columns;
    ResetEnlargedView();
    BodyFont = CurrentFont;
    StartLinkRows();
    Page.Column = 1;
    // The average width of four letters: a total of 32 pixels gives a unit of 8.
    Page.CharUnit = int16_t(RichTextWidth("imao") / 4);
    Page.LineHeight = s.LineHeight;
    Page.AtLineStart = true;
    Page.ColumnChars = int16_t(columnWidth < 500 ? columnWidth : columnWidth - 500);
    Page.JustifyParam = int16_t(columnWidth);
    uint8_t first = PageByte(range.Start);
    if (first == PageCode::Board) {
        Page.Special = true;
        columns = 2;
        ZoomColumn = 1;
        ZoomFirstLine = 1;
        Page.ColumnChars = 36;
    }
    // ColumnsArgument keeps the 0, while the drawing uses one column marked Special, which keeps
    // it out of the enlarged re-flow.
    if (columns == 0) {
        columns = 1;
        Page.Special = true;
    }
    Page.Columns = columns;
    ColumnPixels = int16_t(Page.ColumnChars * Page.CharUnit);
    PageZoomable = Page.ColumnChars == 32 && !Page.Special;
    ColumnX = ColumnLeft(ColumnPixels, columns, 1);
    Page.Line = 1;
    if (first == PageCode::LineCount) {
        Page.LinesPerColumn = int16_t(uint8_t(PageByte(range.Start + 1) - LineCountBias));
        if (!IsShortScreen()) {
            // The two extra lines leave one free above and one below the text. With MaxY 479, bars
            // of 16 and 20 lines, the height is 447 / 22 = 20 and PageTop is 36.
            Page.LineHeight = int16_t((s.MaxY - 2 * s.BarHeight) / (Page.LinesPerColumn + 2));
            PageTop = int16_t(s.BarHeight + Page.LineHeight);
        } else {
            // A header of 0 lines would divide by zero; it counts as one line.
            Page.LineHeight = int16_t((s.MaxY - s.BarHeight) / (Page.LinesPerColumn > 0 ? Page.LinesPerColumn : 1));
            PageTop = s.BarHeight;
        }
    } else {
        Page.LinesPerColumn = 20;
        InitTextMetrics();
    }
    MoveTo(ColumnX, PageTop);
    Page.HitCountdown = -1;
    if (Page.End == 0)
        Page.End = 1;

    const PageBytes bytes = SectionBytes();
    TokenCursor walk = PageWalk(range.Start, Page.End, Walker::Interpreter);
    PageToken t;
    while (NextToken(bytes, walk, t)) {
        if (PageAbandonHook != nullptr && PageAbandonHook(page)) {
            AbandonPage();
            return;
        }
        Page.Pos = t.Start;
        MarkSearchHit(t.Start);
        PerformToken(bytes, walk, t);
    }
    Page.Pos = walk.Pos;
    // Catches a box whose last line never reached a line end.
    InvertPendingBox();
}

// The text columns of the page, as its last lines stood in them.
static void RecordColumns(DrawnPage& drawn)
{
    // Taken from ColumnLeft and not from ColumnX, so shifts by sub-codes 2 and 5 do not show in
    // the record.
    for (int16_t k = 1; k <= Page.Columns; ++k)
        drawn.Columns.push_back({k, ColumnLeft(ColumnPixels, Page.Columns, k), PageTop, ColumnPixels,
                                 int16_t(Page.LinesPerColumn * Page.LineHeight)});
}

DrawnPage DrawPage(int16_t page, const PageLayoutRecord& layout, const SearchHit& hit)
{
    const ScreenMetricsType& s = ScreenMetrics;
    HideCursor();
    PreparePage(page, layout.Background == 100 ? ColourScheme.Paper : layout.Background);
    // Comes before the interpreter, so that the page's own palette codes work on top of the
    // standard colours.
    StandardPalette();
    int16_t savedFont = CurrentFont;
    // The cast turns a negative font into a large number, so it fails the test like 100 and above,
    // and the current font stays.
    if (uint16_t(layout.Font) < 100) {
        uint8_t low = uint8_t(layout.Font & 0xFF);
        // On short screens fonts 7 to 12 are replaced by font 0.
        if (!IsShortScreen() || low < 7 || low > 12)
            SelectFont(layout.Font, 0, 0);
        else
            SelectFont(0, 0, 0);
    }
    ColourScheme.TintIndex = layout.Tint;
    HeaderBar(page, GetMessage(layout.TitleMessage));
    if (page == HistoryPage && HistoryDepth > 1)
        Button(std::string(1, char(216)), s.MaxX, int16_t(s.MaxY - s.BarHeight - 1), 0, 11, 6, 11, 0, 2, 2);
    // The words are the page's own: the bars and their buttons are left out.
    DrawnPage drawn;
    drawn.Page = page;
    TextCapture text;
    StartTextCapture(text);
    if (page == 1)
        CoverTitle(int16_t(s.CentreX - 170), int16_t(s.BarHeight + std::lround(10 * s.YScale)));
    // The highlight fill that pages and elements set lasts for their own page only: every
    // page starts from the unset value, so a page looks the same whatever was read before.
    ColourScheme.HighlightFill = page == -1 ? 0 : UnsetHighlightFill;
    InterpretPage(page, layout.ColumnChars, layout.Columns, hit);
    StopTextCapture();
    SelectFont(savedFont, 0, 0);
    ShowCursor();
    drawn.Words = std::move(text.Words);
    drawn.Links = std::move(text.Links);
    drawn.Interrupted = PageInterrupted;
    drawn.Zoomable = PageZoomable;
    // Page.Selection is moved from here on; read the selection through drawn.
    drawn.Selection = std::move(Page.Selection);
    // A link drawn after the items were made takes the last item's row: the items are the
    // rows as the page ends.
    drawn.Selection.Items = LinkRowsUpTo(drawn.Selection.Kind != 0 ? drawn.Selection.Total() : 0);
    RecordColumns(drawn);
    return drawn;
}

void ResetLayout()
{
    ResetPageState();
    Page = PageCursor();
}

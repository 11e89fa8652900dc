// cpz html ISSUEDIR OUTDIR: the issue as a small static site. index.html holds the title,
// the contents and the information list; p-2.html .. pN.html (and p1000.html when a link
// leads there) hold one page each: its title, headings, paragraphs (the page's own breaks,
// not its line breaks), emphasis, boxes, links, pictures as PNG with their captions as
// alt text, and the page as the reader draws it on VGA where it holds a drawn figure.
// The page is read as the reader's interpreter reads it on a VGA screen: the conditions
// of the page are decided for that screen, hidden blocks and comments are left out.
// The pages are made for a target (htmlpages.h) that names the links and keeps the
// pictures: the site here, the single file (singlefile.cpp) and the EPUB (epub.cpp).
#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cpz.h"
#include "htmlpages.h"
#include "layout/interpreter.h"
#include "layout/elements.h"
#include "platform/keyboard.h"
#include "platform/options.h"
#include "platform/video.h"
#include "store/directory.h"
#include "store/messages.h"
#include "store/pagetokens.h"
#include "store/sections.h"
#include "store/issue.h"
#include "toolkit/graph.h"
#include "toolkit/screen.h"

namespace {

// Lies outside the issue's page numbers: PageExists accepts it whatever LastPage is, and its file
// holds links back to the referring pages instead of a walked page.
constexpr int16_t ReturnPage = 1000;
constexpr int16_t PageLabelMessage = 25, IssueNameMessage = 1, TitleMessage = 27, SubtitleMessage = 2,
                  ContentsMessage = 31;

std::string OutDir;
HtmlTarget Target;                 // how the pages name their links and keep their pictures
std::vector<int16_t> Pages;        // in reading order
std::set<int16_t> HeldPages;       // the pages the archive holds
bool WriteFailed = false;          // a file of the export could not be made (and was reported)
std::set<int16_t> LinkedPages;     // targets of links and lists, for page 1000

// The sign is part of the name: page -2 is p-2.html, page 7 is p7.html.
std::string PageFile(int16_t p)
{
    return "p" + std::to_string(p) + ".html";
}

bool PageExists(int16_t p)
{
    return HeldPages.count(p) > 0 || p == ReturnPage;
}

// Quotes are escaped too, because the same text goes into alt attributes as well as between tags.
void AppendEscaped(std::string& out, uint32_t u)
{
    switch (u) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    default: AppendUtf8(out, u);
    }
}

// Code page 437 text as escaped UTF-8, control bytes dropped.
std::string Escaped(std::string_view text)
{
    // The result is finished HTML and must not be escaped again: a second pass would turn &amp;
    // into &amp;amp;.
    std::string out;
    for (unsigned char c : text)
        if (c >= 32) AppendEscaped(out, c < 128 ? c : Cp437ToUnicode(c));
    return out;
}

// Cuts blanks at both ends and nothing else; a string of blanks alone comes back empty, which
// CloseParagraph uses to drop a paragraph.
std::string Trimmed(std::string s)
{
    while (!s.empty() && s.back() == ' ') s.pop_back();
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
}

// PNG files -------------------------------------------------------------------------------

// Every file of the site goes through the tools' output writer: nothing is written through
// what stands at a name, and a failed write leaves no part of a file. The first failure is
// reported, naming the file, and ends the export.
bool WriteSiteFile(const std::string& name, const void* data, size_t size)
{
    std::string error;
    if (WriteOutputFile(OutDir + "/" + name, data, size, error)) return true;
    std::fprintf(stderr, "cpz: %s/%s: %s\n", OutDir.c_str(), name.c_str(), error.c_str());
    WriteFailed = true;
    return false;
}

bool WriteText(const std::string& name, const std::string& text)
{
    return WriteSiteFile(name, text.data(), text.size());
}

void AppendPngBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void FlushPngBytes(png_structp) {}

// The picture as a PNG file kept by the target: the address that shows it, "" on a failure.
std::string WriteRgbPng(const std::string& name, int w, int h, const std::vector<uint32_t>& pixels)
{
    std::vector<uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fprintf(stderr, "cpz: %s: the picture cannot be encoded\n", name.c_str());
        WriteFailed = true;
        return "";
    }
    png_set_write_fn(png, &bytes, AppendPngBytes, FlushPngBytes);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    std::vector<uint8_t> row(size_t(w) * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t p = pixels[size_t(y) * size_t(w) + size_t(x)];
            row[size_t(x) * 3] = uint8_t(p >> 16);
            row[size_t(x) * 3 + 1] = uint8_t(p >> 8);
            row[size_t(x) * 3 + 2] = uint8_t(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    const std::string address = Target.KeepFile(name, "image/png", bytes);
    if (address.empty()) WriteFailed = true;
    return address;
}

// Screen pixels are designed for a 640 x 350 screen shown 4:3, so each row is stretched by
// 480 / 350 (nearest row) to give the picture the proportions it has on the screen.
int ShownHeight(int h)
{
    // Adding 175, half of 350, rounds to the nearest row: 350 rows become 480, 100 rows become
    // 137.
    return (h * 480 + 175) / 350;
}

std::string WriteShownPng(const std::string& path, int w, int h, const std::vector<uint32_t>& pixels)
{
    const int shown = ShownHeight(h);
    std::vector<uint32_t> out(size_t(w) * size_t(shown));
    for (int y = 0; y < shown; ++y) {
        const int from = std::min(h - 1, (2 * y + 1) * h / (2 * shown));
        std::copy_n(&pixels[size_t(from) * size_t(w)], w, &out[size_t(y) * size_t(w)]);
    }
    return WriteRgbPng(path, w, shown, out);
}

// Pictures of the archive ---------------------------------------------------------------

struct PictureFile {
    std::string Name;      // empty when the picture could not be read
    std::string Alt;       // "" for a picture that only decorates
    std::string Caption;   // the stored caption, escaped
    // Height is the stretched height of the PNG, not the picture's own number of rows.
    int Width = 0, Height = 0;
};
std::map<std::pair<int, bool>, PictureFile> PictureFiles;
std::string IssueDirPath;
// The source tree's alternative texts (its manifest's alt fields), by picture number.
std::map<int, std::string> SourceAlts;
std::map<int, IssueSource::ChartValues> SourceValues;   // the numbers a chart shows
bool SourceRead = false;
std::set<int> AltWarned;   // the pictures already warned of

std::string EscapedUtf8(const std::string& text)
{
    std::string out;
    for (char c : text)
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    return out;
}

bool ReadStoredBytes(int number, Bytes& out)
{
    const IssueDirectoryRecord& d = CurrentIssue().Directory;
    if (number < 1 || number >= d.PictureSlots) return false;
    uint32_t at = ArchivePictureBase(d) + d.PictureTable[1];
    for (int k = 1; k < number; ++k) at += d.PictureTable[k + 1];
    std::ifstream in(IssueDirPath + "/" + d.IssueCode + ".cpz", std::ios::binary);
    in.seekg(at);
    out.assign(d.PictureTable[number + 1], 0);
    in.read(reinterpret_cast<char*>(out.data()), std::streamsize(out.size()));
    return bool(in);
}

// Colour numbers through the VGA palette the page draws with (grey: the grey palette of
// the grey pictures); a one-bit picture in ink on paper.
const PictureFile& Picture(int number, bool grey)
{
    auto [it, fresh] = PictureFiles.try_emplace({number, grey});
    PictureFile& file = it->second;
    if (!fresh) return file;
    Bytes packed;
    StoredPicture pic;
    if (!ReadStoredBytes(number, packed) || !DecodeStoredPicture(packed, pic)) return file;
    StandardPalette();
    if (grey) GreyPalette();
    uint32_t colours[16];
    for (int i = 0; i < 16; ++i) colours[i] = Video.Colours[i];
    if (pic.OneBit) {
        colours[0] = Video.Colours[15];
        colours[1] = Video.Colours[0];
    }
    std::vector<uint32_t> rgb(pic.Pixels.size());
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = colours[pic.Pixels[i] & 15];
    const std::string name = "pic" + std::to_string(number) + (grey ? "g" : "") + ".png";
    file.Name = WriteShownPng(name, int(pic.Width), int(pic.Height), rgb);
    if (file.Name.empty()) return file;
    file.Width = int(pic.Width);
    file.Height = ShownHeight(int(pic.Height));
    const std::string caption(pic.Caption.begin(), pic.Caption.end());
    file.Caption = Trimmed(Escaped(caption));
    // the source's text, else the caption; with neither the picture says nothing, and the
    // author is told which one lacks its text
    if (const auto alt = SourceAlts.find(number); alt != SourceAlts.end()) {
        file.Alt = EscapedUtf8(alt->second);
    } else if (!file.Caption.empty()) {
        file.Alt = file.Caption;
    } else if (AltWarned.insert(number).second) {
        std::fprintf(stderr, "cpz: warning: picture %d (%s) has no alternative text: %s, and it has no caption\n", number,
                     name.c_str(), SourceRead ? "no alt field in the manifest" : "no source tree given (--source)");
    }
    return file;
}

// A figure: the image, what more it holds (a chart's values), its caption.
std::string FigureHtml(const std::string& img, const std::string& alt, int w, int h, const std::string& caption,
                       const std::string& more = "")
{
    std::string out = "<figure><img src=\"" + img + "\" alt=\"" + alt + "\" width=\"" + std::to_string(w) +
                      "\" height=\"" + std::to_string(h) + "\">" + more;
    if (!caption.empty()) out += "<figcaption>" + caption + "</figcaption>";
    return out + "</figure>\n";
}

// A chart's numbers as a table, under a summary that opens it.
std::string ChartTable(int number)
{
    const auto values = SourceValues.find(number);
    if (values == SourceValues.end()) return "";
    const IssueSource::ChartValues& v = values->second;
    std::string out = "\n<details><summary>Los valores del gr\u00e1fico</summary>\n<table>\n<thead><tr><th scope=\"col\">" +
                      EscapedUtf8(v.LabelHeading) + "</th><th scope=\"col\">" + EscapedUtf8(v.ValueHeading) +
                      "</th></tr></thead>\n<tbody>\n";
    for (const auto& [label, value] : v.Rows)
        out += "<tr><th scope=\"row\">" + EscapedUtf8(label) + "</th><td>" + EscapedUtf8(value) + "</td></tr>\n";
    return out + "</tbody>\n</table>\n</details>\n";
}

// A picture that only decorates is an image with an empty text, outside any figure.
std::string PictureHtml(int number, bool grey, const std::string& caption)
{
    const PictureFile& f = Picture(number, grey);
    if (f.Name.empty()) return "";
    if (f.Alt.empty())
        return "<img class=\"decoration\" src=\"" + f.Name + "\" alt=\"\" width=\"" + std::to_string(f.Width) +
               "\" height=\"" + std::to_string(f.Height) + "\">\n";
    return FigureHtml(f.Name, f.Alt, f.Width, f.Height, caption.empty() ? f.Caption : caption, ChartTable(number));
}

// Inline text ---------------------------------------------------------------------------

// The glyphs a font code draws from the byte after it: the box-drawing and shading range.
bool BoxDrawing(uint8_t c)
{
    return c >= 0xB2 && c <= 0xEF;
}

// One line of the page (or a message, a label, a heading) with the renderer's inline codes
// as HTML: emphasis, underline, marked text, links, symbols and box-drawing
// characters as their Unicode characters. Tags never run past the line, as the renderer's
// emphasis does not. Leading blanks go; runs of blanks become one.
std::string InlineHtml(std::string_view s, bool* onlyLink = nullptr, bool* startsWithLink = nullptr)
{
    struct OpenTag {
        std::string Kind, Tag, Start;   // Kind: em, u, mark, link, boxed
    };
    std::string out;
    std::vector<OpenTag> open;
    bool space = false, any = false;
    int links = 0;
    bool textOutsideLink = false;
    auto isOpen = [&](std::string_view kind) {
        for (const OpenTag& t : open)
            if (t.Kind == kind) return true;
        return false;
    };
    // Closes the tags of these kinds, and those opened after them, which are opened again.
    auto close = [&](std::initializer_list<std::string_view> kinds) {
        auto listed = [&](const OpenTag& t) {
            for (std::string_view k : kinds)
                if (t.Kind == k) return true;
            return false;
        };
        size_t first = open.size();
        for (size_t i = 0; i < open.size() && first == open.size(); ++i)
            if (listed(open[i])) first = i;
        for (size_t j = open.size(); j-- > first;) out += "</" + open[j].Tag + ">";
        std::vector<OpenTag> kept(open.begin(), open.begin() + std::ptrdiff_t(first));
        for (size_t j = first; j < open.size(); ++j)
            if (!listed(open[j])) {
                out += open[j].Start;
                kept.push_back(open[j]);
            }
        open = kept;
    };
    auto linkOpen = [&]() { return isOpen("link"); };
    auto put = [&](uint32_t u) {
        if (space && any) out += ' ';
        space = false;
        any = true;
        if (!linkOpen()) textOutsideLink = true;
        AppendEscaped(out, u);
    };
    auto blank = [&]() { space = true; };
    auto openTag = [&](const std::string& kind, const std::string& tag, const std::string& attributes = "") {
        if (space && any) out += ' ';
        space = false;
        open.push_back({kind, tag, "<" + tag + attributes + ">"});
        out += open.back().Start;
    };
    LineCursor cursor{s, 0, Walker::Export};
    LineToken t;
    while (NextLineToken(cursor, t)) {
        const uint8_t c = t.Code;
        const uint8_t operand = t.Start + 1u < s.size() ? uint8_t(s[t.Start + 1u]) : 0;
        switch (c) {
        case PageCode::JustifyFiller: case PageCode::Tab: case PageCode::Space: case PageCode::FixedBlank:
        case PageCode::HardBlank:
            blank();
            break;
        case PageCode::Link: {
            close({"link"});
            size_t d = t.Start + 1u;
            const bool negative = operand == '-';
            if (negative) ++d;
            int target = 0;
            const bool has = d < s.size() && s[d] >= '1' && s[d] <= '9';
            for (size_t j = d, n = 0; has && j < s.size() && n < 8 && s[j] >= '0' && s[j] <= '9'; ++j, ++n)
                target = target * 10 + (s[j] - '0');
            if (negative) {
                target = -target;
                cursor.At = uint16_t(d + 1);   // the "-" and the first digit are not shown
            }
            if (has && PageExists(int16_t(target))) {
                openTag("link", "a", " href=\"" + Target.PageAddress(int16_t(target)) + "\"");
                LinkedPages.insert(int16_t(target));
            } else {
                openTag("link", "span", " class=\"choice\"");
            }
            ++links;
            break;
        }
        case PageCode::Emphasis: openTag("em", "em"); break;
        case PageCode::EndEmphasis: close({"em", "link"}); break;
        case PageCode::FontSwitch: case PageCode::LineFont:
            // a font code before a box-drawing byte draws that glyph
            if (t.End > t.Start + 1u && BoxDrawing(operand)) put(Cp437ToUnicode(operand));
            break;
        case PageCode::Tree: put(0x25B2); blank(); break;
        case PageCode::DoubleTriangle: put(0x25C6); blank(); break;
        case PageCode::Telephone: put(0x260E); blank(); break;
        case PageCode::MarkOn: openTag("mark", "mark"); break;
        case PageCode::UnderlineOn: openTag("u", "u"); break;
        case PageCode::UnderlineOff: close({"u", "mark"}); break;
        case PageCode::LargeInitial:   // the letter; its six parameter bytes are not text
            if (t.End > t.Start + 1u) put(operand < 128 ? operand : Cp437ToUnicode(operand));
            break;
        case PageCode::FilledRun: case PageCode::FramedRun: case PageCode::ShadedRun: case PageCode::FilledFramedRun:
            openTag("boxed", "span", " class=\"boxed\"");
            break;
        case PageCode::RunEnd: close({"boxed"}); break;
        case PageCode::Headline: cursor.At = uint16_t(t.Start + 1u); break;   // its text, read on
        case PageCode::FullStop: put('.'); break;
        case PageCode::SquareBullet: put(0x25A0); blank(); break;
        case PageCode::Rule: break;   // a rule across the column; a line of it alone is a <hr>
        case PageCode::Flag: case PageCode::HighlightColour: break;
        default:
            if (c > PageCode::Space) put(c < 128 ? c : Cp437ToUnicode(c));
        }
    }
    for (size_t j = open.size(); j-- > 0;) out += "</" + open[j].Tag + ">";
    if (onlyLink) *onlyLink = links == 1 && !textOutsideLink;
    if (startsWithLink) *startsWithLink = out.rfind("<a ", 0) == 0 || out.rfind("<span class=\"choice\"", 0) == 0;
    return out;
}

// HTML without its tags (its text stays escaped).
std::string PlainOfHtml(const std::string& html)
{
    std::string out;
    bool inTag = false;
    for (char c : html) {
        if (c == '<') inTag = true;
        else if (c == '>') inTag = false;
        else if (!inTag) out += c;
    }
    return out;
}

std::string Plain(std::string_view s)
{
    return PlainOfHtml(InlineHtml(s));
}

// Lines in the fixed-width font -----------------------------------------------------------

bool Blank(uint8_t c)
{
    return c <= PageCode::Space || c == PageCode::FixedBlank || c == PageCode::HardBlank;
}


// A line that switches to the fixed-width font first: a line of a table or a listing.
bool StartsFixed(const std::string& line)
{
    const uint8_t c = line.empty() ? 0 : uint8_t(line[0]);
    return (c == PageCode::FontSwitch || c == PageCode::LineFont) && line.size() > 1 && line[1] == '0';
}

// One character cell of such a line: the bytes of its token, what it shows.
struct FixedCell {
    size_t Start, End;
    std::string Html;   // " " for a blank
};

std::vector<FixedCell> FixedCells(const std::string& line)
{
    std::vector<FixedCell> cells;
    LineCursor cursor{line, 0, Walker::Export};
    LineToken t;
    while (NextLineToken(cursor, t)) {
        const uint8_t c = t.Code;
        const uint8_t operand = t.Start + 1u < line.size() ? uint8_t(line[t.Start + 1u]) : 0;
        std::string html;
        if (c == PageCode::FontSwitch || c == PageCode::LineFont) {
            if (t.End <= t.Start + 1u || !BoxDrawing(operand)) continue;
            AppendEscaped(html, Cp437ToUnicode(operand));
        } else if (c == PageCode::FullStop) {
            html = ".";
        } else if (Blank(c)) {
            html = " ";
        } else if (CodeRow(c).Kind == CodeKind::Text) {
            AppendEscaped(html, c < 128 ? c : Cp437ToUnicode(c));
        } else {
            continue;
        }
        cells.push_back({t.Start, t.End, html});
    }
    return cells;
}

// A block of lines in the fixed-width font: a table when blank columns, the same in every
// line, part it into columns that every line fills and no line begins with a blank (its
// first line is the header when a rule follows it), otherwise a listing whose lines and
// blanks are kept.
std::string FixedBlockHtml(const std::vector<std::string>& lines, bool header)
{
    std::vector<std::vector<FixedCell>> rows;
    size_t width = 0;
    for (const std::string& line : lines) {
        rows.push_back(FixedCells(line));
        width = std::max(width, rows.back().size());
    }
    std::vector<bool> blank(width, true);
    for (const auto& row : rows)
        for (size_t i = 0; i < row.size(); ++i)
            if (row[i].Html != " ") blank[i] = false;
    std::vector<std::pair<size_t, size_t>> columns;   // [from, to) in cells
    for (size_t i = 0; i < width; ++i)
        if (!blank[i]) {
            if (i == 0 || blank[i - 1]) columns.push_back({i, i + 1});
            else columns.back().second = i + 1;
        }
    bool table = rows.size() >= 2 && columns.size() >= 2;
    for (const auto& row : rows) {
        if (!table) break;
        if (row.empty() || row[0].Html == " ") table = false;
        for (auto [from, to] : columns) {
            bool filled = false;
            for (size_t i = from; i < to && i < row.size(); ++i) filled = filled || row[i].Html != " ";
            table = table && filled;
        }
    }
    std::string out;
    if (!table) {
        out = "<pre><code>";
        for (const auto& row : rows) {
            std::string text;
            for (const FixedCell& c : row) text += c.Html;
            while (!text.empty() && text.back() == ' ') text.pop_back();
            out += text + "\n";
        }
        return out + "</code></pre>\n";
    }
    out = "<table>\n";
    for (size_t r = 0; r < rows.size(); ++r) {
        const bool head = header && r == 0;
        const char* cell = head ? "th scope=\"col\"" : "td";
        out += head ? "<thead><tr>" : r == (header ? 1 : 0) ? "<tbody><tr>" : "<tr>";
        for (size_t c = 0; c < columns.size(); ++c) {
            const auto& row = rows[r];
            const auto [from, to] = columns[c];
            const size_t start = from == 0 ? 0 : row[from - 1].End;
            const size_t end = to < row.size() ? row[to].Start : lines[r].size();
            out += std::string("<") + cell + ">" + Trimmed(InlineHtml(std::string_view(lines[r]).substr(start, end - start))) +
                   "</" + (head ? "th" : "td") + ">";
        }
        out += head ? "</tr></thead>\n" : "</tr>\n";
    }
    return out + "</tbody>\n</table>\n";
}

// The page walker -----------------------------------------------------------------------

constexpr char PictureMark = '\x01';   // never in escaped text
constexpr int DrawingShapes = 3;      // from this many shapes on, the shapes are a drawing
std::string PageName(int16_t p);

struct PageHtml {
    std::string Body;
    std::string Paragraph;        // inline HTML of the open paragraph
    bool ParagraphOpen = false, JoinTight = false, ListOpen = false, AsideOpen = false, ClosePending = false;
    int InitialRoom = 0;          // lines still beside a large initial
    bool LinkList = false;        // the page makes its links a list (its element "i")
    // A figure only the drawing shows (a drawing of shapes, a comparison board, the
    // labelled diagram): where it goes in Body, and the page bytes that are not part of it.
    // A frame or a shadow or two decorate the page and give no figure; the labels beside
    // them are the caption of the page's picture (or a line of text without one).
    bool Drawn = false;
    size_t FigureAt = std::string::npos, FirstShapeAt = std::string::npos;
    int Shapes = 0;
    std::vector<std::pair<uint16_t, uint16_t>> NotFigure;
    std::string DrawnAlt;
    std::vector<std::string> Labels;
    // The pictures of the archive, each in Body as PictureMark, its index, PictureMark.
    struct PictureRef {
        int Number;
        bool Grey;
    };
    std::vector<PictureRef> Pictures;
    // A comparison board opens the page; its two columns compare the two sides.
    bool Board = false;
    size_t SecondColumnAt = std::string::npos;
    std::string BoardLeft, BoardRight;

    int16_t Number = 0;           // the page
    int HeadingLevel = 0;         // the last heading's level, 0 before the first
    int Headings = 0;
    std::string Title;            // the page's own title, its first heading, as plain text

    // The page's first heading is its title, the h1; a later one has the wanted level but
    // never more than one below the last one, so that the outline does not skip a level.
    // Every heading is an anchor: pN-1, pN-2 ...
    std::string Heading(int level, const std::string& html, const std::string& attributes = "")
    {
        HeadingLevel = HeadingLevel == 0 ? 1 : std::max(2, std::min(level, HeadingLevel + 1));
        if (HeadingLevel == 1) Title = PlainOfHtml(html);
        const std::string tag = "h" + std::to_string(HeadingLevel);
        const std::string id = "p" + std::to_string(Number) + "-" + std::to_string(++Headings);
        return "<" + tag + " id=\"" + id + "\"" + attributes + ">" + html + "</" + tag + ">\n";
    }

    void AddPicture(int number, bool grey)
    {
        Block("");
        Body += PictureMark + std::to_string(Pictures.size()) + PictureMark;
        Pictures.push_back({number, grey});
    }
    // A shape (or a label, which is not one) where a drawing of them would stand.
    void MarkShape(bool shape)
    {
        Shapes += shape ? 1 : 0;
        if (FirstShapeAt != std::string::npos) return;
        Block("");
        FirstShapeAt = Body.size();
    }

    // The first mark fixes the place and later ones leave it, so a page has one figure. The empty
    // Block closes paragraph and list first, so that the figure does not land inside them.
    void MarkFigure()
    {
        Drawn = true;
        if (FigureAt != std::string::npos) return;
        Block("");
        FigureAt = Body.size();
    }

    void CloseParagraph()
    {
        const char* tag = ItemsOpen ? "li" : "p";
        if (ParagraphOpen && !Trimmed(Paragraph).empty())
            Body += std::string("<") + tag + ">" + Trimmed(Paragraph) + "</" + tag + ">\n";
        Paragraph.clear();
        ParagraphOpen = false;
    }
    void CloseList()
    {
        if (ListOpen) Body += "</ul>\n";
        ListOpen = false;
    }
    // A list of items, each a paragraph of its own.
    bool ItemsOpen = false;
    void OpenItems()
    {
        if (!ItemsOpen) Body += "<ul class=\"items\">\n";
        ItemsOpen = true;
    }
    void CloseItems()
    {
        CloseParagraph();
        if (ItemsOpen) Body += "</ul>\n";
        ItemsOpen = false;
    }
    // An open block of lines in the fixed-width font, and whether its first is a header.
    std::vector<std::string> Fixed;
    bool FixedHeader = false;
    void CloseFixed()
    {
        if (!Fixed.empty()) Body += FixedBlockHtml(Fixed, FixedHeader);
        Fixed.clear();
        FixedHeader = false;
    }
    void Block(const std::string& html)
    {
        CloseParagraph();
        CloseList();
        CloseItems();
        CloseFixed();
        Body += html;
    }
    // A box is a landmark named by its page and its number there, so that no two boxes of
    // the issue share a name, not even in the single file.
    int Asides = 0;
    void OpenAside()
    {
        Block("");
        if (!AsideOpen) Body += "<aside aria-label=\"" + PageName(Number) + ", recuadro " + std::to_string(++Asides) + "\">\n";
        AsideOpen = true;
    }
    void CloseAside()
    {
        Block("");
        if (AsideOpen) Body += "</aside>\n";
        AsideOpen = false;
    }
};

// Bytes from 128 count as letters because code page 437 has its accented letters there.
bool Letter(uint8_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 128;
}


// The first bytes of a line that begin a heading, which ends the paragraph before it too.
constexpr std::array<bool, 256> MakeHeadingStarts()
{
    std::array<bool, 256> t{};
    for (uint8_t c : {PageCode::ColumnHeading, PageCode::ScreenHeading, PageCode::Headline})
        t[c] = true;
    return t;
}
constexpr std::array<bool, 256> HeadingStarts = MakeHeadingStarts();

// Where a line opens an item of a list with a square bullet or a flag, first after its
// blanks; npos when it does not.
size_t ItemMark(const std::string& line)
{
    const size_t at = line.find_first_not_of(' ');
    if (at == std::string::npos) return at;
    const uint8_t c = uint8_t(line[at]);
    return c == PageCode::SquareBullet || c == PageCode::Flag ? at : std::string::npos;
}

// Where the first token that shows something starts: blanks and style codes before it
// do not count (a headline may follow its colour).
size_t FirstShown(const std::string& line)
{
    LineCursor cursor{line, 0, Walker::Export};
    LineToken t;
    while (NextLineToken(cursor, t))
        if (!Blank(t.Code) && CodeRow(t.Code).Kind != CodeKind::TextStyle) return t.Start;
    return std::string::npos;
}

// One finished line of text; b1 and b2 are the first two bytes of the next line.
void EndLine(PageHtml& h, std::string line, uint8_t b1, uint8_t b2)
{
    std::string visible;
    for (char c : line)
        if (!Blank(uint8_t(c))) visible += c;
    const std::string leading{' ', char(PageCode::Indent), char(PageCode::Tab), char(PageCode::FixedBlank)};
    const size_t first = line.find_first_not_of(leading);
    // the lines beside a large initial start with blanks that leave it room: no indent
    const bool besideInitial = h.InitialRoom > 0;
    h.InitialRoom = line.find(char(PageCode::LargeInitial)) != std::string::npos ? 2 : std::max(0, h.InitialRoom - 1);
    const uint8_t lead = line.empty() ? 0 : uint8_t(line[0]);
    const bool indented = lead == PageCode::Indent || lead == PageCode::FixedBlank || lead == PageCode::LargeInitial ||
                          (!besideInitial && line.size() > 1 && line[0] == ' ' && line[1] == ' ');
    const bool rule = visible == std::string(1, char(PageCode::Rule)) || visible == std::string(1, char(PageCode::DoubleRule));
    const bool fixed = StartsFixed(line), headerRule = rule && h.Fixed.size() == 1;
    if (!fixed && !headerRule) h.CloseFixed();
    if (fixed) {
        if (h.Fixed.empty()) h.Block("");
        h.Fixed.push_back(line);
    } else if (headerRule) {
        h.FixedHeader = true;   // a rule under a first line in the fixed-width font marks it a header
    } else if (visible.empty()) {
        if (first == std::string::npos) h.CloseParagraph();
    } else if (rule) {
        h.Block("<hr>\n");
    } else if (const size_t shown = FirstShown(line); uint8_t(line[shown]) == PageCode::Headline) {
        h.Block(h.Heading(2, Plain(line.substr(shown + 1)), " class=\"boxed\""));
    } else {
        bool onlyLink = false, startsWithLink = false;
        // a word divided at the end of the line (by a hyphen or a soft hyphen) is joined whole
        bool divided = false;
        std::string text = line;
        while (!text.empty() && text.back() == ' ') text.pop_back();
        if (!text.empty() && uint8_t(text.back()) == PageCode::SoftHyphen) {
            text.pop_back();
            divided = true;
        } else if (text.size() >= 2 && text.back() == '-' && Letter(uint8_t(text[text.size() - 2]))) {
            text.pop_back();
            divided = true;
        }
        // a bullet or a flag opens an item, whose lines go on under it; the list shows the
        // bullet, the flag is a picture the text names
        const size_t mark = ItemMark(text);
        const bool item = mark != std::string::npos;
        if (item && uint8_t(text[mark]) == PageCode::SquareBullet) text[mark] = ' ';
        const bool hanging = h.ItemsOpen && !item && lead == ' ';
        const std::string html = InlineHtml(text, &onlyLink, &startsWithLink);
        // a line that is a link, or on a page of links one that begins with its link, is an item
        if (onlyLink || (h.LinkList && indented && startsWithLink)) {
            h.CloseParagraph();
            if (!h.ListOpen) h.Body += "<ul class=\"links\">\n";
            h.ListOpen = true;
            h.Body += "<li>" + html + "</li>\n";
        } else {
            h.CloseList();
            if (item) {
                h.CloseParagraph();
                h.OpenItems();
            } else if (indented && !hanging) {
                h.CloseParagraph();
                h.CloseItems();
            } else if (!h.ParagraphOpen) {
                h.CloseItems();
            }
            if (!h.ParagraphOpen) {
                h.ParagraphOpen = true;
                h.Paragraph.clear();
            } else if (!h.JoinTight && !html.empty()) {
                h.Paragraph += ' ';
            }
            h.Paragraph += html;
            h.JoinTight = divided;
        }
    }
    // the reader's rule for a paragraph's last line, but not for the lines beside a large
    // initial or under an item, whose blanks only leave room
    const bool roomOnly = b1 == ' ' && b2 == ' ' && (h.InitialRoom > 0 || h.ItemsOpen);
    if ((NextLineEndsParagraph(b1, b2) && !roomOnly) || HeadingStarts[b1]) h.CloseParagraph();
    if (h.ClosePending) {
        h.CloseAside();
        h.ClosePending = false;
    }
}

// A lower-case letter of code page 437: a .. z and the accented ones of Spanish and its
// neighbours.
bool LowerCase(uint8_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 0x81 && c <= 0x8D) || c == 0x91 || (c >= 0x93 && c <= 0x98) ||
           (c >= 0xA0 && c <= 0xA4);
}

// A list of messages, one screen line each: a line that does not end its sentence carries
// it on into the next line when that one begins in lower case, so both are one item; a word
// divided at the end of a line is joined whole.
std::string MessageList(int16_t first, int16_t last)
{
    std::vector<std::string> items;
    bool carries = false, divided = false;
    for (int16_t k = first; k <= last; ++k) {
        std::string text = Trimmed(GetMessage(k));
        const size_t shown = FirstShown(text);
        const bool continues = carries && shown != std::string::npos && LowerCase(uint8_t(text[shown]));
        const bool divides = text.size() >= 2 && text.back() == '-' && Letter(uint8_t(text[text.size() - 2]));
        if (divides) text.pop_back();
        const std::string html = InlineHtml(text);
        if (html.empty()) {
            carries = false;
            continue;
        }
        if (continues) items.back() += (divided ? "" : " ") + html;
        else items.push_back(html);
        const char end = text.back();
        carries = divides || (end != '.' && end != '!' && end != '?' && end != ':' && end != ';');
        divided = divides;
    }
    std::string out = "<ul>\n";
    for (const std::string& item : items) out += "<li>" + item + "</li>\n";
    return out + "</ul>\n";
}

// The pictures a page element shows on a colour screen (by the element's letter).
const int GreyPictures[4] = {15, 22, 20, 22};

void ElementHtml(PageHtml& h, uint8_t letter, int16_t n)
{
    const int16_t f = CurrentIssue().Messages.FixedMessageCount;
    auto pictures = [&](std::initializer_list<int> numbers, bool grey = false) {
        for (int p : numbers) h.AddPicture(p, grey);
    };
    switch (letter) {
    case '1': pictures({10}); break;
    case '2': pictures({6, 7}); break;
    case '3': pictures({12}); break;
    case '4': pictures({11}); break;
    case '5': pictures({14}); break;
    case '6': pictures({n == 1 ? 13 : 17}); break;
    case '7': pictures({24}); break;
    case 'o': pictures({17}); break;
    case 'q': pictures({9}); break;
    case 'f': pictures({n}); break;
    case 'n':
        if (n >= 0 && n <= 3) pictures({GreyPictures[n]}, true);
        break;
    case 'k':
        h.Block(h.Heading(3, InlineHtml(GetMessage(int16_t(f + n)))) + MessageList(int16_t(f + n + 1), int16_t(f + n + 22)) +
                MessageList(int16_t(f + n + 23), int16_t(f + n + 31)));
        break;
    case 'b':
        h.Block(h.Heading(2, InlineHtml(GetMessage(int16_t(f + n)))) + MessageList(int16_t(f + n + 1), int16_t(f + n + 4)));
        break;
    case 'e':
        h.Block(MessageList(int16_t(f + n), int16_t(f + n + 17)));
        break;
    case 'm':
        h.MarkFigure();
        h.DrawnAlt = Escaped(GetMessage(int16_t(f + 59)));
        h.Block(h.Heading(3, InlineHtml(GetMessage(int16_t(f + 59)))) + MessageList(int16_t(f + 20), int16_t(f + 58)));
        break;
    default: break;
    }
}

// A captioned picture: the picture of the archive it names (named picture files and
// placeholders have no file in the issue directory and are left out).
void CaptionedPictureHtml(PageHtml& h, const PageBytes& bytes, const PageToken& t)
{
    auto field = [&](int i) { return FieldValue(FieldText(bytes, t, i)); };
    int16_t a = field(1);
    const int16_t mode = field(2);
    if (a > 99 && mode > 99) {
        if (a > 101 && a < 151) a = 0;
        else if (a > 201 && a < 251) a = 1;
    }
    if (a == 0 || a == 1) h.AddPicture(field(5), false);
}

// The codes whose bytes stay in the drawn figure: line structure, and what draws without
// being text.
constexpr std::array<bool, 256> MakeFigureCodes()
{
    std::array<bool, 256> t{};
    for (uint8_t c : {PageCode::LineFeed, PageCode::ColumnBreak, PageCode::LineEnd, PageCode::Label, PageCode::VgaColour,
                      PageCode::EgaPalette, PageCode::ColumnGeometry, PageCode::HiddenBlock, PageCode::Rectangle,
                      PageCode::Comment, PageCode::DesignScale, PageCode::ScreenScale, PageCode::Board})
        t[c] = true;
    return t;
}
constexpr std::array<bool, 256> FigureCodes = MakeFigureCodes();

// The page's bytes as HTML (the loaded section holds it), token by token as the
// interpreter reads them.
PageHtml WalkPage(int16_t page)
{
    PageHtml h;
    h.Number = page;
    const PageRange r = LoadPage(page);
    const PageBytes bytes = SectionBytes();
    TokenCursor walk = PageWalk(r.Start, r.End, Walker::Export);
    Page.End = walk.End;
    std::string line;
    bool first = true;
    for (const PageToken& t : PageTokens(bytes, r.Start, r.End, Walker::Export))
        if (t.Code == PageCode::Element && t.Letter == 'i') h.LinkList = true;
    auto lineEmpty = [&]() {
        return line.find_first_not_of(std::string{' ', char(PageCode::Indent), char(PageCode::FixedBlank)}) ==
               std::string::npos;
    };
    auto field = [&](const PageToken& t, int i) { return FieldValue(FieldText(bytes, t, i)); };
    PageToken t;
    while (NextToken(bytes, walk, t)) {
        const uint8_t c = t.Code;
        // a line count opens the page; a board that stands first makes it a comparison
        if (first && c == PageCode::LineCount && t.HasLetter) continue;
        if (first) h.Board = c == PageCode::Board;
        first = false;
        // what the figure leaves out: the text and the things given as HTML of their own
        const bool figure = FigureCodes[c] || (c == PageCode::Element && (t.Letter == 'm' || t.Letter == 'i'));
        switch (c) {
        case PageCode::Message: line += GetMessage(field(t, 0)); break;
        case PageCode::LineFeed: break;
        case PageCode::ColumnBreak:
            if (h.Board && h.SecondColumnAt == std::string::npos) {
                h.Block("");
                h.SecondColumnAt = h.Body.size();
            }
            break;
        case PageCode::LineEnd:   // the two bytes after its line feed tell how the next line starts
            EndLine(h, line, bytes[t.Start + 2u], bytes[t.Start + 3u]);
            line.clear();
            break;
        case PageCode::Condition:
            if (ConditionHolds(field(t, 0))) SkipField(bytes, walk);   // as on the VGA screen it draws on
            break;
        case PageCode::Box:
            if (t.Letter == 'a') {
                h.OpenAside();
            } else if ((t.Letter >= '1' && t.Letter <= '8') || (t.Letter >= 's' && t.Letter <= 'z')) {
                if (lineEmpty()) h.CloseAside();
                else h.ClosePending = true;
            }
            break;
        case PageCode::Element: ElementHtml(h, t.Letter, field(t, 0)); break;
        case PageCode::Picture: CaptionedPictureHtml(h, bytes, t); break;
        case PageCode::PictureAt: h.AddPicture(field(t, 15), false); break;
        case PageCode::ColumnHeading: case PageCode::ScreenHeading:
            if (!lineEmpty()) {
                line += char(c);
            } else {
                // the rest of the line, messages included; a comment ends it
                std::string text;
                PageToken k;
                while (bytes[walk.Pos] != PageCode::LineEnd && NextToken(bytes, walk, k)) {
                    if (k.Code == PageCode::Message) text += GetMessage(field(k, 0));
                    else if (k.Code != PageCode::Comment) text += TokenBytes(bytes, k.Start, k.End);
                }
                const std::string html = InlineHtml(text);
                line.clear();
                if (!html.empty())
                    h.Block(h.Heading(c == PageCode::ScreenHeading ? 2 : 3, html));
            }
            break;
        case PageCode::Label: {
            const std::string html = InlineHtml(TokenBytes(bytes, t.TextStart, t.TextEnd));
            if (!html.empty()) h.Labels.push_back(html);
            h.MarkShape(false);
            break;
        }
        case PageCode::Rectangle: {
            const int16_t kind = field(t, RectangleKindField);
            if ((kind >= 0 && kind <= 6) || kind == 9 || kind == 10) h.MarkShape(true);   // the kinds that draw
            break;
        }
        case PageCode::Board:
            h.MarkFigure();
            h.BoardLeft = InlineHtml(GetMessage(field(t, 3)));
            h.BoardRight = InlineHtml(GetMessage(field(t, 1)));
            h.DrawnAlt = Escaped(GetMessage(field(t, 0))) + ": " + Escaped(GetMessage(field(t, 3))) + " / " +
                         Escaped(GetMessage(field(t, 1)));
            break;
        case PageCode::VgaColour: case PageCode::EgaPalette: case PageCode::ColumnGeometry: case PageCode::HiddenBlock:
        case PageCode::Comment: case PageCode::DesignScale: case PageCode::ScreenScale:
            break;
        default: line += TokenBytes(bytes, t.Start, t.End);
        }
        if (!figure) h.NotFigure.push_back({t.Start, uint16_t(walk.Pos - 1)});
    }
    if (!line.empty()) EndLine(h, line, PageCode::LineEnd, PageCode::LineFeed);
    h.CloseAside();
    if (!h.Drawn && h.Shapes >= DrawingShapes) {
        h.Drawn = true;
        h.FigureAt = h.FirstShapeAt;
    }
    return h;
}

// The page's figure as the reader draws it on VGA: the page drawn without its text and
// without what the HTML gives by itself, cut to what was drawn, as PNG.
std::string DrawnPageHtml(int16_t page, const PageHtml& h)
{
    const PageRange r = LoadPage(page);
    const std::vector<uint8_t> kept(CurrentIssue().Sections.SectionBuffer + r.Start, CurrentIssue().Sections.SectionBuffer + r.End);
    for (auto [from, to] : h.NotFigure)
        for (uint32_t i = from; i <= to && i < r.End; ++i)
            if (PageByte(uint16_t(i)) != PageCode::LineEnd && PageByte(uint16_t(i)) != PageCode::LineFeed)
                CurrentIssue().Sections.SectionBuffer[i] = uint8_t(' ' - CurrentIssue().Sections.LoadedKey);
    const PageLayoutRecord& layout = CurrentIssue().Directory.PageLayout[LayoutForPage(page)];
    PushKey({'x', 0});   // the index panel waits for a key before it draws
    DrawPage(page, layout);
    ClearKeyBuffer();
    std::copy(kept.begin(), kept.end(), CurrentIssue().Sections.SectionBuffer + r.Start);

    const ScreenMetricsType& m = ScreenMetrics;
    const int w = Video.Width, top = m.BarHeight + 1, bottom = m.MaxY - m.BarHeight - 1;
    const uint8_t paper = uint8_t(layout.Background == 100 ? ColourScheme.Paper : layout.Background);
    int x1 = w, y1 = bottom, x2 = -1, y2 = -1;
    for (int y = top; y <= bottom; ++y)
        for (int x = 0; x < w; ++x)
            if (Video.Pixels[y * w + x] != paper) {
                x1 = std::min(x1, x);
                x2 = std::max(x2, x);
                y1 = std::min(y1, y);
                y2 = std::max(y2, y);
            }
    if (x2 < 0) return "";
    // a board's frame for the text below it is empty here: the board ends under its labels
    if (h.Board) y2 = std::min(y2, int(PageTop + 7 * m.LineHeight + 4));
    constexpr int Margin = 6;
    x1 = std::max(0, x1 - Margin);
    x2 = std::min(w - 1, x2 + Margin);
    y1 = std::max(top, y1 - Margin);
    y2 = std::min(bottom, y2 + Margin);
    std::vector<uint32_t> all(size_t(Video.Width) * size_t(Video.Height));
    ConvertFrame(Video, all.data());
    const int cw = x2 - x1 + 1, ch = y2 - y1 + 1;
    std::vector<uint32_t> cut(size_t(cw) * size_t(ch));
    for (int y = 0; y < ch; ++y)
        std::copy_n(&all[size_t(y1 + y) * size_t(w) + size_t(x1)], cw, &cut[size_t(y) * size_t(cw)]);
    const std::string name = "figura" + std::to_string(page) + ".png";
    const std::string address = WriteShownPng(name, cw, ch, cut);
    if (address.empty()) return "";
    // a board or a diagram says what it is and has its labels for a caption; a drawing of
    // shapes is what its labels say
    std::string caption, said;
    for (const std::string& l : h.Labels) {
        caption += (caption.empty() ? "" : " \u00b7 ") + l;
        said += (said.empty() ? "" : " ") + l;
    }
    if (!h.DrawnAlt.empty()) return FigureHtml(address, h.DrawnAlt, cw, ShownHeight(ch), caption);
    if (!said.empty()) return FigureHtml(address, said, cw, ShownHeight(ch), "");
    std::fprintf(stderr, "cpz: warning: page %d: the drawing (%s) has no text that says what it shows\n", page, name.c_str());
    return "<img src=\"" + address + "\" alt=\"\" width=\"" + std::to_string(cw) + "\" height=\"" +
           std::to_string(ShownHeight(ch)) + "\">\n";
}

// The page's HTML with its figure in place; a board's two columns side by side in a table.
// Without a drawing of its own, the page's labels are the caption of its first picture
// that says something, or else a line of text where they stand.
std::string PageBody(int16_t page, const PageHtml& h)
{
    std::string labels;
    for (const std::string& l : h.Labels) labels += (labels.empty() ? "" : " ") + l;
    size_t holder = h.Pictures.size();
    if (!h.Drawn && !labels.empty())
        for (size_t i = 0; i < h.Pictures.size() && holder == h.Pictures.size(); ++i)
            if (const PictureFile& f = Picture(h.Pictures[i].Number, h.Pictures[i].Grey); !f.Name.empty() && !f.Alt.empty())
                holder = i;
    std::string body;
    if (!h.Drawn) {
        body = h.Body;
        if (!labels.empty() && holder == h.Pictures.size())
            body.insert(std::min(h.FirstShapeAt, body.size()), "<p class=\"label\">" + labels + "</p>\n");
    } else {
        const std::string figure = DrawnPageHtml(page, h);
        const size_t at = std::min(h.FigureAt, h.Body.size());
        if (!h.Board || h.SecondColumnAt == std::string::npos || h.SecondColumnAt < at)
            body = h.Body.substr(0, at) + figure + h.Body.substr(at);
        else
            body = h.Body.substr(0, at) + figure + "<table class=\"compare\">\n<thead><tr><th scope=\"col\">" + h.BoardLeft +
                   "</th><th scope=\"col\">" + h.BoardRight + "</th></tr></thead>\n<tbody><tr><td>\n" +
                   h.Body.substr(at, h.SecondColumnAt - at) + "</td><td>\n" + h.Body.substr(h.SecondColumnAt) +
                   "</td></tr></tbody>\n</table>\n";
    }
    for (size_t i = 0; i < h.Pictures.size(); ++i) {
        const std::string mark = PictureMark + std::to_string(i) + PictureMark;
        const size_t at = body.find(mark);
        if (at != std::string::npos)
            body.replace(at, mark.size(), PictureHtml(h.Pictures[i].Number, h.Pictures[i].Grey, i == holder ? labels : ""));
    }
    return body;
}

std::string PageTitle(int16_t p)
{
    return GetMessage(int16_t(CurrentIssue().Directory.PageLayout[LayoutForPage(p)].TitleMessage));
}

const char ReturnTitle[] = "Historial";   // page 1000, the way back to the pages read

std::map<int16_t, std::string> OwnTitles;   // the pages' own titles (their first headings)
std::string MusicHtml;                     // the issue's music, on the first page and the index

// The title a page is known by: its own, else its layout's.
std::string ArticleTitle(int16_t p)
{
    if (p == ReturnPage) return ReturnTitle;
    const auto own = OwnTitles.find(p);
    return own != OwnTitles.end() ? own->second : Escaped(PageTitle(p));
}

// A page as the links between pages name it: its number, or the help, first and contents
// pages by their titles (the contents page's own, so that it is not named as the index is).
std::string PageName(int16_t p)
{
    if (p >= 1 && p != ReturnPage) return Escaped(GetMessage(PageLabelMessage) + std::to_string(p));
    return ArticleTitle(p);
}

std::vector<int16_t> ReturnReferrers;   // the pages that link to page 1000, in order

} // namespace

std::string HtmlText(std::string_view cp437)
{
    return Escaped(cp437);
}

std::string HtmlHead(const std::string& title, const std::string& description, const std::string& style)
{
    return "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<meta name=\"color-scheme\" content=\"light dark\">\n<title>" +
           title + "</title>\n<meta name=\"description\" content=\"" + description + "\">\n" + style + "</head>\n";
}

bool MakeHtmlPage(int16_t p, HtmlPage& out)
{
    const int tint = CurrentIssue().Directory.PageLayout[LayoutForPage(p)].Tint & 3;
    std::string body;
    if (p == ReturnPage) {
        for (int16_t from : ReturnReferrers)
            body += "<p><a href=\"" + Target.PageAddress(from) + "\">" + "Volver: " + PageName(from) + "</a></p>\n";
    } else {
        if (!LoadForTool(SectionOfPage(p), p)) return false;
        body = PageBody(p, WalkPage(p));
        if (p == 1) body = "<p class=\"masthead\">" + Escaped(GetMessage(TitleMessage)) + "</p>\n" + body;
        if (p == -1) body = MusicHtml + body;
    }
    // the page's own title is the h1 in its text; a page without one has its layout's title
    // (the section's name) for its h1, in the header that otherwise names the section
    const bool own = p != ReturnPage && OwnTitles.count(p) > 0;
    const std::string section = p == ReturnPage ? ReturnTitle : Escaped(PageTitle(p));
    const std::string title = ArticleTitle(p);
    const std::string issueName = Escaped(GetMessage(IssueNameMessage));
    const bool numbered = p >= 1 && p != ReturnPage;
    out.Name = PageName(p);
    out.Heading = title;
    out.Title = numbered ? title + " · " + PageName(p) : title;
    out.Description = title + (numbered ? (own && title != section ? " (" + section + ", " : " (") + PageName(p) + ")" : "") +
                      ", " + Escaped(GetMessage(TitleMessage)) + " " + issueName;
    out.BodyClass = "tint" + std::to_string(tint);
    out.Header = "<header><span>" + (numbered ? PageName(p) : Escaped(CurrentIssue().Directory.IssueCode)) + "</span>" +
                 (own ? "<span class=\"section\">" + section + "</span>" : "<h1>" + section + "</h1>") + "<span>" +
                 issueName + "</span></header>\n";
    out.Main = body;
    return !WriteFailed;
}

namespace {

// The site: a file a page, linked by their names.
std::string SiteAddress(int16_t p)
{
    return PageFile(p);
}

std::string KeepSiteFile(const std::string& name, const std::string&, const Bytes& bytes)
{
    return WriteSiteFile(name, bytes.data(), bytes.size()) ? name : "";
}

const std::string SiteStyle = "<link rel=\"stylesheet\" href=\"estilo.css\">\n";

// The page-to-page links, above and below the page: two landmarks with names of their own.
std::string Navigation(size_t i, const char* name)
{
    std::string out = std::string("<nav aria-label=\"") + name + "\">";
    if (i > 0) out += "<a rel=\"prev\" href=\"" + PageFile(Pages[i - 1]) + "\">« " + PageName(Pages[i - 1]) + "</a> ";
    out += "<a href=\"index.html\">" + Escaped(GetMessage(ContentsMessage)) + "</a>";
    if (i + 1 < Pages.size()) out += " <a rel=\"next\" href=\"" + PageFile(Pages[i + 1]) + "\">" + PageName(Pages[i + 1]) + " »</a>";
    return out + "</nav>\n";
}

bool WritePageFile(size_t i)
{
    HtmlPage page;
    if (!MakeHtmlPage(Pages[i], page)) return false;
    const std::string html = HtmlHead(page.Title, page.Description, SiteStyle) + "<body class=\"" + page.BodyClass + "\">\n" +
                             page.Header + Navigation(i, "P\u00e1ginas") + "<main>\n" + page.Main + "</main>\n" +
                             Navigation(i, "P\u00e1ginas, al pie") + "</body>\n</html>\n";
    return WriteText(PageFile(Pages[i]), html);
}

} // namespace

std::string HtmlStylesheet()
{
    auto rgb = [](uint32_t c) {
        char s[16];
        std::snprintf(s, sizeof s, "#%06x", c & 0xFFFFFF);
        return std::string(s);
    };
    auto dac = [&](const uint8_t v[3]) { return rgb(uint32_t((v[0] * 255 / 63) << 16 | (v[1] * 255 / 63) << 8 | (v[2] * 255 / 63))); };
    StandardPalette();
    std::string css =
        "/* The issue's look: the page tints of the reader on VGA and its header bar. */\n"
        "body { margin: 0 auto; max-width: 44em; padding: 0 1em 1em; font-family: sans-serif; line-height: 1.5; }\n"
        "header { display: flex; align-items: baseline; gap: 1em; padding: .3em .8em; margin: 0 -1em;"
        " background: " + rgb(Video.Colours[1]) + "; color: " + rgb(Video.Colours[15]) + "; border-bottom: 3px solid " +
        rgb(Video.Colours[9]) + "; }\n"
        "header h1 { flex: 1; margin: 0; font-size: 1.3em; text-align: center; }\n"
        "header span { font-family: monospace; color: " + rgb(Video.Colours[11]) + "; }\n"
        "header .section { flex: 1; text-align: center; font-family: inherit; font-weight: bold; }\n"
        "ol.articles .pages { font-size: .85em; opacity: .8; }\n"
        "figure.music audio { width: 100%; max-width: 30em; }\n"
        "nav { margin: .8em 0; display: flex; gap: 1.5em; justify-content: space-between; }\n"
        "h2, h3 { text-align: center; }\n"
        "aside { border: 3px double currentColor; padding: 0 1em; margin: 1em 0; }\n"
        "figure { margin: 1em 0; text-align: center; }\n"
        "figure img { max-width: 100%; height: auto; image-rendering: pixelated; }\n"
        "figcaption { font-style: italic; }\n"
        ".masthead { font-size: 2.5em; font-weight: bold; text-align: center; letter-spacing: .1em; }\n"
        ".boxed { border: 1px solid currentColor; padding: 0 .2em; }\n"
        "ul.links { list-style: none; padding-left: 1em; }\n"
        "table { border-collapse: collapse; margin: 1em 0; }\n"
        "th, td { padding: .15em .6em; text-align: left; vertical-align: top; font-variant-numeric: tabular-nums; }\n"
        "thead th { border-bottom: 2px solid currentColor; }\n"
        "pre { overflow-x: auto; padding: .5em .8em; border-left: 3px solid currentColor; }\n"
        "ul.items { list-style: square; }\n"
        ".label { text-align: center; font-style: italic; }\n"
        "img.decoration { display: block; margin: 1em auto; max-width: 100%; height: auto; image-rendering: pixelated; }\n"
        "table.compare { width: 100%; border-collapse: collapse; }\n"
        "table.compare td, table.compare th { width: 50%; vertical-align: top; padding: 0 .5em; }\n"
        "a { color: " + rgb(Video.Colours[1]) + "; }\n"
        "main { max-width: 40em; margin: 0 auto; }\n";
    for (int t = 0; t < 4; ++t) {
        const TintType& tint = ColourScheme.TintTable[t];
        css += ".tint" + std::to_string(t) + " { background: " + dac(tint.Paper) + "; color: " + dac(tint.Ink) + "; }\n";
    }
    // A dark page for a dark desktop; on paper only the text, in black, without the links.
    // By class alone, as the single file gives each page's section the page's tint.
    css += "@media (prefers-color-scheme: dark) {\n"
           "  .tint0, .tint1, .tint2, .tint3 { background: #121212; color: #e6e6e6; }\n"
           "  a { color: #9ecbff; }\n"
           "  figure img { background: #fff; }\n"
           "}\n"
           "@media print {\n"
           "  nav { display: none; }\n"
           "  .tint0, .tint1, .tint2, .tint3, header { background: none; color: #000; }\n"
           "  header span { color: #000; }\n"
           "  body { max-width: none; font-family: serif; }\n"
           "  a { color: inherit; text-decoration: none; }\n"
           "  figure, aside, table { break-inside: avoid; }\n"
           "  figure.music { display: none; }\n"
           "  h1, h2, h3 { break-after: avoid; }\n"
           "}\n";
    return css;
}

bool MakeHtmlIndex(HtmlPage& out)
{
    if (!LoadForTool(0, MessageChunkPage)) return false;
    const IssueDirectoryRecord& d = CurrentIssue().Directory;
    const std::string title = Escaped(GetMessage(TitleMessage));
    out.Name = Escaped(GetMessage(ContentsMessage));
    out.Heading = title;
    out.Title = title;
    out.Description = title + " " + Escaped(GetMessage(IssueNameMessage)) + ": " + Escaped(GetMessage(SubtitleMessage));
    out.BodyClass = "tint0";
    out.Header = "<header><span>" + Escaped(d.IssueCode) + "</span><h1>" + title + "</h1><span>" +
                 Escaped(GetMessage(IssueNameMessage)) + "</span></header>\n";
    std::string html = "<p class=\"masthead\">" + title + "</p>\n<p>" + Escaped(GetMessage(SubtitleMessage)) + "</p>\n";
    html += MusicHtml;
    // The articles in reading order by their own titles, each with its section and its
    // pages (a page without a title of its own goes on the article before it), between
    // the help, first and contents pages and the history.
    struct Entry {
        int16_t First, Last;
    };
    std::vector<Entry> entries;
    for (int16_t p : Pages)
        if (p < 1 || p == ReturnPage || OwnTitles.count(p) || entries.empty() || entries.back().First < 1 ||
            PageTitle(p) != PageTitle(entries.back().First))
            entries.push_back({p, p});
        else
            entries.back().Last = p;
    html += "<h2 id=\"indice\">" + Escaped(GetMessage(ContentsMessage)) + "</h2>\n<ol class=\"articles\">\n";
    for (const Entry& e : entries) {
        html += "<li><a href=\"" + Target.PageAddress(e.First) + "\">" + ArticleTitle(e.First) + "</a>";
        if (e.First >= 1 && e.First != ReturnPage) {
            const std::string section = Escaped(PageTitle(e.First));
            html += " <span class=\"pages\">" + (section != ArticleTitle(e.First) ? section + ", " : std::string()) +
                    PageName(e.First) + (e.Last > e.First ? "\u2013" + std::to_string(e.Last) : std::string()) + "</span>";
        }
        html += "</li>\n";
    }
    html += "</ol>\n";
    if (CurrentIssue().Messages.ListFirst > 0 && CurrentIssue().Messages.ListLast >= CurrentIssue().Messages.ListFirst) {
        std::string head = GetMessage(int16_t(CurrentIssue().Messages.ListFirst - 1));
        if (!head.empty() && uint8_t(head[0]) == PageCode::ListStart) head.erase(0, 1);
        html += "<h2>" + InlineHtml(head) + "</h2>\n" + MessageList(CurrentIssue().Messages.ListFirst, CurrentIssue().Messages.ListLast);
    }
    out.Main = html;
    return true;
}

namespace {

bool WriteIndex()
{
    HtmlPage index;
    if (!MakeHtmlIndex(index)) return false;
    return WriteText("index.html", HtmlHead(index.Title, index.Description, SiteStyle) + "<body class=\"" + index.BodyClass +
                                       "\">\n" + index.Header + "<main>\n" + index.Main + "</main>\n</body>\n</html>\n");
}

// The issue's music: the title music (its file named by the catalogue) rendered by
// modrender, the reader's own player, as a WAV file kept by the target. modrender is the
// one beside cpz, else the one on the PATH. An issue without the file has no music; one
// whose music cannot be rendered is exported without it, with a warning.
constexpr int16_t TitleMusicMessage = 130;
constexpr uint64_t MaxMusicBytes = 64u << 20;   // ten minutes (modrender's most) at its rates

bool RenderMusic(const std::string& module, const std::string& wav, std::string& error)
{
    std::error_code ec;
    const std::filesystem::path beside = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "modrender";
    const std::string program = !ec && std::filesystem::exists(beside, ec) ? beside.string() : "modrender";
    std::vector<std::string> args = {program, module, wav};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        error = program + ": " + std::strerror(started);
        return false;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = program + " failed";
        return false;
    }
    return true;
}

std::string TitleMusicHtml()
{
    const std::string name = Trimmed(GetMessage(TitleMusicMessage));
    std::error_code ec;
    if (name.empty() || name.find('/') != std::string::npos || !std::filesystem::is_regular_file(IssueDirPath + "/" + name, ec))
        return "";
    const std::string stem = name.substr(0, name.rfind('.'));
    const std::filesystem::path wav =
        std::filesystem::temp_directory_path(ec) / ("cpz-music-" + std::to_string(getpid()) + ".wav");
    std::string error;
    Bytes bytes;
    const bool rendered = RenderMusic(IssueDirPath + "/" + name, wav.string(), error) &&
                          ReadInputFile(wav.string(), MaxMusicBytes, bytes, error);
    std::filesystem::remove(wav, ec);
    if (!rendered) {
        std::fprintf(stderr, "cpz: warning: %s: the music is left out: %s\n", name.c_str(), error.c_str());
        return "";
    }
    const std::string address = Target.KeepFile(stem + ".wav", "audio/wav", bytes);
    if (address.empty()) {
        WriteFailed = true;
        return "";
    }
    return "<figure class=\"music\"><figcaption>M\u00fasica del n\u00famero</figcaption><audio controls preload=\"none\" src=\"" +
           address + "\"><a href=\"" + address + "\">" + Escaped(stem) + ".wav</a></audio></figure>\n";
}

// A VGA screen in the mode the reader uses there, for the palette and the drawn figures.
void StartVgaScreen()
{
    // The adapter is set by hand, so the result does not depend on the machine the tool runs on.
    Host.Adapter = AdapterKind::Vga;
    int16_t driver = Detect, detected = 0;
    InitGraph(&driver, &detected, "");
    RegisterStrokedFonts();
    ScreenMetrics.Driver = driver;
    ScreenMetrics.DetectedMode = detected;
    // The 640 x 350 mode is used whatever was detected, because ShownHeight stretches pictures as
    // rows of a 350-row screen.
    ScreenMetrics.UsedMode = VgaMed;
    SetScreenMode(VgaMed);
    SetBarHeight();
    InitInkAndPaper(false);
    PageScreenReady = true;
    SpeedIndex = 0;   // no page transition
}


// The pages to export: -2 .. 0, then in order every page that its section's index really
// finds, so that a directory claiming more pages than its sections hold gives no more files.
bool FindHeldPages(std::vector<int16_t>& pages)
{
    const IssueDirectoryRecord& d = CurrentIssue().Directory;
    pages = {-2, -1, 0};
    for (int s = 1; s <= d.SectionCount; ++s) {
        const int first = std::max<int>(1, d.SectionStart[s]);
        const int last = std::min<int>(d.SectionStart[s + 1] - 1, d.LastPage);
        if (first > last || SectionOfPage(int16_t(first)) != s) continue;
        if (!LoadForTool(int16_t(s), int16_t(first))) return false;
        for (int p = first; p <= last && SectionOfPage(int16_t(p)) == s && PageInSection(int16_t(p)) <= CurrentIssue().Sections.IndexedPages; ++p)
            pages.push_back(int16_t(p));
    }
    return true;
}

} // namespace

bool OpenHtmlPages(const std::string& dir, const HtmlTarget& target, std::vector<int16_t>& pages)
{
    IssueDirPath = dir;
    Target = target;
    if (!LoadForTool(0, MessageChunkPage)) return false;
    StartVgaScreen();
    if (!FindHeldPages(Pages)) return false;
    HeldPages = std::set<int16_t>(Pages.begin(), Pages.end());
    // the walk finds the links; page 1000 is a page when one leads there
    ReturnReferrers.clear();
    OwnTitles.clear();
    for (int16_t p : Pages) {
        if (!LoadForTool(SectionOfPage(p), p)) return false;
        LinkedPages.clear();
        const PageHtml h = WalkPage(p);
        if (!h.Title.empty()) OwnTitles[p] = h.Title;
        if (LinkedPages.count(ReturnPage)) ReturnReferrers.push_back(p);
    }
    MusicHtml = target.Music ? TitleMusicHtml() : "";
    if (!ReturnReferrers.empty()) Pages.push_back(ReturnPage);
    pages = Pages;
    return !WriteFailed;
}

bool ReadHtmlSource(const std::string& sourceDir)
{
    IssueSource source;
    std::string error;
    if (!ReadManifest(sourceDir, source, error)) {
        std::fprintf(stderr, "cpz: %s: %s\n", sourceDir.c_str(), error.c_str());
        return false;
    }
    SourceAlts = source.PictureAlts;
    SourceValues = source.PictureValues;
    SourceRead = true;
    return true;
}

std::string KeepCoverPicture(const std::string& name, std::string& alt)
{
    StoredPicture top, bottom;
    Bytes packed;
    if (!ReadStoredBytes(1, packed) || !DecodeStoredPicture(packed, top) || !ReadStoredBytes(2, packed) ||
        !DecodeStoredPicture(packed, bottom) || top.OneBit || bottom.OneBit || top.Width != bottom.Width)
        return "";
    StandardPalette();
    std::vector<uint32_t> rgb;
    for (const StoredPicture* half : {&top, &bottom})
        for (uint8_t colour : half->Pixels) rgb.push_back(Video.Colours[colour & 15]);
    // the two halves' texts, one after the other
    alt.clear();
    for (int half : {1, 2})
        if (const auto text = SourceAlts.find(half); text != SourceAlts.end() && !text->second.empty())
            alt += (alt.empty() ? "" : ". ") + EscapedUtf8(text->second);
    if (alt.empty())
        std::fprintf(stderr, "cpz: warning: the cover (pictures 1 and 2) has no alternative text: %s\n",
                     SourceRead ? "no alt field in the manifest" : "no source tree given (--source)");
    return WriteShownPng(name, int(top.Width), int(top.Height + bottom.Height), rgb);
}

int ExportHtml(const std::string& dir, const std::string& outDir, const std::string& sourceDir)
{
    if (!sourceDir.empty() && !ReadHtmlSource(sourceDir)) return 1;
    if (!ShowIssueOf(dir)) return 1;
    OutDir = outDir;
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (!std::filesystem::is_directory(outDir, ec)) {
        std::fprintf(stderr, "cpz: %s: cannot be created%s%s\n", outDir.c_str(), ec ? ": " : "", ec ? ec.message().c_str() : "");
        return 1;
    }
    std::vector<int16_t> pages;
    if (!OpenHtmlPages(dir, {SiteAddress, KeepSiteFile}, pages)) return 1;
    for (size_t i = 0; i < Pages.size(); ++i)
        if (!WritePageFile(i) || WriteFailed) return 1;
    if (!WriteIndex() || !WriteText("estilo.css", HtmlStylesheet())) return 1;
    return 0;
}

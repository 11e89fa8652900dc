// cpz html --single-file ISSUEDIR OUT.html: the whole issue as one HTML file that needs
// nothing beside it. The index comes first, then every page as a section with the page's
// id ("p3"), so the links between pages lead to their sections; the pictures are data:
// addresses and the stylesheet is in the head; the music is left out. A page's headings stand one level lower
// than in a page of its own, under the issue's title, the file's one h1.
#include <cstdio>
#include <string>
#include <vector>

#include "cpz.h"
#include "htmlpages.h"

namespace {

std::string SectionAddress(int16_t page)
{
    return "#p" + std::to_string(page);
}

std::string Base64(const Bytes& bytes)
{
    static const char Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t n = uint32_t(bytes[i]) << 16 | (i + 1 < bytes.size() ? uint32_t(bytes[i + 1]) << 8 : 0) |
                           (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        out += Digits[n >> 18 & 63];
        out += Digits[n >> 12 & 63];
        out += i + 1 < bytes.size() ? Digits[n >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? Digits[n & 63] : '=';
    }
    return out;
}

std::string DataAddress(const std::string&, const std::string& mediaType, const Bytes& bytes)
{
    return "data:" + mediaType + ";base64," + Base64(bytes);
}

// Every heading one level lower: <h1> .. <h5> become <h2> .. <h6>.
std::string HeadingsLowered(const std::string& html)
{
    std::string out;
    out.reserve(html.size());
    for (size_t i = 0; i < html.size(); ++i) {
        out += html[i];
        const bool open = html[i] == '<' && i + 2 < html.size() && html[i + 1] == 'h';
        const bool close = html[i] == '<' && i + 3 < html.size() && html[i + 1] == '/' && html[i + 2] == 'h';
        const size_t digit = open ? i + 2 : close ? i + 3 : 0;
        if (digit && html[digit] >= '1' && html[digit] <= '5' && (html[digit + 1] == '>' || html[digit + 1] == ' ')) {
            out.append(html, i + 1, digit - i - 1);
            out += char(html[digit] + 1);
            i = digit;
        }
    }
    return out;
}

// The file's own rules: a page's title, an h2 here, stands in its header bar as a page's h1
// does in its own file, and a page's section takes its tint to the edges as a page's body does.
const char SingleFileRules[] =
    ".page { padding: 0 1em 1em; margin: 0 -1em 2em; }\n"
    ".page > header h2 { flex: 1; margin: 0; font-size: 1.3em; text-align: center; }\n";

} // namespace

int ExportSingleFile(const std::string& dir, const std::string& outFile, const std::string& sourceDir)
{
    if (!sourceDir.empty() && !ReadHtmlSource(sourceDir)) return 1;
    if (!ShowIssueOf(dir)) return 1;
    std::vector<int16_t> pages;
    // without the music, which would be most of the file, twice over
    if (!OpenHtmlPages(dir, {SectionAddress, DataAddress, false}, pages)) return 1;
    std::string sections;
    for (int16_t p : pages) {
        HtmlPage page;
        if (!MakeHtmlPage(p, page)) return 1;
        sections += "<section id=\"p" + std::to_string(p) + "\" class=\"page " + page.BodyClass + "\">\n" +
                    HeadingsLowered(page.Header + page.Main) + "</section>\n";
    }
    HtmlPage index;
    if (!MakeHtmlIndex(index)) return 1;
    const std::string html = HtmlHead(index.Title, index.Description, "<style>\n" + HtmlStylesheet() + SingleFileRules + "</style>\n") +
                             "<body class=\"" + index.BodyClass + "\">\n" + index.Header + "<main>\n" +
                             "<section id=\"inicio\" class=\"page\">\n" + index.Main + "</section>\n" + sections +
                             "</main>\n</body>\n</html>\n";
    std::string error;
    if (!WriteOutputFile(outFile, html, error)) {
        std::fprintf(stderr, "cpz: %s: %s\n", outFile.c_str(), error.c_str());
        return 1;
    }
    return 0;
}

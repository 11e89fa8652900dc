// cpz epub ISSUEDIR OUT.epub: the issue as an EPUB 3 book made from the pages of the site.
// The zip holds the mimetype (first, stored, as the format asks), the container that names
// the package document, the package (metadata, the manifest of every file, the reading
// order), the navigation document, a cover page with the title screen's cover, the index,
// one XHTML document a page, the stylesheet and the pictures (not the music).
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cpz.h"
#include "htmlpages.h"
#include "store/issue.h"
#include "store/messages.h"
#include "zipfile.h"

namespace {

constexpr int16_t IssueNameMessage = 1;
const std::string Folder = "EPUB/";

struct BookFile {
    std::string Name, MediaType;
    Bytes Data;
};
std::vector<BookFile> BookFiles;   // the pictures the pages keep, in the order they were made

std::string DocumentAddress(int16_t page)
{
    return "p" + std::to_string(page) + ".xhtml";
}

std::string KeepBookFile(const std::string& name, const std::string& mediaType, const Bytes& bytes)
{
    BookFiles.push_back({name, mediaType, bytes});
    return name;
}

bool VoidElement(const std::string& tag)
{
    for (const char* v : {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "track", "wbr"})
        if (tag == v) return true;
    return false;
}

// The pages' HTML in the XML syntax that EPUB documents take: an empty element closes itself
// (<br/>) and an attribute without a value gets its name as its value (controls="controls").
// The export's HTML quotes every value and escapes its text, so tags are all that change.
std::string Xhtml(const std::string& html)
{
    std::string out;
    out.reserve(html.size() + html.size() / 16);
    size_t i = 0;
    while (i < html.size()) {
        const size_t lt = html.find('<', i);
        out.append(html, i, lt == std::string::npos ? std::string::npos : lt - i);
        if (lt == std::string::npos) break;
        const size_t gt = html.find('>', lt);
        if (gt == std::string::npos || html[lt + 1] == '/' || html[lt + 1] == '!') {
            out.append(html, lt, gt == std::string::npos ? std::string::npos : gt + 1 - lt);
            i = gt == std::string::npos ? html.size() : gt + 1;
            continue;
        }
        const std::string tag = html.substr(lt + 1, gt - lt - 1);
        size_t k = tag.find_first_of(" /");
        const std::string name = tag.substr(0, k);
        out += "<" + name;
        while (k < tag.size()) {
            k = tag.find_first_not_of(" /", k);
            if (k == std::string::npos) break;
            const size_t end = tag.find_first_of(" =/", k);
            const std::string attribute = tag.substr(k, end - k);
            k = end;
            if (k < tag.size() && tag[k] == '=') {
                const size_t close = tag[k + 1] == '"' ? tag.find('"', k + 2) : tag.find(' ', k + 1);
                const std::string value = tag.substr(k + 1, close == std::string::npos ? std::string::npos : close + 1 - k - 1);
                out += " " + attribute + "=" + value;
                k = close == std::string::npos ? tag.size() : close + 1;
            } else {
                out += " " + attribute + "=\"" + attribute + "\"";
            }
        }
        out += VoidElement(name) ? "/>" : ">";
        i = gt + 1;
    }
    return out;
}

std::string Document(const std::string& title, const std::string& description, const std::string& bodyClass,
                     const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
           "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\" lang=\"es\" "
           "xml:lang=\"es\">\n<head>\n<meta charset=\"utf-8\"/>\n<title>" +
           title + "</title>\n" + (description.empty() ? "" : "<meta name=\"description\" content=\"" + description + "\"/>\n") +
           "<link rel=\"stylesheet\" type=\"text/css\" href=\"estilo.css\"/>\n</head>\n<body class=\"" + bodyClass + "\">\n" + Xhtml(body) + "</body>\n</html>\n";
}

Bytes AsBytes(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// The book's identifier: the issue's code and the CRC-32 of its archive, the same for the
// same issue whenever it is exported.
std::string Identifier(const std::string& dir)
{
    const std::string code = CurrentIssue().Directory.IssueCode;
    std::ifstream in(dir + "/" + IssueArchiveName, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08lx", crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
    return "cpz-" + code + "-" + crc;
}

// When the book was made: SOURCE_DATE_EPOCH when it is set (a reproducible build), else now.
std::time_t MadeAt()
{
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
        char* end = nullptr;
        const long long t = std::strtoll(epoch, &end, 10);
        if (*epoch && !*end && t >= 315532800) return std::time_t(t);   // the zip's dates start in 1980
    }
    return std::time(nullptr);
}

std::string Iso8601(std::time_t when)
{
    std::tm t{};
    gmtime_r(&when, &t);
    char s[32];
    std::strftime(s, sizeof s, "%Y-%m-%dT%H:%M:%SZ", &t);
    return s;
}

struct SpineItem {
    std::string Id, File, Label;
};

} // namespace

int ExportEpub(const std::string& dir, const std::string& outFile, const std::string& sourceDir)
{
    if (!sourceDir.empty() && !ReadHtmlSource(sourceDir)) return 1;
    if (!ShowIssueOf(dir)) return 1;
    BookFiles.clear();
    std::vector<int16_t> pages;
    // without the music: WAV is no media type of EPUB, and a book would need it in another
    if (!OpenHtmlPages(dir, {DocumentAddress, KeepBookFile, false}, pages)) return 1;

    std::vector<ZipMember> members = {
        {"mimetype", AsBytes("application/epub+zip"), true},
        {"META-INF/container.xml",
         AsBytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
                 "<rootfiles><rootfile full-path=\"" + Folder + "libro.opf\" media-type=\"application/oebps-package+xml\"/></rootfiles>\n"
                 "</container>\n")}};
    std::vector<SpineItem> spine;
    auto addDocument = [&](const std::string& id, const std::string& file, const std::string& label, const std::string& xhtml) {
        members.push_back({Folder + file, AsBytes(xhtml)});
        spine.push_back({id, file, label});
    };

    HtmlPage index;
    if (!MakeHtmlIndex(index)) return 1;
    const std::string bookTitle = index.Title + " " + HtmlText(GetMessage(IssueNameMessage));
    std::string coverAlt;
    const std::string cover = KeepCoverPicture("portada.png", coverAlt);
    if (!cover.empty())
        addDocument("portada", "portada.xhtml", "Portada",
                    Document(bookTitle, index.Description, "cover",
                             "<main><h1 class=\"cover-title\">" + bookTitle + "</h1>\n<img src=\"" + cover +
                                 "\" alt=\"" + coverAlt + "\" class=\"cover\">\n</main>\n"));
    addDocument("indice", "indice.xhtml", index.Name,
                Document(index.Title, index.Description, index.BodyClass, index.Header + "<main>\n" + index.Main + "</main>\n"));
    for (int16_t p : pages) {
        HtmlPage page;
        if (!MakeHtmlPage(p, page)) return 1;
        addDocument("p" + std::to_string(p), DocumentAddress(p), page.Name == page.Heading ? page.Name : page.Name + ": " + page.Heading,
                    Document(page.Title, page.Description, page.BodyClass, page.Header + "<main>\n" + page.Main + "</main>\n"));
    }

    std::string toc;
    for (const SpineItem& s : spine) toc += "<li><a href=\"" + s.File + "\">" + s.Label + "</a></li>\n";
    const std::string landmarks = std::string(cover.empty() ? "" : "<li><a epub:type=\"cover\" href=\"portada.xhtml\">Portada</a></li>\n") +
                                  "<li><a epub:type=\"toc\" href=\"indice.xhtml\">" + index.Name + "</a></li>\n";
    members.push_back({Folder + "nav.xhtml",
                       AsBytes(Document(index.Title, "", "tint0",
                                        "<main>\n<nav epub:type=\"toc\" id=\"toc\" aria-labelledby=\"toc-title\">\n<h1 id=\"toc-title\">" + index.Name +
                                            "</h1>\n<ol>\n" + toc + "</ol>\n</nav>\n</main>\n<nav epub:type=\"landmarks\" hidden=\"\" aria-label=\"Puntos de referencia\">\n<ol>\n" +
                                            landmarks + "</ol>\n</nav>\n"))});
    // the book's own rules: the cover's title above its picture, which takes the page's width;
    // the table of contents one entry a line, not laid out as the pages' navigation bar
    members.push_back({Folder + "estilo.css", AsBytes(HtmlStylesheet() + ".cover-title { text-align: center; }\n"
                                                                             "img.cover { display: block; width: 100%; height: auto; }\n"
                                                                             "nav#toc { display: block; }\n")});

    std::string manifest = "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>\n"
                           "<item id=\"estilo\" href=\"estilo.css\" media-type=\"text/css\"/>\n";
    for (const SpineItem& s : spine)
        manifest += "<item id=\"" + s.Id + "\" href=\"" + s.File + "\" media-type=\"application/xhtml+xml\"/>\n";
    for (size_t i = 0; i < BookFiles.size(); ++i) {
        const BookFile& f = BookFiles[i];
        manifest += "<item id=\"f" + std::to_string(i + 1) + "\" href=\"" + f.Name + "\" media-type=\"" + f.MediaType + "\"" +
                    (f.Name == cover ? " properties=\"cover-image\"" : "") + "/>\n";
        members.push_back({Folder + f.Name, f.Data});
    }
    std::string itemrefs;
    for (const SpineItem& s : spine) itemrefs += "<itemref idref=\"" + s.Id + "\"/>\n";
    const std::time_t made = MadeAt();
    const std::string package =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" unique-identifier=\"id\" xml:lang=\"es\">\n"
        "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
        "<dc:identifier id=\"id\">" + Identifier(dir) + "</dc:identifier>\n"
        "<dc:title>" + bookTitle + "</dc:title>\n"
        "<dc:language>es</dc:language>\n"
        "<dc:description>" + index.Description + "</dc:description>\n"
        "<meta property=\"dcterms:modified\">" + Iso8601(made) + "</meta>\n"
        "</metadata>\n<manifest>\n" + manifest + "</manifest>\n<spine>\n" + itemrefs + "</spine>\n</package>\n";
    members.insert(members.begin() + 2, {Folder + "libro.opf", AsBytes(package)});

    Bytes zip;
    std::string error;
    if (!MakeZip(members, made, zip, error) || !WriteOutputFile(outFile, zip, error)) {
        std::fprintf(stderr, "cpz: %s: %s\n", outFile.c_str(), error.c_str());
        return 1;
    }
    return 0;
}

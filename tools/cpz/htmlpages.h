// The pages as HTML, made once for every form of the export: the site (cpz html),
// the single file (cpz html --single-file) and the EPUB (cpz epub). A target says how a
// page names another page and keeps the files it shows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/pack.h"

struct HtmlTarget {
    // The address of a page, for the links that lead to it.
    std::string (*PageAddress)(int16_t page);
    // Keeps a file that a page shows (a picture) under its name and gives the address the
    // page shows it by; "" when it could not be kept (the target reports why).
    std::string (*KeepFile)(const std::string& name, const std::string& mediaType, const Bytes& bytes);
    // Whether the title music, rendered by modrender as WAV (audio/wav), is kept and
    // played by an <audio> on the first page and the index.
    bool Music = true;
};

// One page, its text escaped: the parts each form puts in its own document.
struct HtmlPage {
    std::string Name;          // "Página 3", or a special page's title
    std::string Heading;       // the page's title, its h1
    std::string Title;         // the document's <title>
    std::string Description;
    std::string BodyClass;     // the page's tint
    std::string Header;        // the <header> element
    std::string Main;          // what <main> holds
};

// The alternative texts of the pictures from the source tree (the alt fields of
// its manifest), for the pages made after it; without it the stored captions stand in.
// False, reported, when the manifest cannot be read.
bool ReadHtmlSource(const std::string& sourceDir);
// The export of the issue that ShowIssueOf(dir) opened: the pages in reading order (page
// 1000 last when a link leads there). False, reported, when a page cannot be read.
bool OpenHtmlPages(const std::string& dir, const HtmlTarget& target, std::vector<int16_t>& pages);
bool MakeHtmlPage(int16_t page, HtmlPage& out);
// The index: the title, the contents, every section's pages and the information list.
bool MakeHtmlIndex(HtmlPage& out);
std::string HtmlStylesheet();
// Code page 437 text as escaped UTF-8 (control bytes dropped).
std::string HtmlText(std::string_view cp437);
// A document's head up to </head>: style is the stylesheet's <link> or a <style> element.
std::string HtmlHead(const std::string& title, const std::string& description, const std::string& style);
// The title screen's cover, its two colour halves one above the other as the screen shows
// them, kept by the target under `name`: its address, or "" when the issue has none; alt is
// its alternative text, escaped (the source's texts of both halves; "" without them).
std::string KeepCoverPicture(const std::string& name, std::string& alt);

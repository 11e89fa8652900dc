#!/usr/bin/env python3
"""Checks the single file and the EPUB that cpz made of an issue against the site it made of
the same issue (cpz html): the same pages in the same order, each with the same text and the
same pictures, and every link leading somewhere that exists.

The EPUB: a zip whose every member's CRC holds, the mimetype first, stored, without an extra
field; the container naming the package; the package's metadata (identifier, title, language
es, modified date), a manifest that lists every file and only those, one navigation document
whose table of contents lists every document of the reading order, a cover image that the
cover page shows; links only to documents of the reading order and to their fragments; every document well-formed XHTML in lang es.

The single file: well-nested HTML (the site's music left out), no address but a data: picture or a #fragment that names
an element of the file, each page a section with the page's name as its id, the pictures the
site's PNG files byte for byte, no h1 but the issue's.

Usage: export_check.py [--no-cover] SITEDIR SINGLE.html BOOK.epub (--no-cover: an issue
without the title screen's cover pictures, whose EPUB has no cover). Prints the problems; exit status 1 if any."""
import base64
import html.parser
import os
import posixpath
import re
import sys
import xml.etree.ElementTree as ET
import zipfile

VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "track", "wbr"}
OPF = "{http://www.idpf.org/2007/opf}"
DC = "{http://purl.org/dc/elements/1.1/}"
XHTML = "{http://www.w3.org/1999/xhtml}"
EPUB = "{http://www.idpf.org/2007/ops}"

problems = []


def problem(text):
    problems.append(text)


def squeeze(text):
    return " ".join(text.split())


class Document(html.parser.HTMLParser):
    """What a check needs of a page: its ids, links, pictures, headings, the text of its
    <main> (or of each section of it), nesting faults. The site's music (class "music"),
    which the single file and the EPUB leave out, is passed over."""

    def __init__(self, text):
        super().__init__(convert_charrefs=True)
        self.stack, self.faults, self.ids, self.links, self.images = [], [], set(), [], []
        self.h1 = 0
        self.main_text, self.sections = [], {}
        self.section, self.in_header, self.music = None, 0, 0
        self.feed(text)
        self.close()

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if self.music or "music" in (a.get("class") or "").split():
            self.music += tag not in VOID
            return
        if "id" in a:
            self.ids.add(a["id"])
        if tag == "a" and "href" in a:
            self.links.append(a["href"])
        if tag == "img":
            self.images.append(a)
        if tag == "h1":
            self.h1 += 1
        if tag == "section" and "main" in self.stack:
            self.section = a.get("id")
            self.sections[self.section] = []
        if tag == "header" and self.section is not None:
            self.in_header += 1
        if tag not in VOID:
            self.stack.append(tag)

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)
        if tag not in VOID:
            self.handle_endtag(tag)

    def handle_endtag(self, tag):
        if self.music:
            self.music -= 1
            return
        if not self.stack or self.stack[-1] != tag:
            self.faults.append("</%s> closes %s" % (tag, self.stack[-1] if self.stack else "nothing"))
            return
        self.stack.pop()
        if tag == "section" and "main" in self.stack:
            self.section = None
        if tag == "header" and self.in_header:
            self.in_header -= 1

    def handle_data(self, data):
        if self.music or "main" not in self.stack:
            return
        self.main_text.append(data)
        if self.section is not None and not self.in_header:
            self.sections[self.section].append(data)


def read_text(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def site_pages(site):
    """The site's pages in reading order: from p-2.html along the rel=next links."""
    order, name = [], "p-2.html"
    while name and name not in order:
        order.append(name)
        m = re.search(r'<a rel="next" href="([^"]+)"', read_text(os.path.join(site, name)))
        name = m.group(1) if m else None
    listed = sorted(n for n in os.listdir(site) if re.fullmatch(r"p-?\d+\.html", n))
    if sorted(order) != listed:
        problem("site: the next links reach %s, the folder holds %s" % (order, listed))
    return order


def site_page(site, name):
    doc = Document(read_text(os.path.join(site, name)))
    pictures = []
    for img in doc.images:
        with open(os.path.join(site, img["src"]), "rb") as f:
            pictures.append((f.read(), img.get("alt"), img.get("width"), img.get("height")))
    return squeeze("".join(doc.main_text)), pictures


def check_single(site, pages, path):
    doc = Document(read_text(path))
    for fault in doc.faults:
        problem("%s: %s" % (path, fault))
    if doc.h1 != 1:
        problem("%s: %d h1 elements, not the issue's one" % (path, doc.h1))
    for href in doc.links:
        if not href.startswith("#"):
            problem("%s: a link to %s, outside the file" % (path, href))
        elif href[1:] not in doc.ids:
            problem("%s: a link to %s, which no element has as its id" % (path, href))
    if re.search(r'(?:src|href)="(?!data:|#)', read_text(path).split("</head>", 1)[1]):
        problem("%s: an address that is neither a data: picture nor a fragment" % path)
    wanted = [n[: -len(".html")] for n in pages]
    got = [s for s in doc.sections if s != "inicio"]
    if got != wanted:
        problem("%s: sections %s, the site's pages are %s" % (path, got, wanted))
    inlined = {}
    for img in doc.images:
        m = re.fullmatch(r"data:image/png;base64,([A-Za-z0-9+/=]+)", img.get("src", ""))
        if not m:
            problem("%s: a picture that is not an inlined PNG: %.60s" % (path, img.get("src")))
            continue
        inlined.setdefault(base64.b64decode(m.group(1)), []).append(img)
    for name in pages:
        text, pictures = site_page(site, name)
        section = name[: -len(".html")]
        if squeeze("".join(doc.sections.get(section, []))) != text:
            problem("%s: section %s does not have the text of %s" % (path, section, name))
        for data, alt, width, height in pictures:
            if not any(i.get("alt") == alt and i.get("width") == width and i.get("height") == height
                       for i in inlined.get(data, [])):
                problem("%s: a picture of %s (alt %r) is not inlined as it is" % (path, name, alt))


def check_epub(site, pages, path, cover):
    with zipfile.ZipFile(path) as z:
        bad = z.testzip()
        if bad:
            problem("%s: %s fails its CRC" % (path, bad))
        first = z.infolist()[0]
        with open(path, "rb") as f:
            head = f.read(38 + 20)
        extra = int.from_bytes(head[28:30], "little")
        if (first.filename != "mimetype" or first.compress_type != zipfile.ZIP_STORED or extra != 0
                or first.extra or head[38:] != b"application/epub+zip"):
            problem("%s: the first member is not the mimetype, stored, without an extra field" % path)
        names = set(z.namelist())
        container = ET.fromstring(z.read("META-INF/container.xml"))
        rootfile = container.find(".//{urn:oasis:names:tc:opendocument:xmlns:container}rootfile")
        opf_name = rootfile.get("full-path")
        base = posixpath.dirname(opf_name)
        package = ET.fromstring(z.read(opf_name))
        metadata = package.find(OPF + "metadata")
        identifier = metadata.find(DC + "identifier")
        if package.get("version") != "3.0" or identifier is None or identifier.get("id") != package.get("unique-identifier") \
                or not (identifier.text or "").strip():
            problem("%s: the package is not EPUB 3 with its unique identifier" % path)
        if not (metadata.findtext(DC + "title") or "").strip() or metadata.findtext(DC + "language") != "es":
            problem("%s: no title, or a language other than es" % path)
        modified = [m.text for m in metadata.findall(OPF + "meta") if m.get("property") == "dcterms:modified"]
        if len(modified) != 1 or not re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", modified[0] or ""):
            problem("%s: the modified date is %s" % (path, modified))
        items = {i.get("id"): i for i in package.find(OPF + "manifest")}
        files = {posixpath.join(base, i.get("href")): i for i in items.values()}
        for name in sorted(names - set(files) - {"mimetype", "META-INF/container.xml", opf_name}):
            problem("%s: %s is in the zip but not in the manifest" % (path, name))
        for name in sorted(set(files) - names):
            problem("%s: the manifest lists %s, which the zip lacks" % (path, name))
        spine = [posixpath.join(base, items[r.get("idref")].get("href")) for r in package.find(OPF + "spine")]
        navs = [n for n, i in files.items() if "nav" in (i.get("properties") or "").split()]
        covers = [n for n, i in files.items() if "cover-image" in (i.get("properties") or "").split()]
        if len(navs) != 1 or len(covers) != (1 if cover else 0):
            problem("%s: %d navigation documents and %d cover images" % (path, len(navs), len(covers)))
        page_docs = [posixpath.join(base, n[: -len(".html")] + ".xhtml") for n in pages]
        if [d for d in spine if d in page_docs] != page_docs:
            problem("%s: the reading order does not hold the site's pages in order" % path)
        shown = set()
        for name in sorted(n for n in files if n.endswith(".xhtml") and n in names):
            text = z.read(name).decode("utf-8")
            try:
                root = ET.fromstring(text)
            except ET.ParseError as e:
                problem("%s: %s is not well-formed: %s" % (path, name, e))
                continue
            if root.tag != XHTML + "html" or root.get("lang") != "es" or \
                    root.get("{http://www.w3.org/XML/1998/namespace}lang") != "es":
                problem("%s: %s is not XHTML in lang es" % (path, name))
            doc = Document(text)
            for href in doc.links:
                target, _, fragment = href.partition("#")
                target = posixpath.normpath(posixpath.join(posixpath.dirname(name), target)) if target else name
                if target not in spine:
                    problem("%s: %s links to %s, not a document of the reading order" % (path, name, href))
                elif fragment and target in names and ('id="%s"' % fragment) not in z.read(target).decode("utf-8"):
                    problem("%s: %s links to %s, whose fragment is missing" % (path, name, href))
            for img in doc.images:
                src = posixpath.join(posixpath.dirname(name), img["src"])
                shown.add(src)
                if src not in files or not files[src].get("media-type").startswith("image/"):
                    problem("%s: %s shows %s, no picture of the manifest" % (path, name, img["src"]))
            if name in navs:
                toc = root.find(".//%snav[@%stype='toc']" % (XHTML, EPUB))
                listed = [posixpath.join(base, a.get("href")) for a in toc.iter(XHTML + "a")] if toc is not None else []
                if listed != spine:
                    problem("%s: the table of contents lists %s, the reading order is %s" % (path, listed, spine))
        if covers and covers[0] not in shown:
            problem("%s: no page shows the cover image" % path)
        for site_name, doc_name in zip(pages, page_docs):
            if doc_name not in names:
                continue
            text, pictures = site_page(site, site_name)
            doc = Document(z.read(doc_name).decode("utf-8"))
            if squeeze("".join(doc.main_text)) != text:
                problem("%s: %s does not have the text of %s" % (path, doc_name, site_name))
            got = [(z.read(posixpath.join(base, i["src"])), i.get("alt"), i.get("width"), i.get("height")) for i in doc.images]
            if got != pictures:
                problem("%s: %s does not show the pictures of %s" % (path, doc_name, site_name))


def main():
    args = sys.argv[1:]
    cover = args[:1] != ["--no-cover"]
    if not cover:
        args = args[1:]
    if len(args) != 3:
        print(__doc__)
        return 2
    site, single, book = args
    pages = site_pages(site)
    check_single(site, pages, single)
    check_epub(site, pages, book, cover)
    for p in problems:
        print(p)
    print("%d pages checked in the single file and the EPUB, %d problems" % (len(pages), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

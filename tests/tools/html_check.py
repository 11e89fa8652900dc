#!/usr/bin/env python3
"""Checks the site `cpz html` wrote: every HTML file parses with well-nested tags (and gives no
error or warning in HTML Tidy, where it is installed), no link or image points to a missing file, and for each page with expectations (EXPECTDIR/pN.txt):
every word its text-file stream gives appears in its HTML (words of adapter-conditional
messages may be missing), each heading text is an h1/h2/h3 of the page, each link target is
linked. Usage: html_check.py SITEDIR EXPECTDIR. Prints the problems; exit status 1 if any."""
import html.parser
import os
import re
import shutil
import subprocess
import sys

VOID = {"meta", "link", "img", "br", "hr", "input"}
PLACEHOLDER = re.compile(r"(Figura de la p\u00e1gina|Imagen) -?\d+")


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack, self.problems, self.refs, self.text = [], [], [], []
        self.headings, self.heading = [], None
        self.lang = None

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "html":
            self.lang = a.get("lang")
        # an image says what it shows, in words of its own, unless it only decorates
        if tag == "img" and "alt" not in a:
            self.problems.append("image without alt: %s" % a.get("src"))
        elif tag == "img" and not a["alt"] and "decoration" not in a.get("class", "").split():
            self.problems.append("image with an empty alt that is no decoration: %s" % a.get("src"))
        elif tag == "img" and PLACEHOLDER.fullmatch(a["alt"]):
            self.problems.append("image whose alt is a placeholder: %s: %s" % (a.get("src"), a["alt"]))
        for key in ("href", "src"):
            if key in a:
                self.refs.append(a[key])
        if tag in ("h1", "h2", "h3"):
            self.heading = []
        if tag not in VOID:
            self.stack.append(tag)

    def handle_endtag(self, tag):
        if not self.stack or self.stack[-1] != tag:
            self.problems.append("</%s> closes %s" % (tag, self.stack[-1] if self.stack else "nothing"))
            return
        self.stack.pop()
        if tag in ("h1", "h2", "h3") and self.heading is not None:
            self.headings.append(" ".join("".join(self.heading).split()))
            self.heading = None

    def handle_data(self, data):
        self.text.append(data)
        if self.heading is not None:
            self.heading.append(data)


def words(text):
    return re.findall(r"\w+", text)


def stream_words(raw):
    # a word divided at the end of a line is one word
    lines = raw.replace("\r", "").split("\n")
    joined = ""
    for line in lines:
        s = line.rstrip()
        if len(s) >= 2 and s.endswith("-") and s[-2].isalpha():
            joined += s[:-1]
        else:
            joined += line + "\n"
    return words(joined)


def main(site, expect):
    problems = []
    files = sorted(f for f in os.listdir(site) if f.endswith(".html"))
    if "index.html" not in files:
        problems.append("no index.html")
    for name in files:
        p = Page()
        with open(os.path.join(site, name), encoding="utf-8") as f:
            p.feed(f.read())
        p.close()
        problems += ["%s: %s" % (name, q) for q in p.problems]
        if shutil.which("tidy"):
            r = subprocess.run(["tidy", "-q", "-e", os.path.join(site, name)], capture_output=True, text=True)
            problems += ["%s: tidy: %s" % (name, q) for q in (r.stdout + r.stderr).splitlines() if q.strip()]
        if p.stack:
            problems.append("%s: unclosed %s" % (name, p.stack))
        if p.lang != "es":
            problems.append("%s: lang is %r" % (name, p.lang))
        for ref in p.refs:
            if "://" not in ref and not os.path.exists(os.path.join(site, ref.split("#")[0])):
                problems.append("%s: %s is missing" % (name, ref))
        base = os.path.join(expect, name[:-5])
        if not os.path.exists(base + ".txt"):
            continue
        have = set(words(" ".join(p.text)))
        with open(base + ".txt", encoding="utf-8") as f:
            want = stream_words(f.read())
        optional = set()
        if os.path.exists(base + ".opt"):
            with open(base + ".opt", encoding="utf-8") as f:
                optional = set(words(f.read()))
        # the stream gives a word divided by a soft hyphen at a line's end as two words
        def divided(i):
            return (i + 1 < len(want) and want[i] + want[i + 1] in have) or (i > 0 and want[i - 1] + want[i] in have)
        missing = [w for i, w in enumerate(want) if w not in have and w not in optional and not divided(i)]
        if missing:
            problems.append("%s: words of the page missing: %s" % (name, " ".join(missing[:20])))
        with open(base + ".meta", encoding="utf-8") as f:
            for line in f.read().splitlines():
                kind, _, value = line.partition(" ")
                if kind == "heading" and " ".join(words(value)) not in [" ".join(words(h)) for h in p.headings]:
                    problems.append("%s: heading %r is not an h2/h3 (%r)" % (name, value, p.headings))
                if kind == "link" and value not in p.refs:
                    problems.append("%s: no link to %s" % (name, value))
                if kind == "nolink" and value in p.refs:
                    problems.append("%s: a link to %s, which is no page" % (name, value))
    for q in problems:
        print(q)
    print("%d files checked, %d problems" % (len(files), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))

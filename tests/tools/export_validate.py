#!/usr/bin/env python3
"""Runs a validator over what tests/tools/export_all.sh exported and prints its figures:

  vnu        the Nu HTML checker (tests/web/node_modules/vnu-jar) once over every page of the
             sites, their stylesheets, the single files and the EPUBs' XHTML documents but the
             navigation documents (their epub: attributes belong to EPUB, which epubcheck checks)
  epubcheck  Debian's epubcheck over each EPUB, the books side by side

Every message is listed; any error or warning fails (exit 1). Exit 77 (CTest's skip) when
Java or the validator is missing, except under CI=true, where scripts/setup.sh has installed
them and their absence is a failure.
Usage: export_validate.py vnu|epubcheck EXPORT_DIR"""
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
VNU_JAR = os.path.join(TOP, "tests", "web", "node_modules", "vnu-jar", "build", "dist", "vnu.jar")
EPUBCHECK_JAR = "/usr/share/java/epubcheck.jar"


def missing(what):
    ci = os.environ.get("CI") == "true"
    print("%s: %s (scripts/setup.sh test installs it)" % ("FAIL" if ci else "SKIP", what))
    sys.exit(1 if ci else 77)


def vnu(export):
    files = sorted(glob.glob(os.path.join(export, "*", "site", "*.html")) +
                   glob.glob(os.path.join(export, "*", "site", "*.css")) +
                   glob.glob(os.path.join(export, "*", "single.html")) +
                   [f for f in glob.glob(os.path.join(export, "*", "book", "EPUB", "*.xhtml"))
                    if os.path.basename(f) != "nav.xhtml"])
    run = subprocess.run(["java", "-jar", VNU_JAR, "--format", "json", "--also-check-css"] + files,
                         capture_output=True, text=True)
    report = json.loads(run.stderr or run.stdout)
    counts = {"errors": 0, "warnings": 0, "infos": 0}
    for m in report.get("messages", []):
        kind = m.get("type")
        if kind == "info" and m.get("subType") == "warning":
            counts["warnings"] += 1
        elif kind == "info":
            counts["infos"] += 1
        else:
            counts["errors"] += 1
        print("%s:%s: %s%s: %s" % (os.path.relpath(m.get("url", "").replace("file:", ""), export), m.get("lastLine", "?"),
                                   kind, "/" + m["subType"] if m.get("subType") else "", m.get("message")))
    return "%d files" % len(files), counts


def epubcheck(export):
    books = sorted(glob.glob(os.path.join(export, "*", "book.epub")))
    counts = {"errors": 0, "warnings": 0, "infos": 0}
    with tempfile.TemporaryDirectory() as scratch:
        runs = []
        for i, book in enumerate(books):
            report = os.path.join(scratch, "%d.json" % i)
            runs.append((book, report, subprocess.Popen(["java", "-jar", EPUBCHECK_JAR, "--json", report, book],
                                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)))
        for book, report, run in runs:
            run.wait()
            if not os.path.exists(report):
                print("%s: epubcheck wrote no report (exit %d)" % (book, run.returncode))
                counts["errors"] += 1
                continue
            with open(report, encoding="utf-8") as f:
                for m in json.load(f).get("messages", []):
                    severity = m.get("severity")
                    kind = "warnings" if severity == "WARNING" else "errors" if severity in ("ERROR", "FATAL") else "infos"
                    counts[kind] += 1
                    for at in m.get("locations", []) or [{}]:
                        print("%s: %s %s %s: %s" % (os.path.relpath(book, export), at.get("path", ""), severity, m.get("ID"),
                                                     m.get("message")))
    return "%d books" % len(books), counts


VALIDATORS = {"vnu": (vnu, VNU_JAR), "epubcheck": (epubcheck, EPUBCHECK_JAR)}


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in VALIDATORS:
        print(__doc__)
        return 2
    name, export = sys.argv[1], sys.argv[2]
    check, jar = VALIDATORS[name]
    if not shutil.which("java"):
        missing("no Java runtime (java)")
    if not os.path.exists(jar):
        missing(jar + " is missing")
    started = time.monotonic()
    what, counts = check(export)
    print("%s: %s, %d errors, %d warnings, %d infos, %.1f s" % (name, what, counts["errors"], counts["warnings"],
                                                               counts["infos"], time.monotonic() - started))
    return 1 if counts["errors"] or counts["warnings"] else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env bash
# Exports the sample issues and the test issue in every form for the validators' tests (CTest's fixture
# "exports"): OUT/ISSUE/site/ (cpz html), OUT/ISSUE/single.html (cpz html --single-file),
# OUT/ISSUE/book.epub (cpz epub) and OUT/ISSUE/book/, the EPUB unpacked for the browser.
#   tests/tools/export_all.sh BUILD OUT
set -euo pipefail
build="$1"
out="$2"
rm -rf "$out"
top="$(cd "$(dirname "$0")/../.." && pwd)"
# each issue with its source tree, which gives the pictures their alternative texts
for pair in issue:issue issue21:issue21 testissue:tests/issue; do
  issue="${pair%%:*}"
  source="$top/${pair#*:}"
  dir="$out/$issue"
  mkdir -p "$dir"
  "$build/cpz" html --source "$source" "$build/$issue" "$dir/site"
  "$build/cpz" html --single-file --source "$source" "$build/$issue" "$dir/single.html"
  "$build/cpz" epub --source "$source" "$build/$issue" "$dir/book.epub"
  python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$dir/book.epub" "$dir/book"
  echo "$issue: $(ls "$dir/site" | wc -l) files of the site, single.html, book.epub"
done

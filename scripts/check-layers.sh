#!/usr/bin/env bash
# Fails when an #include points up the layers of docs/architecture.md: every file of a
# layer (or tool) may include its own folder and the layers listed for it, nothing else.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"

declare -A allowed=(
  [platform]="platform"
  [base]="base platform"
  [store]="store base platform"
  [sound]="sound store base platform"
  [toolkit]="toolkit store base platform"
  [layout]="layout toolkit store base platform"
  [notes]="notes layout toolkit store base platform"
  [print]="print layout toolkit store base platform"
  [shell]="shell notes print sound layout toolkit store base platform"
  [tools/modrender]="sound store base platform"
  [tools/cpz]="print notes layout toolkit store base platform"
  [tools/graphdemo]="toolkit store base platform"
  [tools/common]=""
)

bad=0
for where in "${!allowed[@]}"; do
  dir=src/$where
  [ -d "$dir" ] || dir=$where
  [ -d "$dir" ] || continue
  while IFS=: read -r file line text; do
    target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]+"([^/"]+)\/.*/\1/' <<<"$text")
    [ "$target" = "$text" ] && continue          # an include of the file's own folder
    ok=0
    for layer in ${allowed[$where]}; do [ "$target" = "$layer" ] && ok=1; done
    if [ $ok -eq 0 ]; then
      echo "$file:$line: $where may not include $target (it sits above): $text"
      bad=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' "$dir" --include='*.cpp' --include='*.h' || true)
done
# Where the reader is has one writer: the navigator (and a demo that shows a bookmark sign).
while IFS=: read -r file line text; do
  case "$file" in
    src/base/state.cpp|src/shell/navigator.cpp|tools/graphdemo/*) ;;
    *) echo "$file:$line: only the navigator writes the navigation record: $text"; bad=1 ;;
  esac
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"base/navigation.h"' src tools --include='*.cpp' --include='*.h' || true)
if [ $bad -ne 0 ]; then
  echo "Includes must point down the layers (docs/architecture.md)." >&2
  exit 1
fi
# The shown issue has one owner, a program's start-up: in the programs' own code only the
# reader's start-up, the shelf's start-up screen (which shows each issue while it draws its
# title picture) and cpz's opening of the issue a command reads (tools/cpz/reading.cpp)
# set it (tests, benchmarks and harnesses show their own).
while IFS=: read -r file line text; do
  case "$file" in
    src/shell/startup.cpp|src/shell/shelf.cpp|src/store/currentissue.h|src/store/currentissue.cpp|tools/cpz/reading.cpp) ;;
    *) echo "$file:$line: only a program's start-up shows an issue: $text"; bad=1 ;;
  esac
done < <(grep -rn 'SetCurrentIssue' src tools --include='*.cpp' --include='*.h' || true)
if [ $bad -ne 0 ]; then
  echo "SetCurrentIssue belongs to a program's start-up (docs/architecture.md)." >&2
  exit 1
fi
# Inside a layer the files call one way: the host sits on top of the virtual PC's devices,
# which reach it only through HostCalls (platform/hostpoll.h), and opening an issue sits
# on top of the store's records, sections and messages. No file below includes them.
declare -A onTop=(
  [platform/host.h]="src/platform/host.cpp src/platform/backend_sdl.cpp src/platform/backend_web.cpp"
  [store/issue.h]="src/store/issue.cpp src/store/issuedata.h src/store/issuedata.cpp src/store/shelf.h src/store/shelf.cpp src/store/textsearch.h src/store/textsearch.cpp"
)
for header in "${!onTop[@]}"; do
  layer=src/${header%%/*}
  while IFS=: read -r file line text; do
    case " ${onTop[$header]} " in *" $file "*) continue ;; esac
    echo "$file:$line: $header sits on top of its layer; a file below it may not include it: $text"; bad=1
  done < <(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"$header\"" "$layer" --include='*.cpp' --include='*.h' || true)
done
while IFS=: read -r file line text; do
  [ "$file" = src/platform/host.cpp ] && continue
  echo "$file:$line: only the host fills HostCalls: $text"; bad=1
done < <(grep -rnE '\bHostCalls[[:space:]]*=[^=]' src --include='*.cpp' --include='*.h' || true)
if [ $bad -ne 0 ]; then
  echo "Files of one layer call one way (docs/architecture.md)." >&2
  exit 1
fi
# The shell reads what a drawing returned (ShownPage(), ShownItems()), not the state the
# layout keeps while it draws a page.
while IFS=: read -r file line text; do
  echo "$file:$line: the shell reads the drawing result, not the layout's drawing state: $text"; bad=1
done < <(grep -rnP '(?<!["\w])(PageZoomable|PageInterrupted)(?!["\w])' src/shell --include='*.cpp' --include='*.h' || true)
if [ $bad -ne 0 ]; then
  echo "The shell takes the page's zoom and interruption from ShownPage() (docs/architecture.md)." >&2
  exit 1
fi
echo "Every include points down the layers; only start-up shows an issue; the shell reads the drawing result."

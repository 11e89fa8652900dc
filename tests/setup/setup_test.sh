#!/bin/bash
# Runs ./run, ./run --web and ./test of a copy of the source tree with apt-get, sudo, dpkg
# and dpkg-query replaced by recorders that find no package installed, and checks which
# packages each entry point asks for, that it says so first, and what a failed install shows.
#   setup_test.sh SOURCE_DIR
set -uo pipefail
source_dir="$1"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/reader_setup.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The entry points and their scripts, alone: nothing is built.
tree="$scratch/tree"
mkdir -p "$tree/scripts" "$tree/tests/web" "$tree/fuzz"
cp "$source_dir/run" "$source_dir/test" "$tree/"
cp "$source_dir"/scripts/*.sh "$tree/scripts/"
cp "$source_dir/tests/web/package.json" "$tree/tests/web/"

# A PATH of recorders and of the few tools the scripts use; node and npm are not on it, so
# the set-up asks for their packages.
bin="$scratch/bin"
mkdir "$bin"
for tool in bash env dirname grep cat rm tail tr sort head sed nproc mktemp; do
  ln -s "$(command -v "$tool")" "$bin/$tool"
done
record="$scratch/record"
cat >"$bin/apt-get" <<REC
#!/bin/bash
echo "apt-get \$*" >>"$record"
case "\$1" in
  update) echo "Reading package lists..."; exit 0 ;;
  install) echo "Reading package lists..."; echo "Building dependency tree..."
           echo "E: Unable to locate package \${@: -1}"; exit 100 ;;
esac
REC
cat >"$bin/sudo" <<REC
#!/bin/bash
echo "sudo \$*" >>"$record"
exec env "\$@"
REC
cat >"$bin/dpkg-query" <<REC
#!/bin/bash
echo "dpkg-query \$*" >>"$record"
echo "dpkg-query: no packages found matching \${@: -1}" >&2
exit 1
REC
cat >"$bin/dpkg" <<REC
#!/bin/bash
echo "dpkg \$*" >>"$record"
echo "dpkg: package '\${@: -1}' is not installed" >&2
exit 1
REC
cat >"$bin/id" <<REC
#!/bin/bash
echo "\$FAKE_UID"
REC
chmod +x "$bin"/*

# Runs an entry point as the user FAKE_UID; fills out, status and asked (the packages of
# the apt-get install, one a line, sorted).
run_entry() {
  local uid="$1"
  shift
  : >"$record"
  out="$(cd "$scratch" && env -i PATH="$bin" HOME="$scratch" TMPDIR="$scratch" FAKE_UID="$uid" \
         "$tree/$@" </dev/null 2>&1)"
  status=$?
  asked="$(grep '^apt-get install' "$record" | tr ' ' '\n' | grep -v -e '^-' -e '^apt-get$' -e '^install$' | sort)"
}

has() { grep -qx "$2" <<<"$1"; }

RUN_PACKAGES="build-essential cmake libpng-dev libsdl2-dev pkg-config zlib1g-dev"
WEB_PACKAGES="emscripten nodejs"
TEST_PACKAGES="chromium clang default-jre-headless epubcheck groff-base libbenchmark-dev libclang-rt-14-dev libgmock-dev libgtest-dev lintian npm python3 tecnoballz-data tidy xdotool xvfb"

# Each entry point as root: exactly the reader's packages for ./run; the web build's on top
# for ./run --web, without any package of the tests; ./test all of them.
for entry in "run" "run --web" "test"; do
  run_entry 0 $entry
  case "$entry" in
    run) want="$RUN_PACKAGES"; must_not="$WEB_PACKAGES $TEST_PACKAGES" ;;
    "run --web") want="$RUN_PACKAGES $WEB_PACKAGES"; must_not="$TEST_PACKAGES" ;;
    test) want="$RUN_PACKAGES $WEB_PACKAGES $TEST_PACKAGES"; must_not="" ;;
  esac
  for p in $want; do has "$asked" "$p" || fail "./$entry does not ask for $p"; done
  for p in $must_not; do has "$asked" "$p" && fail "./$entry asks for $p, which it does not need"; done
  if [ "$entry" = run ] && [ "$asked" != "$(tr ' ' '\n' <<<"$RUN_PACKAGES")" ]; then
    fail "./run asks for more than the reader needs: $(echo $asked)"
  fi
  grep -q '^sudo' "$record" && fail "./$entry uses sudo as root"
  grep -q '^apt-get update' "$record" || fail "./$entry does not update the package lists"
  # It names what it is about to install before it installs it.
  for p in $want; do grep -q "^  $p: " <<<"$out" || fail "./$entry does not say that it installs $p"; done
  grep -q "^\./$entry needs [0-9]* Debian package(s)" <<<"$out" || fail "./$entry does not announce the packages"
  # A failed install stops it with the line that says why, and nothing is built.
  [ "$status" -ne 0 ] || fail "./$entry goes on after a failed install"
  grep -qx "Set-up failed while installing the packages: E: Unable to locate package .*" <<<"$out" ||
    fail "./$entry does not show apt-get's error line"
  grep -q "Building dependency tree" <<<"$out" && fail "./$entry shows apt-get's chatter"
  grep -q "Building the reader" <<<"$out" && fail "./$entry builds after a failed install"
  echo "./$entry asks for: $(echo $asked)"
  [ "$entry" = run ] && printf "%s\n" "--- what ./run showed:" "$out" "---"
done

# Not root: through sudo; without sudo, the command to run as root, and nothing installed.
run_entry 1000 run
grep -q '^sudo env DEBIAN_FRONTEND=noninteractive apt-get install' "$record" || fail "./run as a user does not use sudo"
grep -q "sudo may ask for your password" <<<"$out" || fail "./run as a user does not say it uses sudo"
mv "$bin/sudo" "$scratch/sudo"
run_entry 1000 run
[ "$status" -eq 1 ] || fail "./run without sudo ends with $status"
grep -q '^apt-get' "$record" && fail "./run without sudo ran apt-get"
grep -q "^  apt-get update && apt-get install -y build-essential" <<<"$out" || fail "./run without sudo does not give the command: $out"
mv "$scratch/sudo" "$bin/sudo"

# An install that works: a line for each package set up, then only the reader is built
# (cmake is a recorder too), and without a display ./run says how to go on.
cat >"$bin/apt-get" <<REC
#!/bin/bash
echo "apt-get \$*" >>"$record"
[ "\$1" = install ] && for p in libfoo1 libsdl2-dev; do echo "Unpacking \$p ..."; echo "Setting up \$p (1.0) ..."; done
exit 0
REC
cat >"$bin/cmake" <<REC
#!/bin/bash
echo "cmake \$*" >>"$record"
REC
chmod +x "$bin/apt-get" "$bin/cmake"
ln -s "$(command -v mkdir)" "$bin/mkdir"
run_entry 0 run
grep -qx "  set up libsdl2-dev (2)" <<<"$out" || fail "./run shows no progress of the install: $out"
grep -q "Unpacking" <<<"$out" && fail "./run shows apt-get's chatter"
grep -qx "The packages are installed." <<<"$out" || fail "./run does not say that the install is done"
grep -q -- "--build .* --target reader sample_issue sample_music sample_issue21$" "$record" || fail "./run builds more than the reader and its two sample issues: $(cat "$record")"
grep -q "^cmake .*-DREADER_TESTS=ON" "$record" && fail "./run asks for the tests"
grep -q "No display found" <<<"$out" || fail "./run without a display does not say so: $out"

# Every package found: nothing is asked of apt-get.
cat >"$bin/dpkg-query" <<REC
#!/bin/bash
echo "dpkg-query \$*" >>"$record"
printf 'install ok installed'
REC
run_entry 0 run
grep -q '^apt-get' "$record" && fail "./run runs apt-get when everything is installed"
grep -q "Debian package" <<<"$out" && fail "./run announces packages when everything is installed"

echo "$failures failure(s)"
[ "$failures" -eq 0 ]

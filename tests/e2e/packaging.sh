#!/usr/bin/env bash
# The game as a package installs it: --help and --version answer without a
# terminal, anything else gets the usage line; `cmake --install` into a fresh
# prefix lays out the program, the paragraph file, the manual page and the
# package's documents, and the installed program started in an empty
# directory finds its paragraph file, shows the menu and leaves through EXIT.
# The build tree's program does the same from anywhere. The program is
# built hardened, and the Debian package passes lintian without an error or
# a hardening tag.
set -u
source "$(dirname "$0")/tmux_helpers.bash"
e2e_init "$@"
# The program is built into games/ of the build directory, as installed.
BUILD=$(dirname "$BIN")
[[ -f $BUILD/cmake_install.cmake ]] || BUILD=$(dirname "$BUILD")

no_data_files() { [[ -z $(ls -A "$1") ]]; }
mkdir -p "$TMP/quiet"

# ---- The two options, without a terminal ----
(cd "$TMP/quiet" && "$BIN" --version </dev/null >version.out 2>version.err)
status=$?
[[ $status == 0 ]] || fail "--version: status $status, expected 0"
[[ $(cat "$TMP/quiet/version.out") == "fingerfall Version 1.2" ]] ||
  fail "--version printed: $(cat "$TMP/quiet/version.out")"
[[ ! -s $TMP/quiet/version.err ]] || fail "--version wrote on stderr: $(cat "$TMP/quiet/version.err")"

(cd "$TMP/quiet" && "$BIN" --help </dev/null >help.out 2>help.err)
status=$?
[[ $status == 0 ]] || fail "--help: status $status, expected 0"
[[ ! -s $TMP/quiet/help.err ]] || fail "--help wrote on stderr: $(cat "$TMP/quiet/help.err")"
for needle in "touch-typing" "Esc" "Ctrl-S or Alt-S" "monochrome" "skip the title" \
  FF-P0.TYP FF-C.TYP FF-H0.TYP FF-P1.TYP FF-H2.TYP FF-H27.TYP "--layout" "--progress" "--progress --all" fingerfall-history-us.tsv dvorak colemak "de (German)" "EXIT" "SDL_AUDIODRIVER=dummy" "escape-time 10"; do
  grep -qF -- "$needle" "$TMP/quiet/help.out" || fail "--help does not mention '$needle'"
done
long=$(awk 'length > 79' "$TMP/quiet/help.out")
[[ -z $long ]] || fail "--help has lines wider than 79 columns: $long"
rm -f "$TMP"/quiet/*

# A stdout that cannot be written must not look like success.
if [[ -w /dev/full ]]; then
  "$BIN" --help </dev/null >/dev/full 2>"$TMP/full.err"
  status=$?
  [[ $status == 1 ]] || fail "--help into a full device: status $status, expected 1"
  [[ -s $TMP/full.err ]] || fail "--help into a full device said nothing on stderr"
fi

# Every other command line: one usage line on stderr, nothing on stdout,
# status 2. Each case is one line of arguments, split on blanks ('' is an
# empty argument).
while read -r -a args; do
  [[ ${args[0]} == "''" ]] && args=("")
  (cd "$TMP/quiet" && "$BIN" "${args[@]}" </dev/null >bad.out 2>bad.err)
  status=$?
  what="arguments '${args[*]}'"
  [[ $status == 2 ]] || fail "$what: status $status, expected 2"
  [[ ! -s $TMP/quiet/bad.out ]] || fail "$what: something was written on stdout"
  [[ $(wc -l <"$TMP/quiet/bad.err") == 1 ]] || fail "$what: stderr is not one line: $(cat "$TMP/quiet/bad.err")"
  grep -qxF "usage: fingerfall [--window [--mono]] [--layout LAYOUT] | --progress [--all] [--layout LAYOUT] | --help | --version" "$TMP/quiet/bad.err" ||
    fail "$what: not the usage line: $(cat "$TMP/quiet/bad.err")"
  rm -f "$TMP"/quiet/bad.*
done <<'EOF'
--frobnicate
-h
-V
help
''
--help --version
--version extra
--HELP
--layout us extra
--progress extra
--progress --window
--progress --all extra
--all --progress
--all
--mono
--mono --window
--window --mono extra
EOF
# A layout that does not exist, or none given: one line that names the
# layouts, status 2, nothing written.
while read -r -a args; do
  (cd "$TMP/quiet" && "$BIN" "${args[@]}" </dev/null >bad.out 2>bad.err)
  status=$?
  what="arguments '${args[*]}'"
  [[ $status == 2 ]] || fail "$what: status $status, expected 2"
  [[ ! -s $TMP/quiet/bad.out && $(wc -l <"$TMP/quiet/bad.err") == 1 ]] || fail "$what: not one line on stderr"
  grep -q "us, dvorak" "$TMP/quiet/bad.err" || fail "$what: the message does not name the layouts: $(cat "$TMP/quiet/bad.err")"
  rm -f "$TMP"/quiet/bad.*
done <<'EOF'
--layout
--layout qwertz
--layout=
--layout US
--layout=dvorak --layout azerty
EOF
no_data_files "$TMP/quiet" || fail "a run that did not play left files: $(ls -A "$TMP/quiet")"

# ---- cmake --install into a fresh prefix ----
[[ -f $BUILD/cmake_install.cmake ]] || fail "$BUILD is not a CMake build directory"
PREFIX=$TMP/prefix
cmake --install "$BUILD" --prefix "$PREFIX" >"$TMP/install.log" 2>&1 ||
  fail "cmake --install failed: $(tail -5 "$TMP/install.log")"
[[ -x $PREFIX/games/fingerfall ]] || fail "games/fingerfall was not installed"
for p in "$SRC"/data/FF-P*.TYP; do
  cmp -s "$p" "$PREFIX/share/games/fingerfall/$(basename "$p")" ||
    fail "share/games/fingerfall/$(basename "$p") is missing or differs from data/$(basename "$p")"
done
zcat "$PREFIX/share/man/man6/fingerfall.6.gz" 2>/dev/null | cmp -s "$SRC/man/fingerfall.6" - ||
  fail "share/man/man6/fingerfall.6.gz is missing or differs from man/fingerfall.6"
cmp -s "$SRC/packaging/copyright" "$PREFIX/share/doc/fingerfall/copyright" ||
  fail "share/doc/fingerfall/copyright is missing or differs from packaging/copyright"
zcat "$PREFIX/share/doc/fingerfall/changelog.gz" 2>/dev/null | cmp -s "$SRC/packaging/changelog" - ||
  fail "share/doc/fingerfall/changelog.gz is missing or differs from packaging/changelog"
cmp -s "$SRC/data/fingerfall.desktop" "$PREFIX/share/applications/fingerfall.desktop" ||
  fail "share/applications/fingerfall.desktop is missing or differs"
cmp -s "$SRC/data/fingerfall.svg" "$PREFIX/share/icons/hicolor/scalable/apps/fingerfall.svg" ||
  fail "share/icons/hicolor/scalable/apps/fingerfall.svg is missing or differs"
if command -v man >/dev/null 2>&1; then
  page=$(MANWIDTH=80 man -l "$PREFIX/share/man/man6/fingerfall.6.gz" 2>&1)
  if ! grep -q "^NAME" <<<"$page" || ! grep -qE "fingerfall +- touch-typing tutor" <<<"$page"; then
    fail "man -l does not render the page: $(head -5 <<<"$page")"
  fi
fi

# The installed program names the data file it falls back to.
"$PREFIX/games/fingerfall" --help </dev/null >"$TMP/installed-help.out" 2>&1 ||
  fail "the installed --help failed"
grep -qF "$PREFIX/share/games/fingerfall/FF-P0.TYP" "$TMP/installed-help.out" ||
  fail "the installed --help does not name $PREFIX/share/games/fingerfall/FF-P0.TYP"
# So does the build tree's, and the file it names is there.
named=$("$BUILD/fingerfall" --help </dev/null | grep -o '/[^ ]*/FF-P0.TYP')
[[ -f $named ]] || fail "the build tree's --help names $named, which does not exist"

# ---- The installed program in an empty directory ----
# Reached through a symbolic link from elsewhere, as a link in ~/bin would be:
# the lookup follows it to the installation.
mkdir -p "$TMP/empty" "$TMP/links"
ln -s "$PREFIX/games/fingerfall" "$TMP/links/fingerfall"
play_program() {
  rm -f "$TMP/status" "$TMP/run.err"
  start_session 80 25 "cd '$TMP/empty' && SDL_AUDIODRIVER=dummy sh -c 'echo \$\$ >\"$TMP/pid\"; exec \"\$0\"' '$1' 2>'$TMP/run.err'; echo \$? >'$TMP/status'; exec sleep 120"
}

# Menu, EXIT, and the two files in the current directory: the paragraph
# file was only read from beside the program, never copied here.
plays_in_an_empty_directory() {
  local what=$1 program=$2
  rm -rf "$TMP/empty" && mkdir -p "$TMP/empty"
  play_program "$program"
  wait_until 20 screen_has PLAY || fail "$what did not show the menu (stderr: $(cat "$TMP/run.err" 2>/dev/null))"
  screen_has EXIT || fail "$what: the menu has no EXIT"
  # Down five times from INTRODUCTION reaches EXIT.
  tm send-keys -t ff Down Down Down Down Down Enter
  wait_until 20 file_present "$TMP/status" || fail "$what did not exit after EXIT"
  [[ $(cat "$TMP/status") == 0 ]] || fail "$what: status $(cat "$TMP/status"), expected 0"
  [[ $(ls -A "$TMP/empty" | tr '\n' ' ') == "FF-C.TYP FF-H0.TYP " ]] ||
    fail "$what: the empty directory now holds: $(ls -A "$TMP/empty" | tr '\n' ' '), expected FF-C.TYP FF-H0.TYP"
  [[ $(file_size "$TMP/empty/FF-C.TYP") == 10 ]] || fail "$what: FF-C.TYP is $(file_size "$TMP/empty/FF-C.TYP") bytes, expected 10"
  [[ $(file_size "$TMP/empty/FF-H0.TYP") == 432 ]] || fail "$what: FF-H0.TYP is $(file_size "$TMP/empty/FF-H0.TYP") bytes, expected 432"
  tm kill-server >/dev/null 2>&1
}
plays_in_an_empty_directory "the installed program" "$TMP/links/fingerfall"
# The build tree's program, started as the README says, from elsewhere.
plays_in_an_empty_directory "build/fingerfall" "$BUILD/fingerfall"

# Without the installed copy and without a local one: "File not found",
# then which file was looked for where; no file is left behind.
rm -f "$PREFIX/share/games/fingerfall/FF-P0.TYP" "$TMP"/empty/*
play_program "$TMP/links/fingerfall"
wait_until 20 file_present "$TMP/status" || fail "without any paragraph file the program did not end"
[[ $(cat "$TMP/status") == 1 ]] || fail "without any paragraph file: status $(cat "$TMP/status"), expected 1"
[[ $(head -1 "$TMP/run.err") == "File not found" ]] || fail "without any paragraph file: stderr says $(cat "$TMP/run.err")"
where=$(sed -n 2p "$TMP/run.err")
for needle in FF-P0.TYP "$TMP/empty" "$PREFIX/share/games/fingerfall/FF-P0.TYP"; do
  [[ $where == *"$needle"* ]] || fail "without any paragraph file: the second line does not name $needle: $where"
done
[[ -z $(ls -A "$TMP/empty") ]] || fail "a start-up that stopped left: $(ls -A "$TMP/empty")"
tm kill-server >/dev/null 2>&1

# ---- Hardened as Debian builds its games ----
# Every build but the sanitizers' is: position-independent, its relocations
# read-only and bound at start, a stack protector; and where the optimiser
# runs (all but Debug) the checked variants of the C library's calls.
cached() { sed -n "s/^$1:[A-Z]*=//p" "$BUILD/CMakeCache.txt"; }
hardened=yes fortified=yes
[[ $(cached FF_SANITIZE) == ON ]] && hardened= fortified=
[[ $(cached CMAKE_BUILD_TYPE) == Debug ]] && fortified=
if [[ $hardened ]]; then
  readelf -hW "$BIN" | grep -q 'Type: *DYN' || fail "the program is not position-independent"
  readelf -lW "$BIN" | grep -q GNU_RELRO || fail "the program has no read-only relocations (RELRO)"
  readelf -dW "$BIN" | grep -qE 'BIND_NOW|FLAGS_1.* NOW' || fail "the program's symbols are not bound at start (BIND_NOW)"
  symbols=$(readelf --dyn-syms -W "$BIN")
  grep -q __stack_chk_fail <<<"$symbols" || fail "the program has no stack protector"
  if [[ $fortified ]]; then
    grep -qE '__[a-z_]+_chk@' <<<"$symbols" || fail "the program calls none of the C library's checked functions (_FORTIFY_SOURCE)"
  fi
fi

# ---- The Debian package ----
if command -v lintian >/dev/null 2>&1 && command -v cpack >/dev/null 2>&1; then
  cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$TMP/deb" >"$TMP/cpack.log" 2>&1 ||
    fail "cpack failed: $(tail -5 "$TMP/cpack.log")"
  deb=$(ls "$TMP"/deb/*.deb)
  lintian --pedantic --display-info --fail-on error "$deb" >"$TMP/lintian.log" 2>&1 ||
    fail "lintian finds errors in the package: $(grep '^E:' "$TMP/lintian.log" | tr '\n' ' ')"
  if [[ $hardened ]]; then
    unhardened=$(grep ' hardening-' "$TMP/lintian.log" | { [[ $fortified ]] && cat || grep -v no-fortify-functions; })
    [[ -z $unhardened ]] || fail "lintian finds the package unhardened: $(tr '\n' ' ' <<<"$unhardened")"
  fi
  dpkg-deb -c "$deb" | grep " ./usr/games/fingerfall$" >/dev/null || fail "the package has no /usr/games/fingerfall"
else
  echo "SKIP: the Debian package: lintian or cpack is not installed"
fi
echo "PASS: packaging"

#!/bin/sh
# The make rules of the README and the man page: a clean source gives an up
# to date HEX file; a faulty one fails the build, and .DELETE_ON_ERROR takes
# its HEX file away, so the next make tries again instead of taking the
# faulty object for up to date. The out-of-tree rule (-q -o build) keeps the
# log to the errors.
#
# usage: make_rule.sh PELLUX
set -eu
skip() { echo "SKIP: $*"; [ -z "${PELLUX_REQUIRE_ALL:-}" ] || { echo "FAIL: PELLUX_REQUIRE_ALL is set"; exit 1; }; exit 77; }
command -v make >/dev/null 2>&1 || skip "make is not installed"
pellux=$(realpath "$1")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/pellux-make.XXXXXX")
trap 'rm -rf "$scratch"' EXIT INT TERM
cd "$scratch"
fail() { echo "FAIL: $*"; exit 1; }

printf '.DELETE_ON_ERROR:\n%%.hex: %%.asm\n\t%s $*\n' "$pellux" >Makefile
mkdir src
printf '        ORG     100H\nSTART:  JMP     START\n        END     START\n' >src/good.asm
printf '        ORG     100H\nSTART:  JMP     NOWHERE\n        END     START\n' >src/bad.asm

make -s src/good.hex >log 2>&1 || { cat log; fail "make did not build src/good.hex"; }
[ -f src/good.hex ] || fail "no src/good.hex"
make -q src/good.hex || fail "src/good.hex is not up to date after the build"

if make -s src/bad.hex >log 2>&1; then fail "make succeeded on a faulty source"; fi
[ ! -e src/bad.hex ] || fail "the HEX file of the failed run is still there"
[ -f src/bad.lst ] || fail "the listing of the failed run is gone"
if make -q src/bad.hex; then fail "the failed target looks up to date"; fi

printf '.DELETE_ON_ERROR:\nbuild/%%.hex: src/%%.asm\n\t%s -q -o build $<\n' "$pellux" >Makefile
mkdir build
chmod a-w src
make -s build/good.hex >log 2>&1 || { cat log; fail "make did not build build/good.hex"; }
[ -s log ] && { cat log; fail "a clean quiet build printed the above"; }
[ -f build/good.hex ] && [ -f build/good.lst ] || fail "no build/good.hex and build/good.lst"
make -q build/good.hex || fail "build/good.hex is not up to date after the build"
if make -s build/bad.hex >log 2>&1; then fail "make succeeded on a faulty source"; fi
[ ! -e build/bad.hex ] || fail "the HEX file of the failed out-of-tree run is still there"
[ -f build/bad.lst ] || fail "the listing of the failed out-of-tree run is gone"
grep -q '^src/bad.asm:2: error: Unknown operand type \[NOWHERE\]$' log || { cat log; fail "the quiet log lacks the error"; }
[ "$(grep -c 'NOWHERE' log)" = 1 ] || { cat log; fail "the quiet log gives the error more than once"; }
grep -q -e 'Name of' -e 'Error(s)' log && { cat log; fail "the quiet log holds more than the errors"; }
chmod u+w src
echo "ok"

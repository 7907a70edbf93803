#!/bin/sh
# The command line of the real binary: --gnu-errors lines on standard error
# (the source as typed, the line numbers of the listing, source bytes as
# glyphs), nothing on standard error without it, --help, --version and an
# unknown option.
#
# usage: cli.sh PELLUX
set -eu
pellux=$(realpath "$1")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/pellux-cli.XXXXXX")
trap 'rm -rf "$scratch"' EXIT INT TERM
cd "$scratch"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
esc=$(printf '\033')

# TITLE and EJECT lines take no line number, so the listing numbers (and
# the reports) run behind the lines of the file from line 2 on.
mkdir sub
cat >sub/bad.asm <<EOF
        TITLE   FAULTS FOR THE EDITOR
START:  MVI     A,0-1
        EJECT
        JMP     NOWHERE
        LXI     PSW,1
        JMP     Q${esc}[2J
        FOO
EOF
cat >expected <<'EOF'
sub/bad:1: error: Operand value too large for 1-byte
sub/bad:2: error: Unknown operand type [NOWHERE]
sub/bad:3: error: Invalid register pair specified
sub/bad:3: error: Too many operands
sub/bad:4: error: Unknown operand type [Q←[2J]
sub/bad:5: error: Syntax Error: FOO unknown op-code
sub/bad:5: error: END statement not found at end of source file
EOF

run() {  # run EXPECTED_STATUS ARGUMENTS...: stdout to ./out, stderr to ./err
  want=$1
  shift
  status=0
  SOURCE_DATE_EPOCH=0 "$pellux" "$@" >out 2>err </dev/null || status=$?
  [ "$status" -eq "$want" ] || fail "pellux $*: status $status, $want expected"
}

run 1 --gnu-errors sub/bad
cmp -s err expected || { fail "--gnu-errors wrote:"; cat err; }
grep -q "$esc" err && fail "--gnu-errors passed an Esc byte through"
# The same faults, numbers and order as the listing's error lines.
sed -n 's/^\*\*\*\*\(.*\) in \([0-9]*\)  below\.\r$/sub\/bad:\2: error: \1/p' sub/bad.lst |
  sed "s/$esc/←/" >from_listing
cmp -s from_listing expected || { fail "the listing's errors differ from the reports:"; cat from_listing; }
cp sub/bad.lst with_option.lst

run 1 sub/bad
[ -s err ] && { fail "without --gnu-errors standard error holds:"; cat err; }
cmp -s sub/bad.lst with_option.lst || fail "--gnu-errors changed the listing"

# The name as typed, here with its extension; options may follow the name.
run 1 sub/bad.asm --gnu-errors
[ "$(head -n 1 err)" = "sub/bad.asm:1: error: Operand value too large for 1-byte" ] ||
  fail "with the extension typed, the first report is: $(head -n 1 err)"

printf '        NOP\n        END\n' >good.asm
run 0 --gnu-errors good
[ -s err ] && fail "a clean source gave reports: $(cat err)"

run 0 --help
for option in --gnu-errors --help -h --version; do
  grep -q -- "$option" out || fail "--help does not list $option"
done
[ -s err ] && fail "--help wrote to standard error"
run 0 -h
run 0 --version
grep -q '^pellux [0-9]' out || fail "--version printed: $(cat out)"

rm -f good.lst good.hex
run 2 --no-such-option good
grep -q -- '--no-such-option' err || fail "the unknown option is not named on standard error"
[ -e good.lst ] || [ -e good.hex ] && fail "an unknown option still assembled"
run 2 -x good
run 2 good good
run 2 no_such_source
grep -q 'NO_SUCH_SOURCE.ASM not found' err || fail "a missing source gave: $(cat err)"

[ "$failures" -eq 0 ] || exit 1
echo "ok"

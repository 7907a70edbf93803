#!/bin/sh
# The command line of the real binary: --gnu-errors lines on standard error
# (the file opened, the line in that file, source bytes as glyphs), nothing
# on standard error without it, --help, --version, -q, -o and an unknown
# option.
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

# TITLE and EJECT lines take no listing number, so the listing's numbers
# run behind the lines of the file; the reports give the lines of the file.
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
sub/bad.asm:2: error: Operand value too large for 1-byte
sub/bad.asm:4: error: Unknown operand type [NOWHERE]
sub/bad.asm:5: error: Invalid register pair specified
sub/bad.asm:5: error: Too many operands
sub/bad.asm:6: error: Unknown operand type [Q←[2J]
sub/bad.asm:7: error: Syntax Error: FOO unknown op-code
sub/bad.asm:7: error: END statement not found at end of source file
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
cp expected gnu_expected
grep -q "$esc" err && fail "--gnu-errors passed an Esc byte through"
# The same faults in the same order as the listing's error lines, which
# keep the listing's numbers.
sed -n 's/^\*\*\*\*\(.*\) in \([0-9]*\)  below\.\r$/\2: \1/p' sub/bad.lst | sed "s/$esc/←/" >from_listing
cat >listing_expected <<'EOF'
1: Operand value too large for 1-byte
2: Unknown operand type [NOWHERE]
3: Invalid register pair specified
3: Too many operands
4: Unknown operand type [Q←[2J]
5: Syntax Error: FOO unknown op-code
5: END statement not found at end of source file
EOF
cmp -s from_listing listing_expected || { fail "the listing's errors are:"; cat from_listing; }
sed 's/^[^:]*:[0-9]*: error: //' expected >messages
sed 's/^[0-9]*: //' from_listing | cmp -s - messages || fail "the listing's errors differ from the reports"
cp sub/bad.lst with_option.lst

run 1 sub/bad
[ -s err ] && { fail "without --gnu-errors standard error holds:"; cat err; }
cmp -s sub/bad.lst with_option.lst || fail "--gnu-errors changed the listing"

# The file opened, also with its extension typed; options may follow the name.
run 1 sub/bad.asm --gnu-errors
[ "$(head -n 1 err)" = "sub/bad.asm:2: error: Operand value too large for 1-byte" ] ||
  fail "with the extension typed, the first report is: $(head -n 1 err)"

printf '        NOP\n        END\n' >good.asm
run 0 --gnu-errors good
[ -s err ] && fail "a clean source gave reports: $(cat err)"

# -W: warnings on standard error in the same form, the files unchanged;
# --fatal-warnings makes a run that gave one fail.
printf '        DB      1+2+3\n        MOV     A,B,C\n        END\n' >warn.asm
run 0 warn
cp warn.lst plain.lst
cp warn.hex plain.hex
cp out plain.out
run 0 -W warn
cat >expected <<'EOF'
warn.asm:1: warning: only one operator counts: in 1+2+3 the right term 2+3 is read as 2, so the value is 3 and +3 is ignored
warn.asm:2: warning: MOV takes two operands: C is ignored
EOF
cmp -s err expected || { fail "-W wrote:"; cat err; }
cmp -s warn.lst plain.lst && cmp -s warn.hex plain.hex && cmp -s out plain.out || fail "-W changed an output"
run 0 --warnings warn
cmp -s err expected || fail "--warnings differs from -W"
run 1 --fatal-warnings warn
cmp -s err expected || fail "--fatal-warnings wrote other warnings"
run 1 -Werror warn
run 0 --fatal-warnings good
[ -s err ] && fail "a source without traps gave warnings: $(cat err)"

run 0 --help
for option in --gnu-errors --warnings --fatal-warnings -Werror --help -h --version --output-dir -o --quiet -q; do
  grep -q -- "$option" out || fail "--help does not list $option"
done
[ -s err ] && fail "--help wrote to standard error"
run 0 -h
run 0 --version
grep -q '^pellux [0-9]' out || fail "--version printed: $(cat out)"
# Into a full standard output they fail as the GNU tools do; a closed one
# is /dev/null by then.
for option in --help --version; do
  status=0
  "$pellux" $option >/dev/full 2>err || status=$?
  [ "$status" -eq 2 ] || fail "$option into a full standard output: status $status"
  [ "$(cat err)" = "pellux: write error: No space left on device" ] ||
    fail "$option into a full standard output reported: $(cat err)"
  "$pellux" $option >&- 2>err || fail "$option into a closed standard output: status $?"
  [ -s err ] && fail "$option into a closed standard output reported: $(cat err)"
done

# A failed write to standard output during a run: reported, status 2, the
# files completed all the same.
rm -f good.lst good.hex
status=0
SOURCE_DATE_EPOCH=0 "$pellux" good >/dev/full 2>err </dev/null || status=$?
[ "$status" -eq 2 ] || fail "a run into a full standard output: status $status"
[ "$(cat err)" = "pellux: standard output: cannot write: No space left on device" ] ||
  fail "a run into a full standard output reported: $(cat err)"
tail -n 1 good.hex | grep -q '^:00000001FF' || fail "a run into a full standard output left no whole HEX file"

# Closed standard streams: no output file takes their numbers, so the
# listing is the same as a run's with them open.
SOURCE_DATE_EPOCH=0 "$pellux" --gnu-errors sub/bad >/dev/null 2>&1 </dev/null || true
cp sub/bad.lst with_streams.lst
status=0
SOURCE_DATE_EPOCH=0 "$pellux" --gnu-errors sub/bad <&- 2>&- >/dev/null || status=$?
[ "$status" -eq 1 ] || fail "with standard input and error closed: status $status"
cmp -s sub/bad.lst with_streams.lst || fail "with standard input and error closed the listing differs"
status=0
SOURCE_DATE_EPOCH=0 "$pellux" --gnu-errors sub/bad >&- 2>err </dev/null || status=$?
[ "$status" -eq 1 ] || fail "with standard output closed: status $status"
cmp -s sub/bad.lst with_streams.lst || fail "with standard output closed the listing differs"

# Console text appended to the source would destroy it.
cp good.asm good.keep
status=0
SOURCE_DATE_EPOCH=0 "$pellux" good >>good.asm 2>err </dev/null || status=$?
[ "$status" -eq 2 ] || fail "pellux good >> good.asm: status $status"
cmp -s good.asm good.keep || fail "pellux good >> good.asm changed the source"
grep -q '^pellux: standard output: cannot write: it is the source file good.asm$' err ||
  fail "pellux good >> good.asm reported: $(cat err)"
status=0
SOURCE_DATE_EPOCH=0 "$pellux" good >out 2>>good.asm </dev/null || status=$?
[ "$status" -eq 2 ] || fail "pellux good 2>> good.asm: status $status"
cmp -s good.asm good.keep || fail "pellux good 2>> good.asm changed the source"
grep -q '^pellux: standard error: cannot write: it is the source file good.asm$' out ||
  fail "pellux good 2>> good.asm reported: $(cat out)"

# SOURCE_DATE_EPOCH: a non-negative decimal integer up to the year 9999.
for value in 0 1797942896 253402300799; do
  SOURCE_DATE_EPOCH=$value "$pellux" good >out 2>err </dev/null || fail "SOURCE_DATE_EPOCH=$value: status $?"
done
SOURCE_DATE_EPOCH=253402300799 "$pellux" good >out 2>err </dev/null
grep -q '12/31/99' good.lst && grep -q '23:59:59' good.lst || fail "SOURCE_DATE_EPOCH=253402300799 did not date 12/31/99 23:59:59"
for value in -99999999999 253402300800 12abc '' ' 1' +5 1.5 99999999999999999999999; do
  rm -f good.lst good.hex
  status=0
  SOURCE_DATE_EPOCH=$value "$pellux" good >out 2>err </dev/null || status=$?
  [ "$status" -eq 2 ] || fail "SOURCE_DATE_EPOCH='$value': status $status"
  [ "$(cat err)" = "pellux: SOURCE_DATE_EPOCH: invalid value: $value" ] ||
    fail "SOURCE_DATE_EPOCH='$value' reported: $(cat err)"
  [ -e good.lst ] || [ -e good.hex ] && fail "SOURCE_DATE_EPOCH='$value' still assembled"
done

# -o DIR: the outputs in DIR under their usual names; -q: nothing on
# standard output, and each error of a faulty run once on standard error.
mkdir build
rm -f good.lst good.hex
run 0 -o build good
[ -f build/good.lst ] && [ -f build/good.hex ] || fail "-o build wrote: $(ls build)"
[ -e good.lst ] || [ -e good.hex ] && fail "-o build still wrote beside the source"
run 0 --output-dir=build -q good
[ -s out ] && fail "-q on a clean run printed: $(cat out)"
run 1 --quiet --output-dir build sub/bad
[ -f build/bad.lst ] || fail "--output-dir build did not take the listing of sub/bad"
[ -s out ] && fail "-q printed on standard output: $(cat out)"
cmp -s err gnu_expected || fail "-q gave on standard error: $(cat err)"
run 1 -q --gnu-errors -o build sub/bad
cmp -s err gnu_expected || fail "-q --gnu-errors did not give each error once: $(cat err)"
run 2 -o no_such_folder good
[ "$(cat err)" = "pellux: no_such_folder/good.lst: cannot create: No such file or directory" ] ||
  fail "-o no_such_folder reported: $(cat err)"
run 2 good -o

rm -f good.lst good.hex
run 2 --no-such-option good
grep -q -- '--no-such-option' err || fail "the unknown option is not named on standard error"
[ -e good.lst ] || [ -e good.hex ] && fail "an unknown option still assembled"
run 2 -y good
run 2 -I inc good
run 2 good good
run 2 no_such_source
grep -q 'NO_SUCH_SOURCE.ASM not found' err || fail "a missing source gave: $(cat err)"

[ "$failures" -eq 0 ] || exit 1
echo "ok"

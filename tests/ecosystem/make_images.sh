#!/bin/sh
# The make rules of the README for images: CP/M programs and ROM images
# straight from their sources, built with make -j over several programs in
# one folder. Each run's temporaries are its own, so parallel runs leave
# every image whole and no temporary behind; the images equal those of one
# run at a time; a faulty program fails alone, without its image.
#
# usage: make_images.sh PELLUX
set -eu
skip() { echo "SKIP: $*"; [ -z "${PELLUX_REQUIRE_ALL:-}" ] || { echo "FAIL: PELLUX_REQUIRE_ALL is set"; exit 1; }; exit 77; }
command -v make >/dev/null 2>&1 || skip "make is not installed"
pellux=$(realpath "$1")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/pellux-make-images.XXXXXX")
trap 'rm -rf "$scratch"' EXIT INT TERM
cd "$scratch"
fail() { echo "FAIL: $*"; exit 1; }

# The README's makefile, with the program's path.
cat >Makefile <<MAKE
.DELETE_ON_ERROR:

all: \$(patsubst %.asm,%.com,\$(wildcard cpm/*.asm)) \$(patsubst %.asm,%.bin,\$(wildcard rom/*.asm))

cpm/%.com: cpm/%.asm
	$pellux -q --com \$<

rom/%.bin: rom/%.asm
	$pellux -q --bin --bin-start=0F800H --bin-size=2K --bin-fill=0FFH \$<
MAKE

mkdir cpm rom
# Programs of different lengths, so that the runs overlap in many ways.
i=0
while [ $i -lt 12 ]; do
  {
    printf '        ORG     100H\r\nSTART:  LXI     SP,STACK\r\n'
    j=0
    while [ $j -lt $((i * 40)) ]; do printf '        MVI     A,%d\r\n' $((j % 256)); j=$((j + 1)); done
    printf '        JMP     0\r\n        DS      16\r\nSTACK:\r\n        END     START\r\n'
  } >cpm/prog$i.asm
  {
    printf '        ORG     0F800H\r\nRESET:  DI\r\n'
    j=0
    while [ $j -lt $((i * 30)) ]; do printf '        DB      %d\r\n' $((j % 256)); j=$((j + 1)); done
    printf '        JMP     RESET\r\n        END     RESET\r\n'
  } >rom/mon$i.asm
  i=$((i + 1))
done

make -s -j 8 >log 2>&1 || { cat log; fail "make -j did not build the images"; }
[ -s log ] && { cat log; fail "a clean quiet build printed the above"; }
make -q || fail "the images are not up to date after the build"
leftover=$(find . -name '.*.??????' | head -n 5)
[ -z "$leftover" ] || fail "temporaries left behind: $leftover"

# Each image as one run alone makes it.
mkdir alone
for source in cpm/*.asm rom/*.asm; do
  name=$(basename "$source" .asm)
  cp "$source" alone/
  case $source in
    cpm/*) (cd alone && "$pellux" -q --com "$name") && image=$name.com ;;
    rom/*) (cd alone && "$pellux" -q --bin --bin-start=0F800H --bin-size=2K --bin-fill=0FFH "$name") && image=$name.bin ;;
  esac
  cmp -s "alone/$image" "$(dirname "$source")/$image" || fail "$(dirname "$source")/$image differs from a run alone"
  [ -f "$(dirname "$source")/$name.hex" ] && [ -f "$(dirname "$source")/$name.lst" ] ||
    fail "the HEX file or listing of $source is gone"
done
[ "$(wc -c <rom/mon0.bin)" -eq 2048 ] || fail "a ROM image is not 2K"

# A program that puts two bytes at one address and one too big for its ROM
# fail, alone: the others are still made.
printf '        ORG     100H\r\n        DB      1\r\n        ORG     100H\r\n        DB      2\r\n        END\r\n' >cpm/bad.asm
{
  printf '        ORG     0F800H\r\n        DS      2047\r\n        DB      1,2\r\n        END\r\n'
} >rom/big.asm
rm cpm/prog3.com
if make -s -k -j 8 >log 2>&1; then fail "make succeeded on faulty programs"; fi
[ ! -e cpm/bad.com ] && [ ! -e rom/big.bin ] || fail "a faulty program left its image"
grep -q '^cpm/bad.asm:4: error: cpm/bad.com: two bytes at 0100H (line 2 put one there first)$' log ||
  { cat log; fail "the log lacks the overlap"; }
grep -q '^rom/big.asm:3: error: rom/big.bin: a byte at 0000H, outside the image from 0F800H to 0FFFFH$' log ||
  { cat log; fail "the log lacks the byte outside the ROM"; }
[ -f cpm/prog3.com ] || fail "cpm/prog3.com was not rebuilt beside the faulty programs"
echo "ok"

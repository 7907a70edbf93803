#!/bin/sh
# The raw image against objcopy's own image of the HEX file, gaps filled
# alike, for the examples and every golden source whose image can be made;
# and the CP/M program against objcopy's image from 0100H.
#
# usage: image_objcopy.sh PELLUX SOURCE_DIR
set -eu
skip() { echo "SKIP: $*"; [ -z "${PELLUX_REQUIRE_ALL:-}" ] || { echo "FAIL: PELLUX_REQUIRE_ALL is set"; exit 1; }; exit 77; }
command -v objcopy >/dev/null 2>&1 || skip "objcopy is not installed"
pellux=$(realpath "$1") source_dir=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/pellux-image.XXXXXX")
trap 'rm -rf "$scratch"' EXIT INT TERM
fail() { echo "FAIL: $*"; exit 1; }

compared=0
for source in "$source_dir"/examples/*.asm "$source_dir"/tests/golden/*.asm; do
  rm -rf "$scratch/run" && mkdir "$scratch/run" && cp "$source" "$scratch/run/prog.asm"
  # An example in the extended language: the options of its NAME.options,
  # and its folder for the files it includes.
  options=""
  case $source in */examples/*)
    [ ! -f "${source%.asm}.options" ] || options="$(cat "${source%.asm}.options") -I $(cd "$(dirname "$source")" && pwd)"
  esac
  status=0
  # shellcheck disable=SC2086 # the options are words
  (cd "$scratch/run" && "$pellux" -q $options --bin --com --bin-fill=0E5H prog >/dev/null 2>err </dev/null) || status=$?
  [ "$status" -le 1 ] || fail "$source: status $status"
  [ -f "$scratch/run/prog.bin" ] || continue  # two bytes at one address, or errors
  [ -s "$scratch/run/prog.bin" ] || continue  # no bytes: objcopy makes no file
  objcopy -I ihex -O binary --gap-fill 0xE5 "$scratch/run/prog.hex" "$scratch/run/objcopy.bin"
  cmp -s "$scratch/run/prog.bin" "$scratch/run/objcopy.bin" || fail "$source: the image differs from objcopy's"
  if [ -f "$scratch/run/prog.com" ]; then
    # The same image behind the gap from 0100H to the lowest address.
    size=$(wc -c <"$scratch/run/objcopy.bin")
    gap=$(($(wc -c <"$scratch/run/prog.com") - size))
    [ "$gap" -ge 0 ] || fail "$source: the CP/M program is shorter than the image"
    tail -c "$size" "$scratch/run/prog.com" | cmp -s - "$scratch/run/objcopy.bin" ||
      fail "$source: the CP/M program does not end with objcopy's image"
    [ "$(head -c "$gap" "$scratch/run/prog.com" | tr -d '\345' | wc -c)" -eq 0 ] ||
      fail "$source: the CP/M program's gap before the code is not filled"
  fi
  compared=$((compared + 1))
done
[ "$compared" -ge 5 ] || fail "only $compared images compared"
echo "ok: $compared images as objcopy makes them"

#!/bin/sh
# Builds the fuzz target with clang++ and runs it for a bounded time under
# AddressSanitizer and UndefinedBehaviorSanitizer. Any crash, leak, UB,
# disagreement between the outputs, timeout or excess memory fails the run,
# and the input is left in the work directory (printed).
#   fuzz/run.sh [SECONDS] [BUILD_DIR] [extra libFuzzer options...]
# PELLUX_FUZZ_TARGET=pellux_extended_fuzz fuzzes the extended language's
# split, evaluator and symbol table instead of the whole assembler, and
# PELLUX_FUZZ_TARGET=pellux_extended_run_fuzz whole runs of it (-x); these
# two take the extended corpus, seeds and words too.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
seconds=${1:-120}
build=${2:-"$here/../build/fuzz"}
[ $# -ge 2 ] && shift 2 || shift $#

# -Werror is the gate of the g++ builds; clang's other warnings are shown
# here but do not stop the fuzzing.
cmake -S "$here/.." -B "$build" -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLUX_FUZZ=ON -DPELLUX_TESTS=OFF -DPELLUX_WERROR=OFF >/dev/null
target=${PELLUX_FUZZ_TARGET:-pellux_fuzz}
cmake --build "$build" --target "$target" --parallel

work=${PELLUX_FUZZ_WORK:-$(mktemp -d)}
mkdir -p "$work/corpus" "$work/findings" "$work/seeds"
# Seeds: the corpus of fuzz/ and the sources of the golden runs and examples.
cp "$here"/../tests/golden/*.asm "$here"/../examples/*.asm "$work/seeds/"
corpora="$here/corpus"
cp "$here/pellux.dict" "$work/words.dict"
case $target in pellux_extended*)
  corpora="$corpora $here/corpus_extended"
  for source in "$here"/../tests/golden_extended/*.asm "$here"/../tests/ecosystem/extended/*.asm; do
    cp "$source" "$work/seeds/extended-$(basename "$source")"
  done
  cat "$here/extended.dict" >>"$work/words.dict"
esac
echo "fuzzing for ${seconds}s; corpus and findings in $work"
status=0
# shellcheck disable=SC2086 # the corpora are words
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
"$build/fuzz/$target" "$work/corpus" $corpora "$work/seeds" \
  -dict="$work/words.dict" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -malloc_limit_mb=2048 -max_len=8192 -print_final_stats=1 \
  -artifact_prefix="$work/findings/" "$@" >"$work/fuzz.log" 2>&1 || status=$?
# The log holds a line per new input: show the end, or the report.
if [ "$status" -eq 0 ]; then
  grep -E '^(#[0-9]+[[:space:]]+DONE|Done|stat::)' "$work/fuzz.log"
else
  grep -vE '^#[0-9]+[[:space:]]+(NEW|REDUCE|pulse)|NEW_FUNC' "$work/fuzz.log" | tail -n 100
  echo "fuzzing found a fault (status $status); inputs in $work/findings:"
  ls -l "$work/findings"
fi
exit "$status"

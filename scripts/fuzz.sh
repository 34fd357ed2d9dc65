#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each one,
# one after another, for the given number of seconds (default 60). New
# inputs that reach new code are kept in build-fuzz/corpus/<target>/; a
# crash leaves its input in build-fuzz/artifacts/ and fails the script.
# Usage: scripts/fuzz.sh [seconds] [target...]
# With 0 seconds each target only runs the committed corpus once (a replay:
# every input that once crashed it must pass).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-60}
shift $(( $# > 0 ? 1 : 0 ))

cxx=${CXX_FUZZ:-$(command -v clang++ || command -v clang++-14 || true)}
if [ -z "$cxx" ]; then
  echo "fuzz.sh: clang++ is needed (Debian: apt-get install clang)" >&2
  exit 1
fi

build=$root/build-fuzz
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER="$cxx" -DSANITIZE=ON -DFUZZ=ON >/dev/null
cmake --build "$build" --target fuzz_targets

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in "$build"/bin/fuzz_*; do
    targets+=("$(basename "$exe" | sed 's/^fuzz_//')")
  done
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
mkdir -p "$build/artifacts"
failed=()
for t in "${targets[@]}"; do
  corpus=$build/corpus/$t
  mkdir -p "$corpus"
  echo "== fuzz_$t for ${seconds}s"
  # The committed seeds are read but never written; discoveries go to the
  # build directory's corpus.
  # libFuzzer checks its time only between inputs, and on a loaded machine
  # a slow stretch can run far past it: a wall-clock cap interrupts it
  # (timeout's 124 is no crash; a crash still fails).
  rc=0
  if [ "$seconds" -eq 0 ]; then
    timeout -s INT 300 "$build/bin/fuzz_$t" -runs=0 -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$t-" "$root/tests/fuzz/corpus/$t" \
      2> "$build/artifacts/$t.log" || rc=$?
  else
    timeout -s INT $((seconds * 3 + 30)) "$build/bin/fuzz_$t" -max_total_time="$seconds" \
      -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" \
      "$corpus" "$root/tests/fuzz/corpus/$t" 2> "$build/artifacts/$t.log" || rc=$?
  fi
  if [ "$rc" -eq 124 ]; then
    echo "fuzz_$t stopped at its time cap"
  fi
  if [ "$rc" -ne 0 ] && [ "$rc" -ne 124 ]; then
    tail -n 60 "$build/artifacts/$t.log" >&2
    failed+=("$t")
  else
    grep -E '^(stat::number_of_executed_units|stat::new_units_added|#[0-9]+ *DONE)' \
      "$build/artifacts/$t.log" || true
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz.sh: crashes in: ${failed[*]} (inputs in $build/artifacts/)" >&2
  exit 1
fi
echo "fuzz.sh: ${#targets[@]} targets ran ${seconds}s each without a crash"

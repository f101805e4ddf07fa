#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each one for a bounded time, starting
# from its seed corpus in fuzz/corpus/<target>/. Fails on any crash, leak,
# sanitizer report, failed check or time-out; the input that did it is kept
# in the build directory's artifacts/ and its report printed.
#
#   fuzz/run.sh [seconds per target]     (default 12: 12 s for each of the seven)
#   FUZZ_BUILD=dir fuzz/run.sh           (build directory, default build-fuzz)
#   fuzz/run.sh 12 key_decoder ...       (only the named targets)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${FUZZ_BUILD:-$root/build-fuzz}
seconds=${1:-12}
shift || true

mkdir -p "$build"
# Quiet when it builds; the whole compiler output when it does not.
if ! { cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ && cmake --build "$build"; } >"$build/build.log" 2>&1; then
  cat "$build/build.log" >&2
  echo "FAIL: the fuzz targets did not build" >&2
  exit 1
fi

if (($# > 0)); then
  targets=("$@")
else
  targets=()
  for dir in "$here"/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

failed=0
mkdir -p "$build/artifacts" "$build/logs"
for target in "${targets[@]}"; do
  binary=$build/fuzz_$target
  [[ -x $binary ]] || { echo "FAIL: no fuzz target $target" >&2; failed=1; continue; }
  # New inputs go to a working corpus in the build directory: the seeds in
  # the source tree stay as they were committed.
  work=$build/corpus/$target
  mkdir -p "$work"
  log=$build/logs/$target.log
  status=0
  "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
    "$work" "$here/corpus/$target" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if ((status != 0)); then
    echo "FAIL: $target (status $status); its report:" >&2
    grep -v '^#' "$log" | tail -40 >&2
    failed=1
  else
    echo "fuzz $target: ${runs:-?} executions in ${seconds}s, no fault"
  fi
done
exit $failed

#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan+UBSan) in build-fuzz and runs one,
# several or all of them for a number of seconds each, at most JOBS at a
# time. Not run by CI (a full campaign takes hours).
#
#   scripts/fuzz.sh [-s SECONDS] [-j JOBS] [-n] [TARGET...]
#     -s  seconds per target (default 600)
#     -j  targets run at once (default 4; the build uses 2 compile jobs)
#     -n  do not build first
#   TARGET: sld, relief, serial_replies, ... (default: every target)
#
# Each run starts from the seeds in fuzz/corpus/TARGET (or the folder its
# source names as "(seeds: corpus/NAME)") with a fresh output
# corpus in $FUZZ_OUT (default /tmp/torv-fuzz); a finding lands there as
# TARGET-crash-..., TARGET-leak-..., TARGET-timeout-... or TARGET-oom-...;
# the log of a run is TARGET.log, and summary.txt holds one line per target
# (runs, result).
set -eu

seconds=600
jobs=4
build=1
while getopts s:j:n opt; do
  case $opt in
    s) seconds=$OPTARG ;;
    j) jobs=$OPTARG ;;
    n) build=0 ;;
    *) sed -n 2,17p "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

root=$(cd "$(dirname "$0")/.." && pwd)
dir=$root/build-fuzz
out=${FUZZ_OUT:-/tmp/torv-fuzz}

if [ "$build" = 1 ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTORV_FUZZ=ON -DTORV_TESTS=OFF -DTORV_SANITIZE=OFF >/dev/null
  cmake --build "$dir" --parallel 2
fi

if [ $# -eq 0 ]; then
  set -- $(cd "$root/fuzz" && ls fuzz_*.cpp | sed 's/^fuzz_//; s/\.cpp$//')
fi

mkdir -p "$out"
run_one() {
  t=$1
  rm -rf "$out/$t-corpus"
  mkdir -p "$out/$t-corpus" "$out/bin"
  # A copy runs, so that a rebuild during the campaign leaves it alone.
  if ! cp "$dir/fuzz/fuzz_$t" "$out/bin/fuzz_$t"; then
    echo "$t - not built" | tee -a "$out/summary.txt"
    return 0
  fi
  # A target that shares another's seeds names them: "(seeds: corpus/vector)".
  seeds=$(sed -n 's/.*(seeds: corpus\/\([a-z_0-9]*\)).*/\1/p' "$root/fuzz/fuzz_$t.cpp" | head -n 1)
  set +e
  "$out/bin/fuzz_$t" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=25 \
    -artifact_prefix="$out/$t-" "$out/$t-corpus" "$root/fuzz/corpus/${seeds:-$t}" >"$out/$t.log" 2>&1
  rc=$?
  set -e
  runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$out/$t.log" | tail -n 1)
  if [ "$rc" = 0 ]; then result=clean; else result="FINDING (exit $rc)"; fi
  echo "$t ${runs:-?} $result" >>"$out/summary.txt"
  echo "$t ${runs:-?} $result"
}
for t in "$@"; do
  # At most $jobs runs at once.
  while [ "$(jobs -pr | wc -l)" -ge "$jobs" ]; do sleep 5; done
  run_one "$t" &
done
wait

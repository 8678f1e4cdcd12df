#!/usr/bin/env bash
# Runs fuzz targets for the record: builds them (clang, ASan+UBSan, in
# build-fuzz), runs each for MINUTES from its seeds, one process per target
# pinned to one of the given cores, as many at once as cores are given, and
# writes each target's row into the record docs/FUZZING.md as soon as it
# ends: run length, executions, result and date.
#
#   scripts/fuzz-record.sh [-c CORES] [-n] [MINUTES] [TARGET...]
#     MINUTES  minutes per target (default 10)
#     TARGET   sld, relief, eps_ai_file, ... or fuzz_sld ... (default: every
#              target of fuzz/CMakeLists.txt)
#     -c  the cores to run on, "6,7" or "2-5" (default: every core); the
#         build uses them too
#     -n  do not build first
#
# Each run starts from the seeds in fuzz/corpus/TARGET (or the folder its
# source names as "(seeds: corpus/NAME)") with a fresh output corpus in
# $FUZZ_OUT (default /tmp/torv-fuzz-record); a finding lands there as
# TARGET-crash-..., TARGET-leak-..., TARGET-timeout-..., TARGET-oom-...
# and its row says so; the log of a run is TARGET.log.
set -eu

cores=""
build=1
while getopts c:n opt; do
  case $opt in
    c) cores=$OPTARG ;;
    n) build=0 ;;
    *) sed -n 2,20p "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
minutes=10
if [ $# -gt 0 ] && [[ $1 =~ ^[0-9]+([.][0-9]+)?$ ]]; then
  minutes=$1
  shift
fi

root=$(cd "$(dirname "$0")/.." && pwd)
dir=$root/build-fuzz
out=${FUZZ_OUT:-/tmp/torv-fuzz-record}
record=$root/docs/FUZZING.md
[ -n "$cores" ] || cores="0-$(($(nproc) - 1))"

# The cores one by one: "6,7" and "2-5" and "1,4-6".
core_list=()
IFS=, read -r -a parts <<<"$cores"
for part in "${parts[@]}"; do
  if [[ $part =~ ^([0-9]+)-([0-9]+)$ ]]; then
    for ((c = BASH_REMATCH[1]; c <= BASH_REMATCH[2]; c++)); do core_list+=("$c"); done
  elif [[ $part =~ ^[0-9]+$ ]]; then
    core_list+=("$part")
  else
    echo "fuzz-record: cores \"$cores\" are no list of core numbers" >&2
    exit 2
  fi
done

# Every target the build knows, from the list in fuzz/CMakeLists.txt.
all_targets() {
  sed -n '/foreach(reader/,/)$/p' "$root/fuzz/CMakeLists.txt" | sed 's/.*foreach(reader//; s/)$//' | tr -s ' \n' '\n' |
    grep -v '^$'
}
if [ $# -eq 0 ]; then
  set -- $(all_targets)
fi
targets=()
for t in "$@"; do targets+=("${t#fuzz_}"); done
for t in "${targets[@]}"; do
  if ! all_targets | grep -qx "$t"; then
    echo "fuzz-record: no target $t in fuzz/CMakeLists.txt" >&2
    exit 2
  fi
done

if [ "$build" = 1 ]; then
  build_targets=()
  for t in "${targets[@]}"; do build_targets+=(--target "fuzz_$t"); done
  CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTORV_FUZZ=ON -DTORV_TESTS=OFF -DTORV_SANITIZE=OFF >/dev/null
  taskset -c "$cores" cmake --build "$dir" --parallel "${#core_list[@]}" "${build_targets[@]}"
fi

mkdir -p "$out/bin"

# The target's row in the record, written under a lock: the row's run
# length, executions, result and date replaced, its reader kept; a target
# without a row gets one at the end of the table.
write_row() {
  local t=$1 length=$2 runs=$3 result=$4 day
  day=$(date -u +%F)
  (
    flock 9
    awk -v t="fuzz_$t" -v length_="$length" -v runs="$runs" -v result="$result" -v day="$day" '
      BEGIN { FS = "|"; done = 0 }
      function row(reader) { return "| " t " | " reader " | " length_ " | " runs " | " result " | " day " |" }
      /^\| target \| reader \| run \| executions \| result \| date \|$/ { table = 1 }
      table && $2 == " " t " " { print row(substr($3, 2, length($3) - 2)); done = 1; next }
      table && !/^\|/ { if (!done) print row("?"); done = 1; table = 0 }
      { print }
      END { if (table && !done) print row("?") }
    ' "$record" >"$record.new"
    mv "$record.new" "$record"
  ) 9>"$out/record.lock"
}

# Thousands separated by commas, as the record writes them.
with_commas() { printf '%s' "$1" | sed ':a; s/\([0-9]\)\([0-9]\{3\}\)\($\|,\)/\1,\2\3/; ta'; }

run_one() {
  local t=$1 core=$2 seeds rc runs start seconds length result artifact
  rm -rf "$out/$t-corpus" "$out/$t".log
  mkdir -p "$out/$t-corpus"
  # A copy runs, so that a rebuild during the record leaves it alone.
  if ! cp "$dir/fuzz/fuzz_$t" "$out/bin/fuzz_$t" 2>/dev/null; then
    echo "$t: not built"
    return 0
  fi
  # The note may break its line: "(seeds:\n// corpus/NAME)".
  seeds=$(head -n 5 "$root/fuzz/fuzz_$t.cpp" | tr '\n' ' ' | sed 's#  *// *# #g' |
    sed -n 's/.*(seeds: *corpus\/\([a-z_0-9]*\)).*/\1/p')
  start=$(date +%s)
  set +e
  taskset -c "$core" "$out/bin/fuzz_$t" -max_total_time="$(awk -v m="$minutes" 'BEGIN { printf "%d", m * 60 }')" \
    -rss_limit_mb=2048 -timeout=25 -artifact_prefix="$out/$t-" "$out/$t-corpus" \
    "$root/fuzz/corpus/${seeds:-$t}" >"$out/$t.log" 2>&1
  rc=$?
  set -e
  seconds=$(($(date +%s) - start))
  # Executions: libFuzzer's "Done N runs", or its last "#N" line when the
  # run stopped at a finding.
  runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$out/$t.log" | tail -n 1)
  [ -n "$runs" ] || runs=$(sed -n 's/^#\([0-9]*\)\t.*/\1/p' "$out/$t.log" | tail -n 1)
  length="$(awk -v s="$seconds" 'BEGIN { printf "%.1f", s / 60 }') min"
  if [ "$rc" = 0 ]; then
    result=clean
  else
    artifact=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$out/$t.log" | tail -n 1)
    result="FINDING (exit $rc${artifact:+, $(basename "$artifact")})"
    length="$length to the finding"
  fi
  write_row "$t" "$length" "$(with_commas "${runs:-0}")" "$result"
  echo "$t: $length, ${runs:-0} executions, $result"
}

# One process per core; a core takes the next target when its run ends.
pids=()
for ((i = 0; i < ${#core_list[@]}; i++)); do pids+=(0); done
for t in "${targets[@]}"; do
  while :; do
    free=-1
    for ((i = 0; i < ${#core_list[@]}; i++)); do
      if [ "${pids[$i]}" = 0 ] || ! kill -0 "${pids[$i]}" 2>/dev/null; then
        free=$i
        break
      fi
    done
    [ "$free" -ge 0 ] && break
    sleep 5
  done
  run_one "$t" "${core_list[$free]}" &
  pids[$free]=$!
done
wait

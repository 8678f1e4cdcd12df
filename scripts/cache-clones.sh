#!/usr/bin/env bash
# Checks that the compiler cache hands no clone an object built from sources
# it does not hold, and that a clone of the same commit still builds from it.
# Two clones of HEAD share one cache folder; the second gets a failing test
# added to one unit test file. Each clone's test program must list only the
# tests of its own sources (--gtest_list_tests), whichever clone was built
# first, and also after the file was changed back while the second clone's
# compile of it ran. Prints the cache hit rate of the first clone's build
# after the second's.
# Usage: scripts/cache-clones.sh [--seed CACHE_DIR] [--keep] [TEST_FOLDER]
#   --seed:  start from a copy of this cache folder (CI passes its own, so
#            that the library comes from it and only the tests compile)
#   --keep:  keep the clones and the cache folder for a look afterwards
#   TEST_FOLDER: a folder of tests/ (default app)
set -euo pipefail
seed=""
keep=0
folder=app
while [ $# -gt 0 ]; do
  case "$1" in
    --seed) seed="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    *) folder="$1"; shift ;;
  esac
done
src="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d /tmp/torv-cache-clones.XXXXXX)"
[ $keep -eq 1 ] || trap 'rm -rf "$work"' EXIT
program="test_${folder//\//_}"
batch="unity/${program}_0.cpp"
probe="CacheCloneProbe"

export CCACHE_DIR="$work/cache"
unset CCACHE_DISABLE CCACHE_RECACHE CCACHE_READONLY || true
if [ -n "$seed" ] && [ -d "$seed" ]; then
  cp -a "$seed" "$CCACHE_DIR"
else
  mkdir -p "$CCACHE_DIR"
fi

git clone -q "$src" "$work/first"
git clone -q "$src" "$work/second"
# The first file of the folder, in the order the build lists it: it lands in
# the first batch.
file="$(cd "$work/first" && find "tests/$folder" -maxdepth 1 -name '*.cpp' ! -name '*_reference.cpp' | LC_ALL=C sort | head -1)"
[ -n "$file" ] || { echo "no test file in tests/$folder" >&2; exit 2; }
cp "$work/second/$file" "$work/original.cpp"
cp "$work/original.cpp" "$work/changed.cpp"
printf '\nTEST(%s, OnlyInTheChangedClone) { FAIL() << "built from the changed file"; }\n' "$probe" >>"$work/changed.cpp"

# Puts TEXT in place of the clone's test file as an editor saves it.
put() {
  cp "$2" "$work/$1/$file.new"
  mv "$work/$1/$file.new" "$work/$1/$file"
}
build() {
  (cd "$work/$1" && bash scripts/build.sh release "$program" >"$work/$1.log" 2>&1) ||
    { tail -30 "$work/$1.log" >&2; echo "build of the $1 clone failed" >&2; exit 1; }
}
# Leaves the test program's batch to be compiled again (through the cache).
forget() {
  local object
  object=$(find "$work/$1/build/tests" -path "*/${program}.dir/*" -name "${program}_0.cpp.o")
  [ -n "$object" ] || { echo "no object of $batch in the $1 clone" >&2; exit 1; }
  rm -f $object
}
probes() {
  "$work/$1/build/tests/$program" --gtest_list_tests | grep -c "^$probe\." || true
}
failures=0
# EXPECTED: 1 when the clone's file holds the probe, else 0.
expect() {
  local got
  got=$(probes "$1")
  if [ "$got" = "$2" ]; then
    echo "ok: $3 ($1 clone: $got probe tests)"
  else
    echo "WRONG: $3 ($1 clone: $got probe tests, its sources hold $2)"
    failures=$((failures + 1))
  fi
}

# Prints the cache's hits and compiles since the last zeroing of its counts.
hit_rate() {
  ccache --print-stats | awk -F'\t' -v what="$1" '
    $1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { hit += $2 }
    $1 == "cache_miss" { miss += $2 }
    END { printf "cache hits of %s: %d of %d compiles\n", what, hit, hit + miss }'
}

echo "== cache folder $CCACHE_DIR, test file $file"
# First order: the first clone before and after the second's change.
ccache -z >/dev/null
build first
[ -n "$seed" ] && hit_rate "the first clone's whole build from the seed cache"
expect first 0 "first clone built first"
put second "$work/changed.cpp"
ccache -z >/dev/null
build second
expect second 1 "second clone built after the first, with the change"
hit_rate "the second clone's whole build after the first (one batch changed)"
forget first
build first
expect first 0 "first clone built again after the second"

# Second order, in a fresh cache folder: the changed clone first.
mv "$CCACHE_DIR" "$work/cache-first-order"
if [ -n "$seed" ] && [ -d "$seed" ]; then cp -a "$seed" "$CCACHE_DIR"; else mkdir -p "$CCACHE_DIR"; fi
forget second
build second
expect second 1 "second clone built first, with the change"
forget first
build first
expect first 0 "first clone built after the second"

# The file changed back while the second clone's compile of it runs, at each
# step of the compile: as its preprocessor starts and as it ends (the cache
# hashes the sources the preprocessor read right after it), as the compiler
# proper starts and a second into it.
# The second clone's compiler processes of the batch, one "PID -E" (its
# preprocessor) or "PID -c" (the compiler proper) a line: only those that run
# in that clone's build folder, not another checkout's.
second_compiles() {
  local pid cmd
  for pid in $(pgrep -f "cc1plus.*${batch}" || true); do
    [[ "$(readlink "/proc/$pid/cwd" 2>/dev/null)" == "$work/second/"* ]] || continue
    cmd=$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null || true)
    if [[ " $cmd " == *" -E "* ]]; then echo "$pid -E"; else echo "$pid -c"; fi
  done
}
# Changes the file back at STEP of the batch's compile, or when the build
# ends (the file $work/built appears) without that step seen; says which.
change_back_at() {
  local step="$1" seen_cpp=0 now
  while [ ! -e "$work/built" ]; do
    now=$(second_compiles)
    case "$step" in
      preprocessor-start)
        if [[ "$now" == *"-E"* ]]; then put second "$work/original.cpp"; return 0; fi ;;
      preprocessor-end)
        if [[ "$now" == *"-E"* ]]; then seen_cpp=1
        elif [ $seen_cpp -eq 1 ]; then put second "$work/original.cpp"; return 0; fi ;;
      compiler-start|compiler-1s)
        if [[ "$now" == *"-c"* ]]; then
          [ "$step" = compiler-1s ] && sleep 1
          put second "$work/original.cpp"
          return 0
        fi ;;
    esac
    sleep 0.002
  done
  put second "$work/original.cpp"
  return 1
}
cp -a "$CCACHE_DIR" "$work/cache-before-steps"
step_no=0
for step in preprocessor-start preprocessor-end compiler-start compiler-1s; do
  # A change the cache has not seen, so that the batch is compiled anew.
  step_no=$((step_no + 1))
  cp "$work/changed.cpp" "$work/changed-$step.cpp"
  printf 'namespace { [[maybe_unused]] const int kCacheCloneStep%d = %d; }\n' "$step_no" "$step_no" >>"$work/changed-$step.cpp"
  # Each step starts from the cache as the two orders left it, so that what
  # one step put in it does not decide the next.
  rm -rf "$CCACHE_DIR"
  cp -a "$work/cache-before-steps" "$CCACHE_DIR"
  put second "$work/changed-$step.cpp"
  forget second
  rm -f "$work/built"
  change_back_at "$step" &
  watcher=$!
  build second
  touch "$work/built"
  if wait "$watcher"; then came="changed back at the $step"; else came="not changed back during the compile (no $step seen)"; fi
  forget first
  build first
  expect first 0 "first clone after the second's file was $came"
  # The changed file compiled again must hold the probe.
  put second "$work/changed-$step.cpp"
  forget second
  build second
  expect second 1 "second clone with the change again, after it was $came"
done

if [ $failures -gt 0 ]; then
  echo "cache-clones: $failures clone builds held tests their sources do not have" >&2
  exit 1
fi
echo "cache-clones: every clone held only its own tests"

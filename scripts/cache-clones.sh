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
  find "$work/$1/build/tests" -path "*${program}.dir/unity/${program}_0.cpp.o" -delete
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

echo "== cache folder $CCACHE_DIR, test file $file"
# First order: the first clone before and after the second's change.
build first
expect first 0 "first clone built first"
put second "$work/changed.cpp"
build second
expect second 1 "second clone built after the first, with the change"
forget first
ccache -z >/dev/null
build first
expect first 0 "first clone built again after the second"
ccache --print-stats | awk -F'\t' '
  $1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { hit += $2 }
  $1 == "cache_miss" { miss += $2 }
  END { printf "cache hits of the first clone after the second: %d of %d compiles\n", hit, hit + miss }'

# Second order, in a fresh cache folder: the changed clone first.
mv "$CCACHE_DIR" "$work/cache-first-order"
if [ -n "$seed" ] && [ -d "$seed" ]; then cp -a "$seed" "$CCACHE_DIR"; else mkdir -p "$CCACHE_DIR"; fi
forget second
build second
expect second 1 "second clone built first, with the change"
forget first
build first
expect first 0 "first clone built after the second"

# The file changed back while the second clone's compile of it runs: at the
# start of the compile and at several points into it.
for delay in 0 0.2 0.5 1 2; do
  put second "$work/changed.cpp"
  forget second
  (
    for _ in $(seq 1 4000); do
      if pgrep -f "$batch" >/dev/null 2>&1; then
        sleep "$delay"
        put second "$work/original.cpp"
        exit 0
      fi
      sleep 0.005
    done
    echo "the compile of $batch was not seen" >&2
  ) &
  watcher=$!
  build second
  wait "$watcher"
  forget first
  build first
  expect first 0 "first clone after the second's file went back ${delay} s into its compile"
  # A third clone state: the changed file compiled anew must hold the probe.
  put second "$work/changed.cpp"
  forget second
  build second
  expect second 1 "second clone with the change again after that"
done

if [ $failures -gt 0 ]; then
  echo "cache-clones: $failures clone builds held tests their sources do not have" >&2
  exit 1
fi
echo "cache-clones: every clone held only its own tests"

#!/usr/bin/env bash
# Installs what is missing, builds TORV twice and runs every test once:
# the program sessions (tests/program) on the optimised program users run
# (build/, the one ./run.sh starts), every other test program (unit tests and
# fuzz seed replays) on the checked build with the sanitizers (build-check/),
# and there again the program sessions of outside data, failing disks and
# failing lines.
# The closing lines count the cases of each build and check that together
# they are every test program of tests/.
set -euo pipefail
cd "$(dirname "$0")"
# Each phase's wall time, for scripts/ci-timing.sh and the CI log.
phase_start=$SECONDS
phase_done() {
  echo "== phase: $1 $((SECONDS - phase_start)) s"
  phase_start=$SECONDS
}
bash scripts/install-deps.sh
# The print test prints through a real print server with a PDF queue.
bash scripts/print-server.sh
phase_done install
# CI compiles through a cache folder of its own, inside its clone: a cache
# that other checkouts of the machine write could hand CI their objects.
if [ "${CI:-}" = true ] && [ -z "${CCACHE_DISABLE:-}" ]; then
  export CCACHE_DIR="$PWD/build-shared/ccache"
  mkdir -p "$CCACHE_DIR"
fi
bash scripts/build.sh release sessions
phase_done "optimised build"
bash scripts/build.sh check checked
phase_done "checked build"
# Each test run lists anew the cases that skip themselves.
rm -f build/skipped-tests.txt build-check/skipped-tests.txt
status=0
# Twice as many tests as cores: the program sessions spend much of their time
# waiting on their child program, and the cores would stand idle.
jobs=$(($(nproc) * 2))
echo "== Program sessions on the optimised build (build/)"
(cd build && ctest --output-on-failure --parallel "$jobs" --timeout 600) || status=1
phase_done "optimised tests"
echo "== Unit tests and fuzz seed replays on the checked build (build-check/)"
# A use after free is found while the freed block is still held back: 32 MB
# of held-back blocks (256 by default) keep that window far longer than any
# test's own frees, and the blocks handed out again are pages already
# mapped: on two cores the checked tests took an eighth less time.
(cd build-check &&
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:quarantine_size_mb=32:thread_local_quarantine_size_kb=256" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  LSAN_OPTIONS="suppressions=$PWD/../tests/lsan.supp" \
  ctest --output-on-failure --parallel "$jobs" --timeout 600) || status=1
phase_done "checked tests"
bash scripts/count-tests.sh build build-check || status=1
# No clone takes another clone's objects from a shared compiler cache.
if [ "${CI:-}" = true ]; then
  seed=()
  [ -n "${CCACHE_DIR:-}" ] && [ -z "${CCACHE_DISABLE:-}" ] && seed=(--seed "$CCACHE_DIR")
  bash scripts/cache-clones.sh "${seed[@]}" || status=1
  phase_done "cache clones"
fi
# No program function grows past 150 lines.
{ python3 scripts/long-functions.py --self-test && python3 scripts/long-functions.py; } || status=1
# The count of hooks and module state reads the sources as the compiler does.
{ python3 scripts/house-state.py --self-test && python3 scripts/house-state.py --check build; } || status=1
exit $status

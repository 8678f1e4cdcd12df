#!/usr/bin/env bash
# Installs what is missing, builds TORV twice and runs every test once:
# the program sessions (tests/program) on the optimised program users run
# (build/, the one ./run.sh starts), every other test program (unit tests and
# fuzz seed replays) on the checked build with the sanitizers (build-check/).
# The closing lines count the cases of each build and check that together
# they are every test program of tests/.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
bash scripts/build.sh release sessions
bash scripts/build.sh check units
status=0
# Twice as many tests as cores: the program sessions spend much of their time
# waiting on their child program, and the cores would stand idle.
jobs=$(($(nproc) * 2))
echo "== Program sessions on the optimised build (build/)"
(cd build && ctest --output-on-failure --parallel "$jobs" --timeout 600) || status=1
echo "== Unit tests and fuzz seed replays on the checked build (build-check/)"
(cd build-check &&
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  LSAN_OPTIONS="suppressions=$PWD/../tests/lsan.supp" \
  ctest --output-on-failure --parallel "$jobs" --timeout 600) || status=1
bash scripts/count-tests.sh build build-check || status=1
exit $status

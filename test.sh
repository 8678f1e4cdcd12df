#!/usr/bin/env bash
# Installs what is missing, builds TORV twice and runs every test on both
# builds: the optimised program users run (build/, the one ./run.sh starts)
# and the checked build with the sanitizers (build-check/).
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
bash scripts/build.sh release all
bash scripts/build.sh check all
status=0
# Twice as many tests as cores: the program sessions spend much of their time
# waiting on their child program, and the cores would stand idle.
jobs=$(($(nproc) * 2))
echo "== Tests on the optimised build (build/)"
(cd build && ctest --output-on-failure --parallel "$jobs" --timeout 600) || status=1
echo "== Tests on the checked build (build-check/)"
(cd build-check &&
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  LSAN_OPTIONS="suppressions=$PWD/../tests/lsan.supp" \
  ctest --output-on-failure --parallel "$jobs" --timeout 600) || status=1
exit $status

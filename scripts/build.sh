#!/usr/bin/env bash
# Configures and builds TORV. Usage: scripts/build.sh release|check [program|all|sessions|units|checked|test_NAME]
#   release: the optimised program users run (Release, -O3, no sanitizers) and
#            its data files in build/
#   check:   -O1 with AddressSanitizer and UndefinedBehaviorSanitizer in
#            build-check/, warnings as errors
#   program: the program and its data files only
#   all:     the program and every test program
#   sessions: the program and the program sessions (tests/program)
#   units:   the program and every test program but the sessions
#   checked: as units, and the program sessions of outside data, failing
#            disks and failing lines (TORV_CHECKED_SESSIONS, tests/CMakeLists.txt)
#   test_NAME: one test program (test_app, test_relief_editing, ...)
# ./test.sh builds the sessions optimised and the units with the chosen
# sessions checked (docs/BUILD.md).
# Both builds compile through ccache when it is installed (scripts/install-deps.sh),
# except in CI (CI=true: ./test.sh gives CI a cache folder of its own).
set -euo pipefail
cd "$(dirname "$0")/.."
kind="${1:-release}"
what="${2:-all}"
case "$kind" in
  release) dir=build; flags=(-DCMAKE_BUILD_TYPE=Release -DTORV_SANITIZE=OFF -DTORV_WERROR=ON) ;;
  check)   dir=build-check; flags=(-DCMAKE_BUILD_TYPE=Debug -DTORV_SANITIZE=ON -DTORV_WERROR=ON) ;;
  *) echo "usage: $0 release|check [program|all|sessions|units|checked|test_NAME]" >&2; exit 2 ;;
esac
case "$what" in
  program) targets=(--target torv) ;;
  all|sessions|units|checked) targets=(); flags+=(-DTORV_TEST_SET="$what") ;;
  test_*) targets=(--target "$what"); flags+=(-DTORV_TEST_SET=all) ;;
  *) echo "usage: $0 release|check [program|all|sessions|units|checked|test_NAME]" >&2; exit 2 ;;
esac
cmake -S . -B "$dir" -G Ninja "${flags[@]}" -DTORV_TESTS=ON >/dev/null
cmake --build "$dir" --parallel "$(nproc)" "${targets[@]}"

#!/usr/bin/env bash
# Counts the GoogleTest cases of each build folder's test programs and checks
# that the folders together hold a test program for every folder of tests/
# with sources, so that no test program is left out of CI unseen.
# Usage: scripts/count-tests.sh BUILD_DIR...
set -euo pipefail
cd "$(dirname "$0")/.."
declare -A built=()
total=0
for dir in "$@"; do
  cases=0
  programs=0
  for exe in "$dir"/tests/test_*; do
    [ -x "$exe" ] && [ -f "$exe" ] || continue
    n=$("$exe" --gtest_list_tests | grep -c '^  ' || true)
    cases=$((cases + n))
    programs=$((programs + 1))
    built[$(basename "$exe")]=1
  done
  echo "$dir: $cases test cases in $programs test programs"
  total=$((total + cases))
done
missing=()
for src in tests/*/; do
  name=$(basename "$src")
  [ "$name" = fixtures ] || [ "$name" = support ] && continue
  [ -n "$(find "$src" -name '*.cpp' -print -quit)" ] || continue
  [ -n "${built[test_${name//\//_}]:-}" ] || missing+=("test_$name")
done
echo "together: $total test cases"
if [ ${#missing[@]} -gt 0 ]; then
  echo "test programs built in no build folder: ${missing[*]}" >&2
  exit 1
fi

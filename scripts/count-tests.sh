#!/usr/bin/env bash
# Counts the GoogleTest cases of each build folder's test programs (those the
# folder runs: a program with a filter file runs only the cases it names) and
# checks that the folders together hold a test program for every folder of
# tests/ with sources, so that no test program is left out of CI unseen.
# Lists the cases that skipped themselves in the last run (each folder's
# skipped-tests.txt) with their reasons, and fails when one skipped that a
# fresh machine set up by scripts/install-deps.sh runs: only the cases in
# tests/machine-skips.txt may skip, for what the machine itself lacks.
# Usage: scripts/count-tests.sh BUILD_DIR...
set -euo pipefail
cd "$(dirname "$0")/.."
declare -A built=()
total=0
skipped=0
status=0
for dir in "$@"; do
  cases=0
  programs=0
  for exe in "$dir"/tests/test_*; do
    [ -x "$exe" ] && [ -f "$exe" ] || continue
    filter_file="$exe.filter"
    if [ -f "$filter_file" ]; then
      filter=$(cat "$filter_file")
      n=$("$exe" --gtest_list_tests --gtest_filter="$filter" | grep -c '^  ' || true)
      # Every suite the filter names still has cases: a renamed suite would
      # drop out of the folder's run unseen.
      IFS=':' read -r -a suites <<<"$filter"
      for suite in "${suites[@]}"; do
        m=$("$exe" --gtest_list_tests --gtest_filter="$suite" | grep -c '^  ' || true)
        if [ "$m" -eq 0 ]; then
          echo "$dir: $(basename "$exe") has no case for $suite" >&2
          status=1
        fi
      done
    else
      n=$("$exe" --gtest_list_tests | grep -c '^  ' || true)
    fi
    cases=$((cases + n))
    programs=$((programs + 1))
    built[$(basename "$exe")]=1
  done
  echo "$dir: $cases test cases in $programs test programs"
  total=$((total + cases))
  if [ -s "$dir/skipped-tests.txt" ]; then
    while IFS=$'\t' read -r name reason; do
      [ -n "$name" ] || continue
      skipped=$((skipped + 1))
      if grep -qxF "$name" <(sed -e 's/[[:space:]]*#.*//' -e '/^$/d' tests/machine-skips.txt); then
        echo "$dir: skipped $name: $reason"
      else
        echo "$dir: skipped $name: $reason (a fresh machine runs it: not allowed)" >&2
        status=1
      fi
    done <"$dir/skipped-tests.txt"
  fi
done
missing=()
for src in tests/*/; do
  name=$(basename "$src")
  [ "$name" = fixtures ] || [ "$name" = support ] && continue
  [ -n "$(find "$src" -name '*.cpp' -print -quit)" ] || continue
  [ -n "${built[test_${name//\//_}]:-}" ] || missing+=("test_$name")
done
echo "together: $total test cases, $skipped skipped"
if [ ${#missing[@]} -gt 0 ]; then
  echo "test programs built in no build folder: ${missing[*]}" >&2
  exit 1
fi
exit $status

#!/usr/bin/env bash
# Times CI as a fresh machine runs it: a clean clone of HEAD, CI=true (the
# compiler cache a fresh folder of the clone's own, so cold), pinned to two
# cores. Prints each phase's wall time and the
# whole run's wall and CPU time; the log stays in the clone's folder.
# Usage: scripts/ci-timing.sh [CORES]   (CORES for taskset, default 0,1)
# Keep the result under 30 minutes (docs/BUILD.md).
set -euo pipefail
cores="${1:-0,1}"
src="$(cd "$(dirname "$0")/.." && pwd)"
clone="$(mktemp -d /tmp/torv-ci-timing.XXXXXX)"
git clone -q "$src" "$clone/torv"
cd "$clone/torv"
echo "clone of $(git rev-parse --short HEAD) in $clone/torv, cores $cores, log $clone/ci.log"
status=0
/usr/bin/time -f "whole run: %e s wall, %U s user, %S s system" -o "$clone/time.txt" \
  env -u CCACHE_DISABLE -u CCACHE_DIR CI=true taskset -c "$cores" bash .ci/run >"$clone/ci.log" 2>&1 || status=$?
grep -E '^== phase:|^(build|build-check|together):|tests passed|tests failed out of|^cache hits|^cache-clones|skipped' "$clone/ci.log" || true
cat "$clone/time.txt"
echo "exit status $status"
exit $status

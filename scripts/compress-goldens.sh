#!/usr/bin/env bash
# Recompresses golden screenshots that a test wrote unpacked (8-bit RGB kept,
# pixels unchanged); needs netpbm. Usage: scripts/compress-goldens.sh [files...]
set -euo pipefail
cd "$(dirname "$0")/.."
files=("$@")
[ ${#files[@]} -eq 0 ] && mapfile -t files < <(find tests/fixtures -name '*.png' -size +1M)
for f in "${files[@]}"; do
  tmp=$(mktemp)
  pngtopnm "$f" | pnmtopng -force -compression 9 > "$tmp"
  if cmp -s <(pngtopnm "$tmp") <(pngtopnm "$f"); then cp "$tmp" "$f"; else echo "pixels differ: $f" >&2; fi
  rm -f "$tmp"
done

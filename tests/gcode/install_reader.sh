#!/bin/sh
# Installs the npm G-code reader of the tests once for all build folders of
# this checkout: into SHARED (outside the source tree), again only when the
# package lock changed, and links BUILD_LINK to it.
# Usage: install_reader.sh SOURCE_GCODE_DIR SHARED BUILD_LINK
set -eu
src="$1"; shared="$2"; link="$3"
mkdir -p "$shared"
(
  flock 9
  if [ ! -d "$shared/node_modules" ] || ! cmp -s "$src/package-lock.json" "$shared/package-lock.json"; then
    rm -rf "$shared/node_modules"
    cp "$src/package.json" "$src/package-lock.json" "$shared/"
    (cd "$shared" && npm ci --no-audit --no-fund)
  fi
) 9>"$shared/.lock"
if [ -d "$link" ] && [ ! -L "$link" ]; then rm -rf "$link"; fi
ln -sfn "$shared" "$link"

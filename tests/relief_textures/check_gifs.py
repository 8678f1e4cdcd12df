#!/usr/bin/python3
"""Decodes GIF files with giflib's own tools.

  check_gifs.py GIF...
      Each file must be read by giftext (its screen size) and by gif2rgb
      -1 (one RGB triplet per pixel of that size). Prints "decoded N".

Exit 0 when every file decodes, 1 with one line per failure (at most 20).
"""
import os
import re
import subprocess
import sys
import tempfile


def check(name, scratch):
    text = subprocess.run(["giftext", name], capture_output=True, text=True, errors="replace")
    if text.returncode != 0:
        return "giftext failed on %s: %s" % (name, text.stderr.strip())
    size = re.search(r"Screen Size - Width = (\d+), Height = (\d+)", text.stdout)
    if not size:
        return "giftext gave no screen size for %s" % name
    width, height = int(size.group(1)), int(size.group(2))
    rgb = subprocess.run(["gif2rgb", "-1", "-o", scratch, name], capture_output=True, text=True, errors="replace")
    if rgb.returncode != 0:
        return "gif2rgb failed on %s: %s" % (name, rgb.stderr.strip())
    got = os.path.getsize(scratch)
    if got != width * height * 3:
        return "gif2rgb gave %d bytes for %s, not %d x %d x 3" % (got, name, width, height)
    return None


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    bad = []
    with tempfile.TemporaryDirectory() as folder:
        scratch = os.path.join(folder, "out.rgb")
        for name in argv[1:]:
            problem = check(name, scratch)
            if problem:
                bad.append(problem)
    for line in bad[:20]:
        print(line)
    print("decoded %d" % (len(argv) - 1 - len(bad)))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing TORV need.
# Only missing packages are installed; runs apt-get as root or through sudo.
set -euo pipefail

PACKAGES=(
  # build
  cmake ninja-build g++ pkg-config
  # the compiler cache: a machine that built TORV before compiles only what changed
  ccache
  # program
  libsdl2-dev libfreetype-dev fonts-liberation2 fonts-dejavu-core
  libjpeg62-turbo-dev libgif-dev
  # program: printers through CUPS, the printed page as a cairo PDF surface
  libcups2-dev libcairo2-dev
  # tests: a print server with a PDF queue that the print test prints into
  cups printer-driver-cups-pdf
  # program: the archive packer reads LZH archives through liblhasa
  liblhasa-dev
  # program: PNG pictures on the clipboard (X11 and the script's); scanners through SANE
  libpng-dev libx11-dev libsane-dev
  # tests
  libgtest-dev xvfb xauth libjpeg-turbo-progs giflib-tools libpolyclipping-dev
  python3 python3-shapely python3-ezdxf python3-numpy
  # tests and the compensation benchmark: scipy (grey dilation, median filter) as the reference
  python3-scipy
  # tests and the STL benchmark: admesh writes and reads STL meshes beside the STL
  # reader, and reads the relief's STL exports back (facet count, edges, normals)
  admesh
  # the depth engraving benchmark: nanoflann's k-d tree beside the edge grid
  libnanoflann-dev
  # tests: the printed page read back (size, and ink where it was drawn)
  poppler-utils
  # tests: the virtual scanner of SANE's test backend read by scanimage
  sane-utils
  # tests: a PNG put on the X11 clipboard
  xclip
  # tests: stair-step bitmaps and the reference outlines of the smoothing
  netpbm libpotrace-dev
  # tests: the outside reader of the HPGL plot files and plotter output
  hp2xx
  pstoedit  # tests: turns an EPS into the HP-GL that the HP-GL import reads
  # tests: outside readers and another packer of the LZH archives of the projects
  lhasa libarchive-tools jlha-utils
  # benchmarks: the project packer is timed beside zlib's deflate
  zlib1g-dev
  # tests: TIFF pictures written by Pillow and made big-endian by tiffcp; the
  # benchmark of the TIFF reader decodes the same page with libtiff
  python3-pil libtiff-tools libtiff-dev
  # tests: Type 1 fonts (".pfb" with ".afm") the font import reads beside FreeType
  fonts-urw-base35
  # data: the Hershey glyphs the engraving fonts are made from
  hershey-fonts-data
  # tests: the outside reader of the Excellon drill files, and its example board
  gerbv
  # tests: ghostscript renders the EPS export and measures its box
  ghostscript
  # tests: wmf2svg reads the metafiles the WMF import reads
  libwmf-bin
)

# The G-code reader of the tests runs on Node.js (npm installs it).
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  PACKAGES+=(nodejs npm)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

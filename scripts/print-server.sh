#!/usr/bin/env bash
# Starts the print server (CUPS) when it is not running and gives it a
# cups-pdf queue when it has none: the print test sends a page through it and
# reads the PDF that arrives. CI starts the services its tests need itself.
set -euo pipefail
command -v cupsd >/dev/null 2>&1 || [ -x /usr/sbin/cupsd ] || { echo "print server: cupsd is not installed" >&2; exit 0; }
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
if ! lpstat -r 2>/dev/null | grep -q "is running"; then
  $SUDO /usr/sbin/cupsd
  for _ in $(seq 1 50); do
    lpstat -r 2>/dev/null | grep -q "is running" && break
    sleep 0.2
  done
fi
if ! lpstat -v 2>/dev/null | grep -q "cups-pdf:/"; then
  $SUDO lpadmin -p TORV-PDF -v cups-pdf:/ -E -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null ||
    echo "print server: no cups-pdf queue could be added" >&2
fi

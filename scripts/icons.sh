#!/usr/bin/env bash
# Renders the program's icon (packaging/icons/qndiag.svg) into the PNG sizes the desktop menus and
# the window use. The PNGs are committed; run this after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v rsvg-convert >/dev/null || scripts/deps.sh librsvg2-bin
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" packaging/icons/qndiag.svg -o "packaging/icons/qndiag-$size.png"
done

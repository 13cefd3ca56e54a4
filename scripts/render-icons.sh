#!/usr/bin/env bash
# Renders the application icon's PNG sizes from its SVG. The PNGs are committed, so a build
# needs no SVG renderer; run this after changing packaging/icons/tessavel.svg
# (needs rsvg-convert, from librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../packaging/icons"
for size in 16 22 24 32 48 64 128 256; do
    mkdir -p "${size}x${size}"
    rsvg-convert -w "$size" -h "$size" tessavel.svg -o "${size}x${size}/tessavel.png"
done

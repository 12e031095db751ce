#!/usr/bin/env bash
# Renders the application icon's PNG sizes from icons/folia.svg into icons/<N>x<N>/folia.png.
# Run after changing the SVG and commit the PNGs (needs rsvg-convert, package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/icons"
for n in 16 24 32 48 64 128 256; do
  mkdir -p "${n}x${n}"
  rsvg-convert --width "$n" --height "$n" --keep-aspect-ratio folia.svg --output "${n}x${n}/folia.png"
done

#!/usr/bin/env bash
# Makes the game's fonts: DejaVu Sans and its bold (Debian's fonts-dejavu-core) cut down to the code
# points in glyphs.txt, hinting and kerning kept so text draws as with the whole font.
# Needs python3-fonttools. Run it again after adding a range to glyphs.txt.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
src=/usr/share/fonts/truetype/dejavu
unicodes="$(grep -o '^U+[0-9A-Fa-f-]*' "$here/glyphs.txt" | paste -sd, -)"
for f in DejaVuSans DejaVuSans-Bold; do
  /usr/bin/python3 -m fontTools.subset "$src/$f.ttf" --unicodes="$unicodes" --output-file="$here/$f.ttf" \
    --layout-features='*' --legacy-kern --hinting --notdef-outline --glyph-names --no-prune-unicode-ranges \
    --name-IDs='*' --name-legacy --name-languages='*' 2> >(grep -v 'FFTM NOT subset' >&2)
done
cp /usr/share/doc/fonts-dejavu-core/copyright "$here/LICENSE"

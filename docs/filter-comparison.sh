#!/usr/bin/env bash
# Makes the filter comparison picture of the README: the 16, 32 and 48 pixel
# icons of one master with each filter, transparent around the picture and
# shown over a light and a dark ground, every pixel drawn 4 x 4 so that single
# pixels can be seen. Needs ImageMagick (convert).
#
#   docs/filter-comparison.sh VELMORA-CLI MASTER OUT.png
set -euo pipefail
if [ $# -ne 3 ]; then
  echo "usage: $0 VELMORA-CLI MASTER OUT.png" >&2
  exit 2
fi
cli=$1
master=$2
out=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

font=(-font DejaVu-Sans -pointsize 22)
rows=()
for filter in nearest box lanczos; do
  "$cli" --quiet --ico "$work/$filter.ico" --sizes 16,32,48 --background none --filter "$filter" "$master"
  cells=()
  for ground in '#f2f2f2' '#303030'; do
    for i in 0 1 2; do
      # Each icon on its ground, magnified without smoothing, in a 192 px
      # high cell so the three sizes line up.
      convert "$work/$filter.ico[$i]" -background "$ground" -flatten -filter point -resize 400% \
        -background white -gravity center -extent x200 -bordercolor white -border 6x0 "$work/$filter-$ground-$i.png"
      cells+=("$work/$filter-$ground-$i.png")
    done
  done
  convert -background white -fill black "${font[@]}" -size 120x200 -gravity center "label:$filter" \
    "${cells[@]}" +append "$work/row-$filter.png"
  rows+=("$work/row-$filter.png")
done
convert -background white -fill '#555555' "${font[@]}" -pointsize 18 -size x40 -gravity center \
  "label:16, 32 and 48 px from one master, 4x; left over light, right over dark" \
  "${rows[@]}" -gravity west -append -bordercolor white -border 10 -depth 8 +repage "$out"

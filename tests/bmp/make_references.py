#!/usr/bin/env python3
"""Writes the reference pictures the bitmap tests compare with.

Each listed BMP Suite file is decoded by ImageMagick (an independent decoder)
into an 8-bit RGBA PNG under tests/data/bmpsuite/reference/, keeping the
suite's folder. Run it from anywhere after changing the list; it needs the
`convert` program of ImageMagick.

Files left out: those ImageMagick cannot read (2 bits per pixel, OS/2 core
headers with odd sizes, ALPHABITFIELDS, oversized palettes, RLE cut short)
and bit-field files with channels other than 5, 6, 8 or 10 bits wide, where
ImageMagick widens a channel by shifting instead of scaling it to the full
0..255 range; the tests check those by their own fixtures.
"""
import pathlib
import subprocess

FILES = [
    # Every file of g/.
    *[f"g/{p.name}" for p in sorted((pathlib.Path(__file__).resolve().parents[1] / "data/bmpsuite/g").glob("*.bmp"))],
    # The questionable files whose reading is not in doubt.
    "q/pal1p1.bmp", "q/pal4rletrns.bmp", "q/pal8offs.bmp", "q/pal8os2sp.bmp", "q/pal8rletrns.bmp",
    "q/rgb16faketrns.bmp", "q/rgb24largepal.bmp", "q/rgb24lprof.bmp", "q/rgb32-111110.bmp",
    "q/rgb32-xbgr.bmp", "q/rgb32fakealpha.bmp", "q/rgb32h52.bmp", "q/rgba16-5551.bmp", "q/rgba32-1.bmp",
    "q/rgba32-1010102.bmp", "q/rgba32-2.bmp", "q/rgba32-81284.bmp", "q/rgba32h56.bmp",
]


def main():
    suite = pathlib.Path(__file__).resolve().parents[1] / "data/bmpsuite"
    for name in FILES:
        out = suite / "reference" / pathlib.Path(name).with_suffix(".png")
        out.parent.mkdir(parents=True, exist_ok=True)
        subprocess.run(["convert", str(suite / name), "-depth", "8", "-strip", f"PNG32:{out}"], check=True)
        print(out.relative_to(suite))


if __name__ == "__main__":
    main()

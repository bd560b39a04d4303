#!/usr/bin/env python3
"""Writes the reference pictures the icon tests compare with.

For each icon file under tests/data/ico, the entry our reader draws (the one
nearest 32 x 32 at the most bits per pixel) is decoded by Pillow, an
independent decoder, and saved as an 8-bit RGBA PNG under
tests/data/ico/reference/. Needs Python with Pillow.
"""
import pathlib

from PIL import Image

# File and the size of the entry drawn.
CHOSEN = {
    "black_and_white.ico": (16, 16),
    "bmp-24bpp-mask.ico": (32, 32),
    "bmp-32bpp-alpha.ico": (32, 32),
    "hopper.ico": (16, 16),
    "multiple_entries_with_different_bit_depth.ico": (32, 32),
    "pillow.ico": (32, 32),
    "png-32bpp-alpha.ico": (32, 32),
    "png_l8.ico": (32, 32),
    "python.ico": (32, 32),
    "smile.ico": (32, 32),
}


def main():
    folder = pathlib.Path(__file__).resolve().parents[1] / "data/ico"
    (folder / "reference").mkdir(exist_ok=True)
    for name, size in CHOSEN.items():
        with Image.open(folder / name) as im:
            im.size = size  # Pillow's way to pick the entry of that size (the deepest one)
            im.load()
            out = folder / "reference" / pathlib.Path(name).with_suffix(".png")
            im.convert("RGBA").save(out)
            print(out.relative_to(folder))


if __name__ == "__main__":
    main()

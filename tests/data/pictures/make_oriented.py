#!/usr/bin/env python3
"""Writes oriented-1.jpg .. oriented-8.jpg: a 48 x 32 white JPEG whose stored
top-left 16 x 16 block is red, with an EXIF block holding each orientation
(odd values little-endian, even values big-endian, as cameras differ). The
block sits on whole 16-pixel JPEG blocks, so its colour survives compression.
Needs ImageMagick's `convert`; the files are kept in the repository."""
import pathlib
import struct
import subprocess

here = pathlib.Path(__file__).resolve().parent
base = subprocess.run(
    ["convert", "-size", "48x32", "xc:white", "-fill", "red", "-draw", "rectangle 0,0 15,15",
     "-strip", "-quality", "95", "jpeg:-"],
    check=True, capture_output=True).stdout
assert base[:2] == b"\xff\xd8"

for value in range(1, 9):
    order = "<" if value % 2 else ">"
    tiff = (b"II" if order == "<" else b"MM") + struct.pack(order + "HI", 42, 8)
    tiff += struct.pack(order + "H", 1)  # one entry: orientation, one SHORT
    tiff += struct.pack(order + "HHIHH", 0x0112, 3, 1, value, 0)
    tiff += struct.pack(order + "I", 0)  # no next IFD
    body = b"Exif\0\0" + tiff
    app1 = b"\xff\xe1" + struct.pack(">H", len(body) + 2) + body
    (here / f"oriented-{value}.jpg").write_bytes(base[:2] + app1 + base[2:])

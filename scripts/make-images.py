#!/usr/bin/env python3
"""Draws the package's small images (our own art): a help icon and the start screen's logo."""
import math
import struct
import sys
import zlib
from pathlib import Path


def png(width, height, pixel):
    rows = b"".join(
        b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
            chunk(b"IEND", b""))


def help_icon(x, y, size=48):
    # A white ring with a dot in the middle, on a clear ground.
    c = (size - 1) / 2
    r = math.hypot(x - c, y - c)
    if size * 0.40 <= r <= size * 0.47 or r <= size * 0.09:
        return (255, 255, 255, 255)
    return (0, 0, 0, 0)


def logo(x, y, size=160):
    # Two overlapping rounded squares in the launcher's blues.
    def inside(x0, y0, side, radius):
        cx = min(max(x, x0 + radius), x0 + side - radius)
        cy = min(max(y, y0 + radius), y0 + side - radius)
        return math.hypot(x - cx, y - cy) <= radius
    if inside(size * 0.30, size * 0.30, size * 0.62, size * 0.12):
        return (42, 82, 152, 255)
    if inside(size * 0.08, size * 0.08, size * 0.62, size * 0.12):
        return (120, 190, 255, 255)
    return (0, 0, 0, 0)


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent.parent / "Resources" / "Images")
    out.mkdir(parents=True, exist_ok=True)
    (out / "Help Icon.png").write_bytes(png(48, 48, help_icon))
    (out / "Logo.png").write_bytes(png(160, 160, logo))


if __name__ == "__main__":
    main()

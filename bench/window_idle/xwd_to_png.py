#!/usr/bin/env python3
"""Writes the screen of a virtual display (the XWD file that Xvfb -fbdir keeps) as a PNG.

    xwd_to_png.py XWD_FILE PNG_FILE [WIDTH HEIGHT]

Only 24-bit TrueColor screens in 32-bit pixels, the kind the benchmarks start, are read. WIDTH
and HEIGHT crop the picture to its top-left corner.
"""
import struct
import sys
import zlib


def main():
    data = open(sys.argv[1], "rb").read()
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = fields[7], fields[11], fields[12], fields[19]
    if bits_per_pixel != 32:
        sys.exit("xwd_to_png: only 32-bit pixels are read")
    start = header_size + 12 * ncolors
    out_w = int(sys.argv[3]) if len(sys.argv) > 3 else width
    out_h = int(sys.argv[4]) if len(sys.argv) > 4 else height
    rows = []
    for y in range(min(out_h, height)):
        line = data[start + y * bytes_per_line:start + y * bytes_per_line + 4 * min(out_w, width)]
        row = bytearray(b"\x00")
        for x in range(0, len(line), 4):
            b, g, r = (line[x], line[x + 1], line[x + 2]) if byte_order == 0 else (line[x + 3], line[x + 2], line[x + 1])
            row += bytes((r, g, b))
        rows.append(bytes(row))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", min(out_w, width), len(rows), 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + chunk(b"IEND", b"")
    open(sys.argv[2], "wb").write(png)


if __name__ == "__main__":
    main()

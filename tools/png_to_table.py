#!/usr/bin/env python3
"""Turns an 8-bit RGBA PNG (as rsvg-convert writes the icon) into a C++
table for the window's icon: kIconSize, then the pixels' bytes R, G, B, A,
row by row. Used at build time; the icon's one source is its SVG."""
import struct
import sys
import zlib


def main(png_path, out_path):
    data = open(png_path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        sys.exit(f'{png_path}: not a PNG')
    pos, idat, width, height = 8, b'', 0, 0
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
            if depth != 8 or colour != 6 or interlace != 0:
                sys.exit(f'{png_path}: not 8-bit RGBA, non-interlaced')
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    if width != height:
        sys.exit(f'{png_path}: not square')
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    pixels = b''.join(rows)
    with open(out_path, 'w') as out:
        out.write('// Generated from data/fingerfall.svg at build time: do not edit.\n')
        out.write(f'constexpr int kIconSize = {width};\n')
        out.write('constexpr unsigned char kIconPixels[] = {\n')
        for i in range(0, len(pixels), 16):
            out.write('  ' + ', '.join(str(v) for v in pixels[i:i + 16]) + ',\n')
        out.write('};\n')


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2])

#!/usr/bin/env python3
"""Reads an X window dump (xwd, 24/32-bit TrueColor, ZPixmap) and either writes it as PNG or counts the
pixels of a rectangle near given colours: the end-to-end test's eye on the screen.

  xwd_picture.py png <dump> <out.png>
  xwd_picture.py near <dump> <left> <top> <right> <bottom> <red,green,blue>...
"""
import struct
import sys
import zlib


def read_dump(path):
    with open(path, 'rb') as dump:
        data = dump.read()
    header = struct.unpack('>25I', data[:100])
    header_size, version, pixmap_format, depth, width, height = header[:6]
    byte_order, bits_per_pixel, bytes_per_line = header[7], header[11], header[12]
    red_mask, green_mask, blue_mask = header[14], header[15], header[16]
    colour_count = header[19]
    if version != 7 or pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise SystemExit('unsupported dump: format %d, %d bits' % (pixmap_format, bits_per_pixel))
    offset = header_size + colour_count * 12
    pixel_bytes = bits_per_pixel // 8
    order = '<' if byte_order == 0 else '>'

    def shift(mask):
        return (mask & -mask).bit_length() - 1

    shifts = [shift(mask) for mask in (red_mask, green_mask, blue_mask)]
    rows = []
    for y in range(height):
        line = data[offset + y * bytes_per_line: offset + y * bytes_per_line + width * pixel_bytes]
        row = bytearray()
        for x in range(width):
            chunk = line[x * pixel_bytes: (x + 1) * pixel_bytes]
            value = int.from_bytes(chunk, 'little' if order == '<' else 'big')
            row += bytes(((value & mask) >> s) & 0xFF for mask, s in zip((red_mask, green_mask, blue_mask), shifts))
        rows.append(bytes(row))
    return width, height, rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xFFFFFFFF)

    raw = b''.join(b'\x00' + row for row in rows)
    with open(path, 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n')
        out.write(chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b'IDAT', zlib.compress(raw, 6)))
        out.write(chunk(b'IEND', b''))


def pixels_near(rows, left, top, right, bottom, colours, tolerance=48):
    """Pixels of the rectangle within the tolerance of one of the colours in every channel."""
    count = 0
    for row in rows[max(top, 0):bottom]:
        for x in range(max(left, 0), min(right, len(row) // 3)):
            pixel = row[3 * x: 3 * x + 3]
            if any(all(abs(pixel[i] - colour[i]) <= tolerance for i in range(3)) for colour in colours):
                count += 1
    return count


def main():
    command, dump = sys.argv[1], sys.argv[2]
    width, height, rows = read_dump(dump)
    if command == 'png':
        write_png(sys.argv[3], width, height, rows)
    elif command == 'near':
        left, top, right, bottom = (int(value) for value in sys.argv[3:7])
        colours = [tuple(int(part) for part in text.split(',')) for text in sys.argv[7:]]
        print(pixels_near(rows, left, top, right, bottom, colours))
    else:
        raise SystemExit(__doc__)


if __name__ == '__main__':
    main()

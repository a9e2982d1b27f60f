#!/usr/bin/env python3
"""The user opens a photograph and takes the background tool from the edit menu, which opens the editor; draws a
rectangle around the subject by a real mouse drag, cuts the subject out from the rectangle's menu, touches the
cut-out up in its dialog with a stroke, clicks a new background in the tool panel's chooser, applies and saves: the
saved picture is the new background with the subject where it stood (intersection over union with the subject's box
at least 0.85)."""

import os
import struct
import zlib

import mirelto_e2e as e2e

SHOW_THUMBNAILS_BUTTON = 110
CHOOSE_BACKGROUND = 1048
BACKGROUND_CHOOSER = 59651
# The chooser is a side view of the editor's tool panel; a page of the left panel shares its id.
EDIT_TOOL_PANEL = 136
TILE_MARGIN, TILE_SIDE = 20, 63
APPLY = 1058
SAVE = 1365
UNDO = 1052

WIDTH, HEIGHT = 400, 300
SUBJECT = (40, 30, 160, 130)  # left, top, right, bottom (right and bottom outside)
BLUE = (30, 70, 200)
RED = (220, 40, 30)
GREEN = (40, 170, 60)


def write_png(path, width, height, colour_at):
    rows = b''.join(b'\0' + b''.join(bytes(colour_at(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)

    with open(path, 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
                  + chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))


def read_png(path):
    """8-bit RGB or RGBA, not interlaced: the rows of (r, g, b)."""
    with open(path, 'rb') as source:
        data = source.read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise e2e.E2EFailure('the saved picture is no PNG')
    position, idat = 8, b''
    width = height = channels = 0
    while position < len(data):
        length, kind = struct.unpack('>I4s', data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour_type = struct.unpack('>IIBB', body[:10])
            if depth != 8 or colour_type not in (2, 6):
                raise e2e.E2EFailure('unexpected PNG format %d/%d' % (depth, colour_type))
            channels = 3 if colour_type == 2 else 4
        elif kind == b'IDAT':
            idat += body
        position += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xff
            elif kind == 2:
                line[i] = (line[i] + up) & 0xff
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xff
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xff
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def near(colour, reference, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, reference))


def photograph(x, y):
    """A red subject on a blue ground with a little texture, as a camera gives it."""
    base = RED if SUBJECT[0] <= x < SUBJECT[2] and SUBJECT[1] <= y < SUBJECT[3] else BLUE
    grain = ((x * 7 + y * 13) % 11) - 5
    return tuple(max(0, min(255, channel + grain)) for channel in base)


def shown_picture(program, area):
    """The picture's rectangle on the screen: the photograph's blue ground, found along the row and the column
    through its lower right part (below and right of the subject and the tool's rectangle)."""
    screen = program.look()
    blue = [(x, y) for y in range(area.top, area.bottom, 8) for x in range(area.left, area.right, 8)
            if near(screen.pixel(x, y), BLUE, 24)]
    if not blue:
        return None
    x, y = max(blue)
    x, y = x - 4, y - 4
    left, right, top, bottom = x, x, y, y
    while near(screen.pixel(left - 1, y), BLUE, 24):
        left -= 1
    while near(screen.pixel(right + 1, y), BLUE, 24):
        right += 1
    while near(screen.pixel(x, top - 1), BLUE, 24):
        top -= 1
    while near(screen.pixel(x, bottom + 1), BLUE, 24):
        bottom += 1
    return e2e.Rect(left, top, right + 1, bottom + 1)


def test(args):
    with e2e.Program(args, log_message_boxes=False) as program:
        original = os.path.join(program.pictures, 'subject.png')
        write_png(original, WIDTH, HEIGHT, photograph)
        # The backgrounds the chooser offers lie in the program's folder.
        backgrounds = os.path.join(program.data, 'Backgrounds')
        os.mkdir(backgrounds)
        write_png(os.path.join(backgrounds, 'meadow.png'), WIDTH, HEIGHT, lambda x, y: GREEN)
        program.start()
        main = program.wait_for_maximised_main_window()
        cell, = program.show_folder(main, program.pictures, 1)
        program.double_click(cell)
        e2e.wait_for(lambda: program.window(program.control(main, id=SHOW_THUMBNAILS_BUTTON)).visible,
                     'the single picture to show')
        program.choose_from_menu_bar(main, '编辑(&E)', '背景DIY(&D)...')
        area = main.rect
        # The editor's view: right of the tool panel, above the strip of pictures.
        view = e2e.Rect(area.left + 215, area.top + 150, area.right - 20, area.bottom - 160)
        picture = e2e.wait_for(lambda: shown_picture(program, view), 'the photograph in the editor')
        if (picture.width, picture.height) != (WIDTH, HEIGHT):
            raise e2e.E2EFailure('the photograph is not shown at its size: %s' % (picture,))

        # A rectangle around the subject, drawn from beside the tool's first rectangle.
        start = (picture.left + SUBJECT[0] - 25, picture.top + SUBJECT[1] - 20)
        end = (picture.left + SUBJECT[2] + 25, picture.top + SUBJECT[3] + 25)
        program.drag(start, end)
        program.screenshot('rectangle')

        # The rectangle's menu cuts the subject out; the cut runs on its worker.
        inside = ((start[0] + end[0]) // 2, (start[1] + end[1]) // 2)
        program.right_click(inside)
        menu = program.wait_for_window(class_name='#32768')
        program.click(program.item(menu, '提取前景'))
        e2e.wait_for(lambda: program.window(program.control(main, id=CHOOSE_BACKGROUND)).visible,
                     'the cut-out to arrive')
        program.screenshot('cut_out')

        # The cut-out's menu opens the touch-up over it; a foreground stroke across the subject, then its close box.
        subject_centre = (picture.left + (SUBJECT[0] + SUBJECT[2]) // 2, picture.top + (SUBJECT[1] + SUBJECT[3]) // 2)
        program.right_click(subject_centre)
        menu = program.wait_for_window(class_name='#32768')
        program.click(program.item(menu, '编辑前景'))
        dialog = program.wait_for_window(title='编辑前景')
        program.drag((subject_centre[0] - 30, subject_centre[1]), (subject_centre[0] + 30, subject_centre[1] + 10))
        program.screenshot('touch_up', dialog.rect)
        program.focus(dialog)
        program.press('Escape')
        program.wait_until_gone(dialog)

        # The new background: the meadow's tile, the first of the chooser below the background button, before the
        # backgrounds that ship with the program.
        chooser = e2e.wait_for(lambda: (lambda c: c if c and c.visible else None)(
            program.find_control(program.control(main, id=EDIT_TOOL_PANEL), id=BACKGROUND_CHOOSER)),
            'the background chooser')
        names = [item.text for item in program.items(chooser)]
        if names[0] != 'meadow.png' or len(names) < 11 or names[1:] != sorted(names[1:]):
            raise e2e.E2EFailure('the chooser offers %s' % names)
        tile = e2e.Rect(chooser.rect.left + TILE_MARGIN, chooser.rect.top + TILE_MARGIN,
                        chooser.rect.left + TILE_MARGIN + TILE_SIDE, chooser.rect.top + TILE_MARGIN + TILE_SIDE)
        e2e.wait_for(lambda: program.look().count_near([GREEN], tile, 30) > TILE_SIDE * TILE_SIDE // 4,
                     'the meadow\'s tile')
        program.screenshot('chooser', chooser.rect)
        program.click(tile)
        e2e.wait_for(lambda: program.look().count_near([GREEN], picture, 30) > WIDTH * HEIGHT // 8,
                     'the new background to show')
        program.screenshot('on_background')

        program.click(program.control(main, id=APPLY))
        e2e.wait_for(lambda: program.window(program.control(main, id=UNDO)).enabled, 'undo to be offered')
        before = os.path.getmtime(original)
        program.click(program.control(main, id=SAVE))
        e2e.wait_for(lambda: os.path.getmtime(original) != before, 'the picture to be saved')

        width, height, rows = read_png(original)
        if (width, height) != (WIDTH, HEIGHT):
            raise e2e.E2EFailure('the saved picture is %d x %d' % (width, height))
        subject = {(x, y) for y in range(SUBJECT[1], SUBJECT[3]) for x in range(SUBJECT[0], SUBJECT[2])}
        cut = {(x, y) for y in range(height) for x in range(width) if near(rows[y][x], RED)}
        overlap = len(subject & cut) / len(subject | cut)
        print('intersection over union: %.3f' % overlap)
        if overlap < 0.85:
            raise e2e.E2EFailure('the subject on the background overlaps its box by %.3f only' % overlap)
        if sum(1 for y in range(height) for x in range(width) if near(rows[y][x], GREEN)) < (WIDTH * HEIGHT) // 2:
            raise e2e.E2EFailure('the saved picture is not on the new background')

        program.click(main, at=(area.width - 14, 13))
        program.expect_exit(0)


if __name__ == '__main__':
    e2e.run(test)

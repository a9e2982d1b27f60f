#!/usr/bin/env python3
"""On a fresh install the user makes a photo sticker: the toolbar's sticker button opens the photo sticker tool,
whose frame chooser offers the frames that ship beside the program, and the canvas takes the first of them. The user drags the
photograph into the frame's window and widens it by its edges, applies and saves: the saved sticker is the frame
with the photograph showing through its window where it was put."""

import os
import subprocess

import mirelto_e2e as e2e

SHOW_THUMBNAILS_BUTTON = 110
STICKER_BUTTON = 91
EDIT_TOOL_PANEL = 136
FRAME_CHOOSER = 59649
FRAME_PAGES = 1258
APPLY = 1058
UNDO = 1052
SAVE = 1365
BAND = (200, 40, 120)
# The photograph's darker ground, which no shipped frame uses.
GROUND = (30, 80, 140)
# The first shipped frame, a pink one with hearts; the sticker has its size.
FRAME_PINK = (255, 184, 184)
STICKER_SIZE = (800, 600)
EDITOR_GREY = (249, 249, 249)
# The sizing handles at the middle of the chosen photograph's edges, 8 pixels wide.
HANDLE = (0, 255, 255)


def near(colour, reference, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, reference))


def pixel(program, path, x, y):
    output = subprocess.run([program.args.picture_writer, '--pixel', path, str(x), str(y)], check=True,
                            capture_output=True, text=True, timeout=e2e.TOOL_TIMEOUT_SECONDS).stdout.split()
    width, height, red, green, blue = (int(value) for value in output)
    return (width, height), (red, green, blue)


def box_of(program, colours, area, tolerance):
    """The box round the pixels of the area near one of the colours, on a 2-pixel grid; None without any."""
    screen = program.look()
    found = [(x, y) for y in range(area.top, area.bottom, 2) for x in range(area.left, area.right, 2)
             if any(near(screen.pixel(x, y), colour, tolerance) for colour in colours)]
    if not found:
        return None
    return e2e.Rect(min(x for x, _ in found), min(y for _, y in found), max(x for x, _ in found) + 2,
                    max(y for _, y in found) + 2)


def test(args):
    with e2e.Program(args, log_message_boxes=False) as program:
        program.write_pictures(1)
        photograph = os.path.join(program.pictures, 'picture-1.jpg')
        program.start()
        main = program.wait_for_maximised_main_window()
        cell = program.show_folder(main, program.pictures, 1)[0]
        e2e.wait_for(lambda: program.look().count_near([BAND], cell.rect) > 1000, 'the thumbnail to be painted')
        program.double_click(cell)
        e2e.wait_for(lambda: program.window(program.control(main, id=SHOW_THUMBNAILS_BUTTON)).visible,
                     'the single picture to show')

        # The sticker button reads the frame folders behind the busy popup; the program's own has none yet.
        program.click(program.control(main, id=STICKER_BUTTON))
        panel = program.control(main, id=EDIT_TOOL_PANEL)
        chooser = e2e.wait_for(lambda: (lambda c: c if c and program.window(c).visible else None)(
            program.find_control(panel, id=FRAME_CHOOSER)), 'the frame chooser')
        e2e.wait_for(lambda: program.window(main).enabled, 'the frames to be read')
        names = [frame.text for frame in program.items(chooser)]
        if len(names) < 10 or names != sorted(names) or not all(name.endswith('.jpg') for name in names):
            raise e2e.E2EFailure('the chooser does not offer the shipped frames: %s' % names)
        pages = program.control(panel, id=FRAME_PAGES).text.strip()
        if pages != '共有%d张图片' % len(names):
            raise e2e.E2EFailure('the page list says "%s"' % pages)
        area = main.rect
        view = e2e.Rect(area.left + 215, area.top + 150, area.right - 20, area.bottom - 160)
        canvas = e2e.wait_for(lambda: box_of(program, [FRAME_PINK], view, 48), 'the frame on the canvas')
        program.screenshot('sticker_tool')
        program.screenshot('frame_chooser', chooser.rect)

        # The photograph waits at the view's upper left corner, beside the frame: into the window, then wider and
        # taller by its right and bottom edges, keeping its shape.
        def photograph_box():
            handles = box_of(program, [HANDLE], view, 8)
            return e2e.Rect(handles.left + 4, handles.top + 4, handles.right - 4, handles.bottom - 4) if handles else None

        placed = e2e.wait_for(photograph_box, 'the photograph beside the frame')
        if placed.right > canvas.left:
            raise e2e.E2EFailure('the photograph waits under the frame at %s' % (placed,))
        centre = canvas.center
        program.drag(placed.center, centre)
        moved = e2e.wait_for(lambda: (lambda box: box if box and abs(box.center[0] - centre[0]) < 4 else None)(
            photograph_box()), 'the photograph in the window')
        grow = (canvas.width // 4, canvas.width // 4 * moved.height // moved.width)
        program.drag((moved.right, moved.center[1]), (moved.right + grow[0], moved.center[1]))
        program.drag((moved.center[0], moved.bottom), (moved.center[0], moved.bottom + grow[1]))
        sized = e2e.wait_for(lambda: (lambda box: box if box and box.width > moved.width + grow[0] // 2
                                      and box.height > moved.height + grow[1] // 2 else None)(photograph_box()),
                             'the photograph to be widened')
        program.screenshot('photograph_placed')

        program.click(program.control(main, id=APPLY))
        e2e.wait_for(lambda: program.window(program.control(main, id=UNDO)).enabled, 'undo to be offered')
        program.screenshot('sticker_applied')
        before = os.path.getmtime(photograph)
        program.click(program.control(main, id=SAVE))
        e2e.wait_for(lambda: os.path.getmtime(photograph) != before, 'the sticker to be saved')

        # In the saved sticker: the frame round its edges, the photograph where it was put, the window's ground
        # beside it.
        scale = STICKER_SIZE[0] / canvas.width
        def at(x, y):
            return pixel(program, photograph, round((x - canvas.left) * scale), round((y - canvas.top) * scale))
        size, corner = pixel(program, photograph, 30, 30)
        if size != STICKER_SIZE or not near(corner, FRAME_PINK, 48):
            raise e2e.E2EFailure('the saved sticker is %s with %s in its corner' % (size, corner))
        inside = [at(sized.left + sized.width * i // 8, sized.top + sized.height * j // 8)[1]
                  for i in range(2, 7) for j in range(2, 7)]
        if not any(near(colour, GROUND, 40) for colour in inside) or not any(near(colour, BAND, 40) for colour in inside):
            raise e2e.E2EFailure('the photograph does not show through the window: %s' % inside)
        beside = at(sized.left - 40, sized.center[1])[1]
        if not near(beside, EDITOR_GREY, 12):
            raise e2e.E2EFailure('the window beside the photograph shows %s' % (beside,))

        program.click(main, at=(area.width - 14, 13))
        program.expect_exit(0)


if __name__ == '__main__':
    e2e.run(test)

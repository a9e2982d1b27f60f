#!/usr/bin/env python3
"""The user takes a picture into the editor, opens the art frame tool from the edit menu, picks the frame in the frame
chooser (a frame that lies in the program's frame folder, no network) with the mouse and applies it; then halves the
picture with the resize tool, also taken from the menu, and saves: the saved picture is half the size and carries the frame's band round its edge."""

import os
import subprocess

import mirelto_e2e as e2e

ART_FRAME_TOOL = 1040
EDIT_MENU = '编辑(&E)'
FRAME_CHOOSER = 59649
# The editor's tool panel, which holds the chooser (the left panel's web pictures page has the same id).
EDIT_TOOL_PANEL = 136
RESIZE_WIDTH = 1132
APPLY = 1058
UNDO = 1052
SAVE = 1365
BAND_COLOURS = [(200, 40, 120)]
FRAME_GREEN = (20, 200, 40)
PICTURE_SIZE = (640, 480)


def pixel(program, path, x, y):
    """The picture file's width, height and the colour at (x, y), y counted from the top."""
    output = subprocess.run([program.args.picture_writer, '--pixel', path, str(x), str(y)], check=True,
                            capture_output=True, text=True, timeout=e2e.TOOL_TIMEOUT_SECONDS).stdout.split()
    width, height, red, green, blue = (int(value) for value in output)
    return (width, height), (red, green, blue)


def near(colour, expected, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def shown(program, main, id):
    return (lambda control: control if control and program.window(control).visible else None)(
        program.find_control(program.control(main, id=EDIT_TOOL_PANEL), id=id))


def test(args):
    with e2e.Program(args, log_message_boxes=False) as program:
        program.write_pictures(1)
        picture = os.path.join(program.pictures, 'picture-1.jpg')
        frames = os.path.join(program.data, 'PhotoFrame')
        os.makedirs(frames)
        subprocess.run([args.picture_writer, '--frame', os.path.join(frames, 'green.jpg')], check=True,
                       timeout=e2e.TOOL_TIMEOUT_SECONDS)
        main = program.edit_first_picture(BAND_COLOURS, ART_FRAME_TOOL)

        # The art frame tool reads the frame folder behind its busy popup; the chooser shows the one frame.
        program.choose_from_menu_bar(main, EDIT_MENU, '艺术边框(&B)...')
        chooser = e2e.wait_for(lambda: shown(program, main, FRAME_CHOOSER), 'the frame chooser')
        tile = e2e.Rect(chooser.rect.left + 12, chooser.rect.top + 12, chooser.rect.left + 72, chooser.rect.top + 72)
        e2e.wait_for(lambda: program.look().count_near([FRAME_GREEN], tile) > 500, 'the frame\'s tile to be painted')
        program.click(chooser, at=(42, 42))
        e2e.wait_for(lambda: program.window(program.control(main, id=APPLY)).enabled, 'Apply to be offered')
        program.screenshot('frame_chosen')
        program.click(program.control(main, id=APPLY))
        e2e.wait_for(lambda: program.window(program.control(main, id=UNDO)).enabled, 'undo to be offered')

        # Half the width: the height follows.
        program.choose_from_menu_bar(main, EDIT_MENU, '图像缩放(&S)...')
        width_box = e2e.wait_for(lambda: shown(program, main, RESIZE_WIDTH), 'the resize tool\'s width box')
        program.click(width_box, at=(width_box.rect.width - 4, width_box.rect.height // 2))
        program.press('End')
        for _ in str(PICTURE_SIZE[0]):
            program.press('BackSpace')
        program.type_text(str(PICTURE_SIZE[0] // 2))
        e2e.wait_for(lambda: program.window(program.control(main, id=APPLY)).enabled, 'Apply to be offered')
        program.screenshot('resize_to_half')
        program.click(program.control(main, id=APPLY))
        e2e.wait_for(lambda: program.window(program.control(main, id=SAVE)).enabled, 'save to be offered')
        before = os.path.getmtime(picture)
        program.click(program.control(main, id=SAVE))
        e2e.wait_for(lambda: os.path.getmtime(picture) != before
                     and pixel(program, picture, 0, 0)[0] == (PICTURE_SIZE[0] // 2, PICTURE_SIZE[1] // 2),
                     'the halved picture to be saved')

        # The frame's band lies round the saved picture's edge; its middle is the picture's own.
        half_width, half_height = PICTURE_SIZE[0] // 2, PICTURE_SIZE[1] // 2
        for x, y in ((4, 4), (half_width // 2, 4), (half_width - 5, half_height // 2), (4, half_height - 5)):
            colour = pixel(program, picture, x, y)[1]
            if not near(colour, FRAME_GREEN):
                raise e2e.E2EFailure('no frame at %d, %d of the saved picture: %s' % (x, y, colour))
        middle = pixel(program, picture, half_width // 2, half_height // 2)[1]
        if near(middle, FRAME_GREEN) or near(middle, (255, 255, 255), 20):
            raise e2e.E2EFailure('the frame covers the middle of the saved picture: %s' % (middle,))

        program.click(main, at=(main.rect.width - 14, 13))
        program.expect_exit(0)


if __name__ == '__main__':
    e2e.run(test)

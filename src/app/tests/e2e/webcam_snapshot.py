#!/usr/bin/env python3
"""The webcam dialog on the program's test capture source, opened through the menu: the live picture runs, a
snapshot is saved as a JPEG file through the save dialog and stays on the screen, the next press lets the picture
run again, and the close button ends the dialog."""

import os
import struct

import mirelto_e2e as e2e

MAKE_MENU = '制作(&Z)'
WEBCAM_ITEM = '摄像头拍照(&P)'
CAPTURE_WINDOW = 1
CLOSE_BUTTON = 1086
SNAPSHOT_BUTTON = 1095
# The test source's first format.
FRAME_SIZE = (320, 240)


class WebcamProgram(e2e.Program):
    """The program with one test capture source in place of the computer's cameras."""

    def _environment(self):
        environment = super()._environment()
        environment['MIRELTO_TEST_CAPTURE'] = '1'
        return environment


def jpeg_size(path):
    """The width and height in the JPEG file's frame header; None when the file is no JPEG."""
    with open(path, 'rb') as picture:
        data = picture.read()
    if not data.startswith(b'\xff\xd8'):
        return None
    at = 2
    while at + 9 < len(data) and data[at] == 0xFF:
        marker, length = data[at + 1], struct.unpack('>H', data[at + 2:at + 4])[0]
        if marker in (0xC0, 0xC1, 0xC2):
            height, width = struct.unpack('>HH', data[at + 5:at + 9])
            return width, height
        at += 2 + length
    return None


def picture_of(program, window):
    return program.look().crop(program.window(window).rect)


def same(first, second):
    return all(first.pixel(x, y) == second.pixel(x, y)
               for y in range(0, first.height, 11) for x in range(0, first.width, 5))


def test(args):
    with WebcamProgram(args) as program:
        program.start()
        main = program.wait_for_main_window()
        program.choose_from_menu_bar(main, MAKE_MENU, WEBCAM_ITEM)

        dialog = program.wait_for_window(class_name='#32770')
        live = program.control(dialog, id=CAPTURE_WINDOW)
        if (live.rect.width, live.rect.height) != FRAME_SIZE:
            raise e2e.E2EFailure('the live picture is %dx%d' % (live.rect.width, live.rect.height))
        first = picture_of(program, live)
        e2e.wait_for(lambda: not same(first, picture_of(program, live)), 'the live picture to move')
        program.screenshot('live', program.window(dialog).rect)

        saved = os.path.join(program.pictures, 'snapshot.jpg')
        program.click(program.control(dialog, id=SNAPSHOT_BUTTON))
        save_as = program.wait_for_window(title='另存为')
        program.focus(save_as)
        program.press('ctrl+a')
        program.type_text(saved)
        program.press('Return')
        program.wait_until_gone(save_as)
        e2e.wait_for(lambda: os.path.exists(saved), 'the snapshot to be written')
        if jpeg_size(saved) != FRAME_SIZE:
            raise e2e.E2EFailure('the snapshot is no %dx%d JPEG: %r' % (*FRAME_SIZE, jpeg_size(saved)))
        if [name for name in os.listdir(program.pictures) if name != 'snapshot.jpg']:
            raise e2e.E2EFailure('the save left other files: %r' % os.listdir(program.pictures))

        held = picture_of(program, live)
        program.screenshot('snapshot', program.window(dialog).rect)
        e2e.wait_for(lambda: same(held, picture_of(program, live)), 'the snapshot to stay on the screen')
        program.click(program.control(dialog, id=SNAPSHOT_BUTTON))
        e2e.wait_for(lambda: not same(held, picture_of(program, live)), 'the live picture to run again')

        program.click(program.control(dialog, id=CLOSE_BUTTON))
        program.wait_until_gone(dialog)
        if not program.window(main).visible:
            raise e2e.E2EFailure('the main window went with the webcam dialog')
        program.click(main, at=(main.rect.width - 14, 13))
        program.expect_exit(0)


if __name__ == '__main__':
    e2e.run(test)

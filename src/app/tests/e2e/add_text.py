#!/usr/bin/env python3
"""The user takes a picture into the editor, opens the add-text tool, types a text with Chinese characters into the
tool's text box, applies it and saves: the saved picture changed where the text lies, in the picture's lower-right
quarter where the text box begins, and nowhere far from it."""

import os
import shutil
import subprocess

import mirelto_e2e as e2e

ADD_TEXT_TOOL = 1745
TEXT_BOX = 1747
APPLY = 1058
SAVE = 1365
BAND_COLOURS = [(200, 40, 120)]
PICTURE_SIZE = (640, 480)
TEXT = 'Mirelto 中文字'


def changed_box(program, before, after):
    """The bounding box (left, top, right, bottom) of the pixels that differ clearly, and their count."""
    output = subprocess.run([program.args.picture_writer, '--changed', before, after, '60'], check=True,
                            capture_output=True, text=True, timeout=e2e.TOOL_TIMEOUT_SECONDS).stdout.split()
    left, top, right, bottom, count = (int(value) for value in output)
    return (left, top, right, bottom), count


def shown(program, main, id):
    return (lambda control: control if control and program.window(control).visible else None)(
        program.find_control(main, id=id))


def test(args):
    with e2e.Program(args, log_message_boxes=False) as program:
        program.write_pictures(1)
        picture = os.path.join(program.pictures, 'picture-1.jpg')
        original = os.path.join(program.data, 'original.jpg')
        shutil.copyfile(picture, original)
        main = program.edit_first_picture(BAND_COLOURS, ADD_TEXT_TOOL)

        program.click(program.control(main, id=ADD_TEXT_TOOL))
        text_box = e2e.wait_for(lambda: shown(program, main, TEXT_BOX), 'the add-text tool\'s text box')
        # xdotool maps a key to each character beyond the keyboard's for the moment it types it, and such a key can
        # be lost to the X server's keymap change: each character is typed slowly until the box shows it.
        program.click(text_box, at=(10, 10))
        for length in range(1, len(TEXT) + 1):
            for _ in range(8):
                program.type_text(TEXT[length - 1], delay_ms=200)
                try:
                    e2e.wait_for(lambda: program.window(text_box).text == TEXT[:length], 'the next character', 2)
                    break
                except e2e.E2EFailure:
                    typed = program.window(text_box).text
                    print('typed %r, typing %r again' % (typed, TEXT[length - 1]))
                    if typed != TEXT[:length - 1]:
                        program.press('End', *(['BackSpace'] * (len(typed) - length + 1)))
        e2e.wait_for(lambda: program.window(text_box).text == TEXT, 'the text to be typed')
        e2e.wait_for(lambda: program.window(program.control(main, id=APPLY)).enabled, 'Apply to be offered')
        program.screenshot('text_typed')
        program.click(program.control(main, id=APPLY))
        e2e.wait_for(lambda: program.window(program.control(main, id=SAVE)).enabled, 'save to be offered')
        before = os.path.getmtime(picture)
        program.click(program.control(main, id=SAVE))
        e2e.wait_for(lambda: os.path.getmtime(picture) != before, 'the picture to be saved')

        (left, top, right, bottom), count = changed_box(program, original, picture)
        width, height = PICTURE_SIZE
        if count < 200:
            raise e2e.E2EFailure('the saved picture hardly changed: %d pixels' % count)
        # The text box begins at the middle of the picture; the text is one line of modest size.
        if left < width // 2 - 8 or top < height // 2 - 8:
            raise e2e.E2EFailure('pixels changed outside the text\'s quarter: %s' % ((left, top, right, bottom),))
        if bottom - top > height // 3 or right - left > width // 2 + 8:
            raise e2e.E2EFailure('pixels changed far from the text: %s' % ((left, top, right, bottom),))

        program.click(main, at=(main.rect.width - 14, 13))
        program.expect_exit(0)


if __name__ == '__main__':
    e2e.run(test)

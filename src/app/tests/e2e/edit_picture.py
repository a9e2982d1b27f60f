#!/usr/bin/env python3
"""The user opens a folder's picture in the editor through the menu's brightness tool, drags the brightness
slider with the mouse and sees the picture brighten, applies it, undoes and redoes with Escape and Enter, saves the
picture through the menu (brighter than before, its Exif kept), changes it once more and leaves the editor,
answering No to the question; the file keeps what was saved."""

import os
import subprocess

import mirelto_e2e as e2e

PATH_BOX = 729
BRIGHTNESS_SLIDER = 1129
APPLY = 1058
UNDO = 1052
REDO = 1056
BRIGHTNESS_TOOL = 1054
BRIGHTNESS_PLUS = 1226
BAND_COLOURS = [(200, 40, 120)]
EXIF_MARK = b'MM-e2e-camera'
ANSWER_NO = 7


def with_exif(path):
    """Puts an Exif segment of its own right after the JPEG file's start."""
    with open(path, 'rb') as picture:
        data = picture.read()
    body = b'Exif\0\0' + EXIF_MARK
    segment = b'\xff\xe1' + (len(body) + 2).to_bytes(2, 'big') + body
    with open(path, 'wb') as picture:
        picture.write(data[:2] + segment + data[2:])


def brightness(program, path):
    output = subprocess.run([program.args.picture_writer, '--brightness', path], check=True, capture_output=True,
                            text=True, timeout=30).stdout
    return float(output)


def view_brightness(program, view):
    picture = program.look().crop(view)
    total = 0
    count = 0
    for y in range(0, view.height, 8):
        for x in range(0, view.width, 8):
            r, g, b = picture.pixel(x, y)
            total += r + g + b
            count += 3
    return total / count


def test(args):
    with e2e.Program(args, log_message_boxes=False) as program:
        program.write_pictures(1)
        original = os.path.join(program.pictures, 'picture-1.jpg')
        with_exif(original)
        program.start()
        main = program.wait_for_main_window()
        e2e.wait_for(lambda: (program.window(main).rect.width, program.window(main).rect.height)
                     == program.screen_size(), 'the main window to fill the screen')
        main = program.window(main)

        path_box = program.control(main, id=PATH_BOX)
        program.click(path_box)
        e2e.wait_for(lambda: program.window(path_box).focused, 'the path box to take the keyboard')
        program.press('ctrl+a')
        program.type_text(program.pictures)
        program.press('Return')
        area = main.rect
        grid = e2e.Rect(area.left + 215, area.top + 190, area.right - 230, area.bottom - 140)
        e2e.wait_for(lambda: program.look().count_near(BAND_COLOURS, grid) > 1000, 'the thumbnail to be painted')

        # The menu's brightness tool opens the current picture in the editor with the tool's page.
        menu_bar = program.control(main, text='Menu Bar')
        program.click(program.item(menu_bar, '编辑(&E)'))
        menu = program.wait_for_window(title='编辑(&E)')
        program.click(program.item(menu, '亮度和对比度(&L)...'))
        slider = e2e.wait_for(lambda: (lambda s: s if s and s.visible else None)(
            program.find_control(main, id=BRIGHTNESS_SLIDER)), 'the brightness slider')
        view = e2e.Rect(area.left + 215, area.top + 200, area.right - 430, area.bottom - 160)
        # The tool's automatic levels show first.
        program.screenshot('editor_opened')
        before = view_brightness(program, view)

        # A real drag of the slider's thumb to the right: the preview brightens while the mouse moves.
        centre = slider.rect.width // 2
        program.drag(slider, slider, source_at=(centre, slider.rect.height // 2),
                     destination_at=(centre + slider.rect.width // 4, slider.rect.height // 2))
        e2e.wait_for(lambda: view_brightness(program, view) > before + 20, 'the preview to brighten')
        program.screenshot('brightened')
        brightened = view_brightness(program, view)

        program.click(program.control(main, id=APPLY))
        e2e.wait_for(lambda: program.window(program.control(main, id=UNDO)).enabled, 'undo to be offered')

        # Escape undoes, Enter redoes.
        program.focus(main)
        program.press('Escape')
        e2e.wait_for(lambda: view_brightness(program, view) < brightened - 20, 'the undo to show the original')
        e2e.wait_for(lambda: program.window(program.control(main, id=REDO)).enabled, 'redo to be offered')
        program.screenshot('undone')
        program.press('Return')
        e2e.wait_for(lambda: abs(view_brightness(program, view) - brightened) < 5, 'the redo to brighten again')

        # Saved over the original through the menu: brighter than it was, its Exif kept.
        original_brightness = brightness(program, original)
        program.click(program.item(menu_bar, '文件(&F)'))
        menu = program.wait_for_window(title='文件(&F)')
        program.click(next(item for item in program.items(menu) if item.text.startswith('保存(&S)')))
        e2e.wait_for(lambda: brightness(program, original) > original_brightness + 10, 'the brighter picture saved')
        with open(original, 'rb') as picture:
            saved_bytes = picture.read()
        if EXIF_MARK not in saved_bytes:
            raise e2e.E2EFailure('the saved picture lost the Exif block')

        # One more change, then back to the grid through the menu: the question, answered No, drops the change
        # and keeps the original file.
        program.click(program.control(main, id=BRIGHTNESS_TOOL))
        for _ in range(3):
            program.click(program.control(main, id=BRIGHTNESS_PLUS))
        program.click(program.control(main, id=APPLY))
        e2e.wait_for(lambda: program.window(program.control(main, id=UNDO)).enabled, 'undo to be offered')
        program.click(program.item(menu_bar, '视图(&V)'))
        menu = program.wait_for_window(title='视图(&V)')
        program.click(next(item for item in program.items(menu) if item.text.startswith('小图浏览(&M)')))
        box = program.wait_for_window(class_name='#32770')
        program.screenshot('question', box.rect)
        program.click(program.control(box, id=ANSWER_NO))
        program.wait_until_gone(box)
        with open(original, 'rb') as picture:
            if picture.read() != saved_bytes:
                raise e2e.E2EFailure('the change the user dropped reached the file')

        program.click(main, at=(area.width - 14, 13))
        program.expect_exit(0)


if __name__ == '__main__':
    e2e.run(test)

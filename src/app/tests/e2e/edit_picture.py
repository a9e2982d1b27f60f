#!/usr/bin/env python3
"""The user opens a folder, double-clicks its picture in the grid and takes it into the editor with the toolbar's
edit button, opens the brightness tool, drags its slider with the mouse and sees the picture brighten, applies it,
undoes and redoes with Escape and Enter, and saves it as a new file through the file menu's save-as dialog (brighter
than the original, its Exif kept, the original untouched); then changes it once more and leaves the editor,
answering No to the question: neither file changes."""

import os
import subprocess

import mirelto_e2e as e2e

SHOW_THUMBNAILS_BUTTON = 110
EDIT_BUTTON = 108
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


def read_bytes(path):
    with open(path, 'rb') as picture:
        return picture.read()


def brightness(program, path):
    output = subprocess.run([program.args.picture_writer, '--brightness', path], check=True, capture_output=True,
                            text=True, timeout=e2e.TOOL_TIMEOUT_SECONDS).stdout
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

        program.type_folder_path(main, program.pictures)
        program.press('Return')
        area = main.rect
        cell = e2e.wait_for(lambda: (lambda found: found[0] if len(found) == 1 and not found[0].rect.is_empty()
                                     else None)(program.items(main)), 'the grid to show the picture')
        e2e.wait_for(lambda: program.look().count_near(BAND_COLOURS, cell.rect) > 1000, 'the thumbnail to be painted')

        # From the grid into the single picture, then into the editor with the toolbar's edit button.
        program.double_click(cell)
        e2e.wait_for(lambda: program.window(program.control(main, id=SHOW_THUMBNAILS_BUTTON)).visible,
                     'the single picture to show')
        program.click(program.control(main, id=EDIT_BUTTON))
        e2e.wait_for(lambda: (lambda tool: tool and tool.visible)(program.find_control(main, id=BRIGHTNESS_TOOL)),
                     'the editor\'s tools')
        program.click(program.control(main, id=BRIGHTNESS_TOOL))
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

        # Saved as a new file through the file menu's save-as dialog, which opens whole on the screen over the main
        # window: brighter than the original, its Exif kept, the original untouched.
        original_bytes = read_bytes(original)
        original_brightness = brightness(program, original)
        saved = os.path.join(os.path.dirname(program.pictures), 'brighter.jpg')
        menu_bar = program.control(main, text='Menu Bar')
        program.click(program.item(menu_bar, '文件(&F)'))
        menu = program.wait_for_window(title='文件(&F)')
        program.click(next(item for item in program.items(menu) if item.text.startswith('另存为(&E)')))
        dialog = program.wait_for_window(title='另存为')
        width, height = program.screen_size()
        if not (0 <= dialog.rect.left and 0 <= dialog.rect.top and dialog.rect.right <= width
                and dialog.rect.bottom <= height):
            raise e2e.E2EFailure('the save-as dialog lies partly off the screen: %s' % (dialog.rect,))
        if abs(dialog.rect.center[0] - area.center[0]) > 2 or abs(dialog.rect.center[1] - area.center[1]) > 2:
            raise e2e.E2EFailure('the save-as dialog is not centred on the main window: %s' % (dialog.rect,))
        program.screenshot('save_as', dialog.rect)
        program.focus(dialog)
        program.press('ctrl+a')
        program.type_text(saved)
        program.press('Return')
        program.wait_until_gone(dialog)
        e2e.wait_for(lambda: os.path.exists(saved), 'the new file to be written')
        if brightness(program, saved) < original_brightness + 10:
            raise e2e.E2EFailure('the new file is not brighter than the original')
        saved_bytes = read_bytes(saved)
        if EXIF_MARK not in saved_bytes:
            raise e2e.E2EFailure('the new file lost the Exif block')
        if read_bytes(original) != original_bytes:
            raise e2e.E2EFailure('saving as a new file changed the original')

        # One more change, then back to the grid through the menu: the question, answered No, drops the change
        # and keeps both files.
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
        if read_bytes(original) != original_bytes or read_bytes(saved) != saved_bytes:
            raise e2e.E2EFailure('the change the user dropped reached a file')

        program.click(main, at=(area.width - 14, 13))
        program.expect_exit(0)


if __name__ == '__main__':
    e2e.run(test)

#!/usr/bin/env python3
"""The user selects three pictures of the grid, starts the batch watermark from a cell's context menu, chooses the
mark picture in the mark's file dialog (titled for it), ticks saving into a folder, chooses a new empty folder in
the folder dialog (both dialogs open whole over the main window, not about the narrow side view) and applies: the
folder receives the three pictures, each carrying the mark about its middle, and the pictures themselves stay as
they were."""

import os
import subprocess

import mirelto_e2e as e2e

PICTURES = 3
BATCH_WATERMARK_ITEM = '批量添加水印(&N)'
BATCH_WATERMARK_VIEW = 59656
MARK_BROWSE = 1416
MARK_PATH = 1740
SAVE_AS_RADIO = 1781
OUTPUT_BROWSE = 1417
OUTPUT_FOLDER = 1758
FOLDER_PATH = 1402
APPLY = 1058
MARK_DIALOG_TITLE = '选择水印图片'
PICTURE_SIZE = (640, 480)


def changed_box(program, before, after):
    """The bounding box (left, top, right, bottom) of the pixels that differ clearly, and their count."""
    output = subprocess.run([program.args.picture_writer, '--changed', before, after, '60'], check=True,
                            capture_output=True, text=True, timeout=e2e.TOOL_TIMEOUT_SECONDS).stdout.split()
    left, top, right, bottom, count = (int(value) for value in output)
    return (left, top, right, bottom), count


def read_bytes(path):
    with open(path, 'rb') as file:
        return file.read()


def expect_on_screen(program, window, what):
    """The side view is a narrow pane at the screen's edge: its dialogs open over the main window, whole."""
    width, height = program.screen_size()
    rect = window.rect
    if not (0 <= rect.left and 0 <= rect.top and rect.right <= width and rect.bottom <= height):
        raise e2e.E2EFailure('%s lies partly off the screen: %s' % (what, rect))


def shown(program, window, id):
    return (lambda control: control if control and program.window(control).visible else None)(
        program.find_control(window, id=id))


def test(args):
    with e2e.Program(args, log_message_boxes=False) as program:
        program.write_pictures(PICTURES)
        names = sorted(os.listdir(program.pictures))
        originals = {name: read_bytes(os.path.join(program.pictures, name)) for name in names}
        # The mark: a green band round a white window, kept beside the pictures' folder.
        mark = os.path.join(program.data, 'mark.jpg')
        subprocess.run([args.picture_writer, '--frame', mark], check=True, timeout=e2e.TOOL_TIMEOUT_SECONDS)
        output = os.path.join(os.path.dirname(program.pictures), 'marked')
        os.mkdir(output)

        program.start()
        main = program.wait_for_maximised_main_window()
        cells = program.show_folder(main, program.pictures, PICTURES)
        program.choose_for_every_picture(main, cells, BATCH_WATERMARK_ITEM)
        view = e2e.wait_for(lambda: shown(program, main, BATCH_WATERMARK_VIEW), 'the batch watermark view')

        # The mark's file dialog says what it is for; the path is typed into its name field.
        program.click(program.control(view, id=MARK_BROWSE))
        dialog = program.wait_for_window(title=MARK_DIALOG_TITLE)
        expect_on_screen(program, dialog, 'the mark\'s file dialog')
        program.focus(dialog)
        program.press('ctrl+a')
        program.type_text(mark)
        program.press('Return')
        program.wait_until_gone(dialog)
        e2e.wait_for(lambda: program.window(program.control(view, id=MARK_PATH)).text == mark,
                     'the mark\'s path to be shown')
        e2e.wait_for(lambda: program.window(program.control(main, id=APPLY)).enabled, 'Apply to be offered')

        # Saved into the new folder, chosen by typing its path into the folder dialog.
        program.click(program.control(view, id=SAVE_AS_RADIO))
        browse = program.control(view, id=OUTPUT_BROWSE)
        e2e.wait_for(lambda: program.window(browse).enabled, 'the output folder\'s button to be offered')
        program.click(browse)
        folders = e2e.wait_for(lambda: next((window for window in program.windows(class_name='#32770')
                                              if program.find_control(window, id=FOLDER_PATH)), None),
                               'the folder dialog')
        expect_on_screen(program, folders, 'the folder dialog')
        program.screenshot('folder_dialog', folders.rect)
        path_box = program.control(folders, id=FOLDER_PATH)
        program.click(path_box)
        e2e.wait_for(lambda: program.window(path_box).focused, 'the folder dialog\'s path box to take the keyboard')
        program.press('ctrl+a')
        program.type_text(output)
        e2e.wait_for(lambda: program.window(path_box).text == output, 'the folder to be typed')
        program.press('Return')
        program.wait_until_gone(folders)
        e2e.wait_for(lambda: program.window(program.control(view, id=OUTPUT_FOLDER)).text == output + '/',
                     'the output folder to be shown')
        program.screenshot('batch_watermark_set', program.window(main).rect)

        program.click(program.control(main, id=APPLY))
        e2e.wait_for(lambda: sorted(os.listdir(output)) == names,
                     'the three marked pictures to be written (the folder holds %s)' % os.listdir(output), 60)
        e2e.wait_for(lambda: not shown(program, main, BATCH_WATERMARK_VIEW), 'the batch tool to end')

        width, height = PICTURE_SIZE
        for name in names:
            source = os.path.join(program.pictures, name)
            if read_bytes(source) != originals[name]:
                raise e2e.E2EFailure('the batch changed the picture %s itself' % name)
            (left, top, right, bottom), count = changed_box(program, source, os.path.join(output, name))
            if count < 1000:
                raise e2e.E2EFailure('%s hardly carries a mark: %d pixels changed' % (name, count))
            # The mark lies about the middle, well inside the picture.
            if not (left < width // 2 < right and top < height // 2 < bottom):
                raise e2e.E2EFailure('the mark on %s is not about its middle: %s' % (name, (left, top, right, bottom)))
            if left < 16 or top < 16 or right > width - 16 or bottom > height - 16:
                raise e2e.E2EFailure('the mark on %s reaches its edge: %s' % (name, (left, top, right, bottom)))
        if [name for name in os.listdir(program.pictures) if name not in names]:
            raise e2e.E2EFailure('the batch left files beside the pictures: %s' % os.listdir(program.pictures))
        program.screenshot('batch_watermark_done', program.window(main).rect)

        program.click(main, at=(main.rect.width - 14, 13))
        program.expect_exit(0)


if __name__ == '__main__':
    e2e.run(test)

#!/usr/bin/env python3
"""The user brightens the first of two pictures in the editor; meanwhile another program moves that picture out of
its folder and the grid moves on to the second one. Save then writes no picture: the program says the file is gone,
naming it, and offers the save dialog, which the user cancels. Closing the program with the unsaved edit asks about
it: Cancel keeps the program running; the file menu's exit, answered No, quits with every file as it was."""

import os

import mirelto_e2e as e2e

BAND_COLOURS = [(200, 40, 120)]
BRIGHTNESS_TOOL = 1054
BRIGHTNESS_PLUS = 1226
APPLY = 1058
UNDO = 1052
SAVE = 1365
MESSAGE_TEXT = 1217
ANSWER_OK = 1
ANSWER_CANCEL = 2
ANSWER_NO = 7


def files_of(folder):
    contents = {}
    for name in os.listdir(folder):
        with open(os.path.join(folder, name), 'rb') as picture:
            contents[name] = picture.read()
    return contents


def answer_box(program, button, label):
    """Waits for the program's message box, looks at it and presses its button; gives back the box's text."""
    box = program.wait_for_window(class_name='#32770')
    program.screenshot(label, box.rect)
    text = program.control(box, id=MESSAGE_TEXT).text
    program.click(program.control(box, id=button))
    program.wait_until_gone(box)
    return text


def test(args):
    with e2e.Program(args, log_message_boxes=False) as program:
        program.write_pictures(2)
        edited = os.path.join(program.pictures, 'picture-1.jpg')
        moved = os.path.join(os.path.dirname(program.pictures), 'moved-away.jpg')
        program.start()
        main = program.wait_for_maximised_main_window()
        cells = program.show_folder(main, program.pictures, 2)
        cell = next(found for found in cells if found.text == 'picture-1.jpg')
        e2e.wait_for(lambda: program.look().count_near(BAND_COLOURS, cell.rect) > 1000, 'the thumbnail to be painted')
        program.double_click(cell)
        e2e.wait_for(lambda: program.window(program.control(main, id=e2e.SHOW_THUMBNAILS_BUTTON)).visible,
                     'the single picture to show')
        program.click(program.control(main, id=e2e.EDIT_PICTURE_BUTTON))
        tool = e2e.wait_for(lambda: (lambda found: found if found and found.visible else None)(
            program.find_control(main, id=BRIGHTNESS_TOOL)), 'the editor\'s tools')
        program.click(tool)
        plus = e2e.wait_for(lambda: (lambda found: found if found and found.visible else None)(
            program.find_control(main, id=BRIGHTNESS_PLUS)), 'the brightness row')
        for _ in range(5):
            program.click(plus)
        program.click(program.control(main, id=APPLY))
        e2e.wait_for(lambda: program.window(program.control(main, id=UNDO)).enabled, 'undo to be offered')

        # Another program moves the picture away; the grid drops it and the second picture becomes current.
        os.rename(edited, moved)
        e2e.wait_for(lambda: [item.text for item in program.items(main)] == ['picture-2.jpg'],
                     'the grid to drop the moved picture')
        folder = files_of(program.pictures)
        with open(moved, 'rb') as picture:
            moved_bytes = picture.read()

        program.click(program.control(main, id=SAVE))
        told = answer_box(program, ANSWER_OK, 'file_gone')
        if edited not in told:
            raise e2e.E2EFailure('the message does not name the gone file: %r' % told)
        dialog = program.wait_for_window(title='另存为')
        program.screenshot('save_as', dialog.rect)
        program.focus(dialog)
        program.press('Escape')
        program.wait_until_gone(dialog)
        if files_of(program.pictures) != folder:
            raise e2e.E2EFailure('the save wrote into the folder: %s' % sorted(os.listdir(program.pictures)))

        # The caption's close button asks about the edit; Cancel keeps the program.
        program.click(main, at=(main.rect.width - 14, 13))
        answer_box(program, ANSWER_CANCEL, 'close_question')
        if program.window(main) is None or not program.window(program.control(main, id=UNDO)).enabled:
            raise e2e.E2EFailure('Cancel did not keep the program and its edit')

        # The file menu's exit asks too; No quits and writes nothing.
        program.choose_from_menu_bar(main, '文件(&F)', '退出(&T)')
        answer_box(program, ANSWER_NO, 'exit_question')
        program.expect_exit(0)
        with open(moved, 'rb') as picture:
            if picture.read() != moved_bytes:
                raise e2e.E2EFailure('the moved picture was written')
        if files_of(program.pictures) != folder:
            raise e2e.E2EFailure('the folder changed: %s' % sorted(os.listdir(program.pictures)))


if __name__ == '__main__':
    e2e.run(test)

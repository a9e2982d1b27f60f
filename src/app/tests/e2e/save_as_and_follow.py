#!/usr/bin/env python3
"""One picture selected in the grid: save-as (from the file menu, or Ctrl+Shift+S) saves a copy under the name typed
into its dialog, as a PNG for a name ending in .png and byte for byte for one of its own type, and leaves the original
as it was. Then the picture's properties window, left open, follows a click on the other picture."""

import os

import mirelto_e2e as e2e

PROPERTIES_TITLE = '属性'
FILE_NAME_ID = 1567
OK_ID = 1


def read_bytes(path):
    with open(path, 'rb') as file:
        return file.read()


def save_as(program, main, target, by_key):
    """Saves the selected picture under the target through the save-as dialog, opened by its key or from the file
    menu."""
    if by_key:
        program.press('ctrl+shift+s')
    else:
        menu_bar = program.control(main, text='Menu Bar')
        program.click(program.item(menu_bar, '文件(&F)'))
        menu = program.wait_for_window(title='文件(&F)')
        program.click(next(item for item in program.items(menu) if item.text.startswith('另存为(&E)')))
    dialog = program.wait_for_window(title='另存为')
    program.focus(dialog)
    program.press('ctrl+a')
    program.type_text(target)
    program.screenshot('save_as_' + os.path.basename(target).replace('.', '_'), dialog.rect)
    program.press('Return')
    program.wait_until_gone(dialog)
    e2e.wait_for(lambda: os.path.exists(target), 'the copy %s to be written' % target)
    e2e.wait_for(lambda: [window.handle for window in program.windows()] == [main.handle], 'the save to end')


def test(args):
    with e2e.Program(args) as program:
        program.write_pictures(2)
        original = os.path.join(program.pictures, 'picture-1.jpg')
        original_bytes = read_bytes(original)
        program.start()
        main = program.wait_for_maximised_main_window()
        program.show_folder(main, program.pictures, 2)
        program.click(program.item(main, 'picture-1.jpg'))
        e2e.wait_for(lambda: [item.text for item in program.items(main, selected=True)] == ['picture-1.jpg'],
                     'the picture to be selected')

        as_png = os.path.join(program.home, 'copy.png')
        save_as(program, main, as_png, by_key=False)
        if read_bytes(as_png)[:8] != b'\x89PNG\r\n\x1a\n':
            raise e2e.E2EFailure('the copy named .png is no PNG file')
        as_jpeg = os.path.join(program.home, 'copy.jpg')
        save_as(program, main, as_jpeg, by_key=True)
        if read_bytes(as_jpeg) != original_bytes:
            raise e2e.E2EFailure('the copy of its own type is not the file as it was')
        if read_bytes(original) != original_bytes:
            raise e2e.E2EFailure('saving a copy changed the original')
        assert program.message_boxes() == [], program.message_boxes()

        properties = program.open_properties(main, 'picture-1.jpg')
        assert program.control(properties, id=FILE_NAME_ID).text == 'picture-1.jpg'
        program.click(program.item(main, 'picture-2.jpg'))
        e2e.wait_for(lambda: program.control(properties, id=FILE_NAME_ID).text == 'picture-2.jpg',
                     'the properties window to follow the click')
        program.screenshot('properties_followed', properties.rect)
        program.click(program.control(properties, id=OK_ID))
        e2e.wait_for(lambda: not program.windows(title=PROPERTIES_TITLE), 'the properties window to hide')

        program.click(main, at=(main.rect.width - 14, 13))  # the caption's close button
        program.expect_exit(0)


if __name__ == '__main__':
    e2e.run(test)

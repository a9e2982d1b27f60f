#!/usr/bin/env python3
"""A picture whose name is not valid UTF-8 (Latin-1 "café.jpg", as an old system wrote it), used as a user does:
it shows in the grid with its thumbnail, it is renamed in place by typing words into its name, which keeps the
byte UTF-8 cannot hold, and it is deleted with the Delete key into the trash under its own bytes; the catalogue
follows each step byte for byte. The window closes with its close button and the program ends with code 0."""

import os

import mirelto_e2e as e2e

PICTURES = 3
LATIN1_NAME = b'caf\xe9.jpg'
RENAMED = b'caf\xe9 au lait.jpg'
RENAME_ITEM = '重命名(&R)'
RENAME_EDIT = 1


def test(args):
    with e2e.Program(args) as program:
        program.write_pictures(PICTURES)
        folder = os.fsencode(program.pictures)
        os.rename(os.path.join(folder, b'picture-1.jpg'), os.path.join(folder, LATIN1_NAME))
        program.start()
        main = program.wait_for_maximised_main_window()
        program.show_folder(main, program.pictures, PICTURES)

        def catalogued():
            """The names the catalogue holds, as bytes, with their thumbnails' lengths."""
            with program.catalogue() as catalogue:
                catalogue.text_factory = bytes
                return dict(catalogue.execute('select PIC_FILENAME, PIC_LENGTH from PICTURE_INFO'))

        def files():
            return sorted(os.listdir(folder))

        def cell(name):
            # The program answers with the name as Python reads file names: each byte UTF-8 cannot hold as the
            # lone surrogate U+DC00 + byte.
            return program.find_item(main, os.fsdecode(name))

        e2e.wait_for(lambda: catalogued().get(LATIN1_NAME, 0) > 0,
                     'the picture to be catalogued under its own bytes, with a thumbnail')
        latin1 = e2e.wait_for(lambda: cell(LATIN1_NAME), 'the cell of %r' % LATIN1_NAME)
        program.screenshot('shown', main.rect)

        # Renamed in place: the name is kept and a few words typed after it, before its extension.
        program.right_click(latin1)
        menu = program.wait_for_window(class_name='#32768')
        program.click(program.item(menu, RENAME_ITEM))
        program.wait_until_gone(menu)
        edit = e2e.wait_for(lambda: (lambda edit: edit if edit.visible and edit.focused else None)(
            program.control(main, id=RENAME_EDIT)), 'the rename edit to open')
        program.press('End', 'Left', 'Left', 'Left', 'Left')
        program.type_text(' au lait')
        e2e.wait_for(lambda: program.window(edit).text == os.fsdecode(RENAMED), 'the words to be typed')
        program.screenshot('renaming', main.rect)
        program.click(program.item(main, 'picture-2.jpg'))
        e2e.wait_for(lambda: not program.window(edit).visible, 'the edit to close')
        e2e.wait_for(lambda: files() == sorted([RENAMED, b'picture-2.jpg', b'picture-3.jpg']),
                     'the file to take the new name with its own byte')
        e2e.wait_for(lambda: RENAMED in catalogued() and LATIN1_NAME not in catalogued(),
                     'the catalogue to follow the rename')

        # Deleted with the Delete key: into the trash under its own bytes.
        program.click(e2e.wait_for(lambda: cell(RENAMED), 'the renamed cell'))
        e2e.wait_for(lambda: [item.text for item in program.items(main, selected=True)] == [os.fsdecode(RENAMED)],
                     'the renamed picture to be selected')
        program.press('Delete')
        e2e.wait_for(lambda: files() == [b'picture-2.jpg', b'picture-3.jpg'], 'the file to leave the folder')
        trash = os.path.join(os.fsencode(program.home), b'.local', b'share', b'Trash', b'files')
        if os.listdir(trash) != [RENAMED]:
            raise e2e.E2EFailure('the trash holds %r' % os.listdir(trash))
        e2e.wait_for(lambda: sorted(catalogued()) == [b'picture-2.jpg', b'picture-3.jpg'],
                     'the picture to leave the catalogue')
        e2e.wait_for(lambda: cell(RENAMED) is None, 'the cell to leave the grid')
        if program.message_boxes():
            raise e2e.E2EFailure('the user was told %r' % program.message_boxes())

        program.click(main, at=(main.rect.width - 14, 13))
        program.expect_exit(0)


if __name__ == '__main__':
    e2e.run(test)

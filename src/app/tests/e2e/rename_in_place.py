#!/usr/bin/env python3
"""A picture renamed in place as a user does it: a right click on its cell, 重命名(&R) in the context menu, a new
name typed over the caption and a click elsewhere; the file on disk and its catalogue row take the new name. A
name another picture has is refused: the user is told, and both files and the catalogue stay as they were. The window closes with
its close button and the program ends with code 0."""

import os

import mirelto_e2e as e2e

PICTURES = 4
RENAME_EDIT = 1
RENAME_ITEM = '重命名(&R)'
NAME_EXISTS_MESSAGE = '新文件名存在!'


def test(args):
    with e2e.Program(args) as program:
        program.write_pictures(PICTURES)
        originals = {}
        for name in sorted(os.listdir(program.pictures)):
            with open(os.path.join(program.pictures, name), 'rb') as picture:
                originals[name] = picture.read()
        program.start()
        main = program.wait_for_maximised_main_window()
        program.show_folder(main, program.pictures, PICTURES)

        def catalogued():
            with program.catalogue() as catalogue:
                return dict(catalogue.execute('select PIC_FILENAME, PIC_ID from PICTURE_INFO'))

        ids = e2e.wait_for(lambda: (lambda rows: rows if len(rows) == PICTURES else None)(catalogued()),
                           'the catalogue to hold the pictures')

        def cell(name):
            return program.item(main, name)

        def open_rename_edit(name):
            """Right-clicks the picture's cell, chooses the rename in its menu, and gives back the edit once it
            holds the picture's name, all of it selected for typing over."""
            program.right_click(cell(name))
            menu = program.wait_for_window(class_name='#32768')
            program.screenshot('menu_of_%s' % name.replace('.', '_'), e2e.Rect(
                main.rect.left, main.rect.top, menu.rect.right + 20, menu.rect.bottom + 20))
            program.click(program.item(menu, RENAME_ITEM))
            program.wait_until_gone(menu)
            return e2e.wait_for(lambda: (lambda edit: edit if edit.visible and edit.focused and edit.text == name
                                         else None)(program.control(main, id=RENAME_EDIT)),
                                'the rename edit to open over the caption of %s' % name)

        def files():
            return sorted(os.listdir(program.pictures))

        # A new name, committed by a click on another cell.
        edit = open_rename_edit('picture-1.jpg')
        program.type_text('harbour at dawn.jpg')
        e2e.wait_for(lambda: program.window(edit).text == 'harbour at dawn.jpg', 'the new name to be typed')
        program.screenshot('typed_name', main.rect)
        program.click(cell('picture-4.jpg'))
        e2e.wait_for(lambda: not program.window(edit).visible, 'the edit to close')
        e2e.wait_for(lambda: any(item.text == 'harbour at dawn.jpg' for item in program.items(main)),
                     'the cell to show the new name')
        program.screenshot('renamed', main.rect)
        expected = sorted(set(originals) - {'picture-1.jpg'} | {'harbour at dawn.jpg'})
        if files() != expected:
            raise e2e.E2EFailure('the folder holds %s, not %s' % (files(), expected))
        with open(os.path.join(program.pictures, 'harbour at dawn.jpg'), 'rb') as renamed:
            if renamed.read() != originals['picture-1.jpg']:
                raise e2e.E2EFailure('the renamed file changed its content')

        # The name of another picture: refused and told. The click that took the keyboard from the edit goes on
        # to take it from the edit that offered the old name again, which closes with nothing renamed.
        edit = open_rename_edit('picture-2.jpg')
        program.type_text('picture-3.jpg')
        e2e.wait_for(lambda: program.window(edit).text == 'picture-3.jpg', 'the taken name to be typed')
        program.click(cell('picture-4.jpg'))
        e2e.wait_for(lambda: NAME_EXISTS_MESSAGE in program.message_boxes(),
                     'the user to be told the name exists (told: %s)' % program.message_boxes())
        e2e.wait_for(lambda: not program.window(edit).visible, 'the edit to close')
        program.screenshot('refused', main.rect)
        if sorted(item.text for item in program.items(main)) != expected:
            raise e2e.E2EFailure('after the refusal the grid shows %s' % [item.text for item in program.items(main)])
        if files() != expected:
            raise e2e.E2EFailure('after the refusal the folder holds %s, not %s' % (files(), expected))
        for name in ('picture-2.jpg', 'picture-3.jpg'):
            with open(os.path.join(program.pictures, name), 'rb') as kept:
                if kept.read() != originals[name]:
                    raise e2e.E2EFailure('%s changed with the refused rename' % name)

        program.click(main, at=(main.rect.width - 14, 13))
        program.expect_exit(0)

        wanted = dict(ids)
        wanted['harbour at dawn.jpg'] = wanted.pop('picture-1.jpg')
        if catalogued() != wanted:
            raise e2e.E2EFailure('the catalogue holds %s, not %s: the renamed picture keeps its row'
                                 % (catalogued(), wanted))


if __name__ == '__main__':
    e2e.run(test)

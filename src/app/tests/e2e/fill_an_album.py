#!/usr/bin/env python3
"""An album made and filled as a user does it: in a folder of four pictures the user selects three (a click and a
Shift click) and copies them through the cells' context menu; on the album page the button "新建相册" opens the
album's properties, where the user types a name and presses OK; the album's context menu in the album tree pastes
the pictures into it. The album then shows its three thumbnails, painted, and its tree item counts them. A double
click on the album's item opens its properties again, where the user lengthens its name. Read after the program has
ended, the catalogue holds the album under its new name with exactly those three pictures."""

import mirelto_e2e as e2e

PICTURES = 4
LEFT_TABS = 101
ALBUM_TREE = 103
NEW_ALBUM_BUTTON = 1703
ALBUM_NAME_EDIT = 1126
OK_BUTTON = 1
ALBUM = 'Harbour days'
RENAMED = 'Harbour days 2009'
CHOSEN = ['picture-1.jpg', 'picture-2.jpg', 'picture-3.jpg']
# The mnemonics of "复制(&C)" in the cells' menu and "粘贴(&V)" in the album tree's menu.
COPY_MNEMONIC = 'c'
PASTE_MNEMONIC = 'v'
# A painted thumbnail shows this many pixels of its picture's bands at the least.
PAINTED_PIXELS = 400


def album_properties(program):
    """The album's properties dialog, once open, and its name field once it has the keyboard. The dialog paints its
    caption itself: it is the window with the album's name field."""
    dialog = e2e.wait_for(lambda: next((window for window in program.windows()
                                        if program.find_control(window, id=ALBUM_NAME_EDIT)), None),
                          "the album's properties to open")
    name_edit = program.control(dialog, id=ALBUM_NAME_EDIT)
    e2e.wait_for(lambda: program.window(name_edit).focused, 'the name field to take the keyboard')
    return dialog, name_edit


def choose_from_context_menu(program, target, mnemonic):
    program.right_click(target)
    menu = program.wait_for_window(class_name='#32768')
    program.press(mnemonic)
    program.wait_until_gone(menu)


def test(args):
    with e2e.Program(args) as program:
        program.write_pictures(PICTURES)
        program.start()
        main = program.wait_for_maximised_main_window()
        program.show_folder(main, program.pictures, PICTURES)

        def selected():
            return [cell.text for cell in program.items(main, selected=True)]

        program.click(program.item(main, CHOSEN[0]))
        program.click(program.item(main, CHOSEN[-1]), holding=('shift',))
        e2e.wait_for(lambda: selected() == CHOSEN, 'the three pictures to be selected (selected: %s)' % selected())
        choose_from_context_menu(program, program.item(main, CHOSEN[-1]), COPY_MNEMONIC)

        program.click(program.item(program.control(main, id=LEFT_TABS), '相册'))
        new_album = program.control(main, id=NEW_ALBUM_BUTTON)
        e2e.wait_for(lambda: program.window(new_album).visible, 'the album page to show')
        program.click(new_album)
        dialog, name_edit = album_properties(program)
        program.type_text(ALBUM)
        e2e.wait_for(lambda: program.window(name_edit).text == ALBUM, 'the name to be typed')
        program.screenshot('new_album', dialog.rect)
        program.click(program.control(dialog, id=OK_BUTTON))
        program.wait_until_gone(dialog)

        albums = program.control(main, id=ALBUM_TREE)
        empty_album = e2e.wait_for(lambda: program.find_item(albums, '%s<0>' % ALBUM), 'the new album in the tree')
        choose_from_context_menu(program, empty_album, PASTE_MNEMONIC)
        e2e.wait_for(lambda: program.find_item(albums, '%s<3>' % ALBUM), 'the album item to count three pictures')

        def shown_cells():
            cells = program.items(main)
            return cells if sorted(cell.text for cell in cells) == CHOSEN else None

        def painted():
            cells = shown_cells()
            if not cells or any(cell.rect.is_empty() for cell in cells):
                return False
            screen = program.look()
            return all(screen.count_near([e2e.band_colour(cell.text)], cell.rect) > PAINTED_PIXELS
                       for cell in cells)

        e2e.wait_for(shown_cells, 'the album to show the three pictures')
        e2e.wait_for(painted, "the album's three thumbnails to be painted")
        program.screenshot('album', program.window(main).rect)

        program.double_click(program.item(albums, '%s<3>' % ALBUM))
        dialog, name_edit = album_properties(program)
        e2e.wait_for(lambda: program.window(name_edit).text == ALBUM, "the properties to show the album's name")
        program.press('End')
        program.type_text(RENAMED[len(ALBUM):])
        e2e.wait_for(lambda: program.window(name_edit).text == RENAMED, 'the name to be lengthened')
        program.click(program.control(dialog, id=OK_BUTTON))
        program.wait_until_gone(dialog)
        e2e.wait_for(lambda: program.find_item(albums, '%s<3>' % RENAMED), 'the renamed album in the tree')

        program.click(main, at=(main.rect.width - 14, 13))
        program.expect_exit(0)

        with program.catalogue() as catalogue:
            albums = catalogue.execute('select F_ID, F_PICLIST from FOLDER_INFO where F_KIND = 1 and F_NAME = ?',
                                       (RENAMED,)).fetchall()
            if len(albums) != 1:
                raise e2e.E2EFailure('the catalogue holds %d albums named %r' % (len(albums), RENAMED))
            album_id, listed = albums[0]
            related = sorted(name for (name,) in catalogue.execute(
                'select PIC_FILENAME from PICTURE_INFO join PIC_ABL_RELATION using (PIC_ID) where ABL_ID = ?',
                (album_id,)))
            listed_names = sorted(name for (name,) in catalogue.execute(
                'select PIC_FILENAME from PICTURE_INFO where PIC_ID in (select value from json_each(?))',
                ('[%s]' % ','.join(filter(None, listed.split('|'))),)))
        if related != CHOSEN or listed_names != CHOSEN:
            raise e2e.E2EFailure('the album holds %s in its relations and %s in its list, not %s'
                                 % (related, listed_names, CHOSEN))
        if program.message_boxes():
            raise e2e.E2EFailure('the user was told %s' % program.message_boxes())


if __name__ == '__main__':
    e2e.run(test)

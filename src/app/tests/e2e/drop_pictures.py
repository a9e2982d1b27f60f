#!/usr/bin/env python3
"""Pictures dragged out of the grid by the mouse, as a user sorts them. The user makes an album on the album page
and opens a folder of four pictures beside an empty folder "sorted". The first picture, dragged onto "sorted" in
the folder tree, leaves the grid and the folder. The second, dragged onto the information bar's strip, stays in
the strip when another picture is selected, which a picture only selected does not. The fourth is dragged onto the
album tab, which opens the album page while the button is held, and dropped on the album there; the album page
then shows it. Read after the program has ended, the catalogue holds the first picture in "sorted" and the fourth
in the album, and nothing was said to the user."""

import os

import mirelto_e2e as e2e

PICTURES = 4
LEFT_TABS = 101
ALBUM_TREE = 103
SHELL_TREE = 1037
NEW_ALBUM_BUTTON = 1703
ALBUM_NAME_EDIT = 1126
OK_BUTTON = 1
KEEP_BUTTON = 1020
ALBUM = 'Harbour'
# A thumbnail in the strip shows at least this many pixels of its picture's bands.
STRIP_PIXELS = 40


def make_album(program, main):
    program.click(program.item(program.control(main, id=LEFT_TABS), '相册'))
    new_album = program.control(main, id=NEW_ALBUM_BUTTON)
    e2e.wait_for(lambda: program.window(new_album).visible, 'the album page to show')
    program.click(new_album)
    dialog = e2e.wait_for(lambda: next((window for window in program.windows()
                                        if program.find_control(window, id=ALBUM_NAME_EDIT)), None),
                          "the album's properties to open")
    name_edit = program.control(dialog, id=ALBUM_NAME_EDIT)
    e2e.wait_for(lambda: program.window(name_edit).focused, 'the name field to take the keyboard')
    program.type_text(ALBUM)
    e2e.wait_for(lambda: program.window(name_edit).text == ALBUM, 'the name to be typed')
    program.click(program.control(dialog, id=OK_BUTTON))
    program.wait_until_gone(dialog)
    e2e.wait_for(lambda: program.find_item(program.control(main, id=ALBUM_TREE), '%s<0>' % ALBUM),
                 'the new album in the tree')
    program.click(program.item(program.control(main, id=LEFT_TABS), '磁盘'))


def test(args):
    with e2e.Program(args) as program:
        trip = os.path.join(program.pictures, 'trip')
        sorted_folder = os.path.join(program.pictures, 'sorted')
        os.makedirs(trip)
        os.makedirs(sorted_folder)
        program.write_pictures(PICTURES, trip)
        program.start()
        main = program.wait_for_maximised_main_window()
        make_album(program, main)
        program.show_folder(main, trip, PICTURES)

        def grid_names():
            return sorted(cell.text for cell in program.items(main))

        # Onto a folder of the folder tree: moved there.
        tree = program.control(main, id=SHELL_TREE)
        # The tree follows the shown folder by selecting it, which may scroll its rows: only then do they stay put.
        e2e.wait_for(lambda: [item.text for item in program.items(tree, selected=True)] == ['trip'],
                     'the folder tree to select the shown folder')

        def sorted_row():
            return next((item for item in program.items(tree)
                         if item.text == 'sorted' and not item.rect.is_empty()), None)

        e2e.wait_for(sorted_row, 'the folder tree to show "sorted"')
        def onto_label(row):
            # Near the label's left end: in a deep tree the label runs on under the tree's scroll bar.
            program.move_to(row, at=(4, row.rect.height // 2))

        program.press_on(program.item(main, 'picture-1.jpg'))
        onto_label(sorted_row())

        def pointer_on_sorted():
            # A late refresh of the tree (the folder monitor reporting "sorted") can lay its rows out anew under
            # the held pointer: the pointer follows the row, as a user's hand would.
            row = sorted_row()
            if row is None or row.rect.contains(*program.pointer):
                return row is not None
            onto_label(row)
            return False

        e2e.wait_for(pointer_on_sorted, 'the pointer to rest on "sorted"')
        program.release()
        e2e.wait_for(lambda: 'picture-1.jpg' not in grid_names(), 'the moved picture to leave the grid')
        if os.listdir(sorted_folder) != ['picture-1.jpg'] or 'picture-1.jpg' in os.listdir(trip):
            raise e2e.E2EFailure('"sorted" holds %s and "trip" %s' % (os.listdir(sorted_folder), os.listdir(trip)))
        program.screenshot('moved_into_a_tree_folder', program.window(main).rect)

        # Onto the information bar's strip, left of its buttons: kept there whatever is selected next.
        keep = program.control(main, id=KEEP_BUTTON)
        strip = e2e.Rect(main.rect.left + 5, keep.rect.top, keep.rect.left - 10, keep.rect.top + 60)

        def strip_shows(name):
            return program.look().count_near([e2e.band_colour(name)], strip) > STRIP_PIXELS

        program.click(program.item(main, 'picture-2.jpg'))
        e2e.wait_for(lambda: strip_shows('picture-2.jpg'), 'the selected picture in the strip')
        program.click(program.item(main, 'picture-3.jpg'))
        e2e.wait_for(lambda: not strip_shows('picture-2.jpg'), 'a picture only selected to leave the strip')
        program.drag(program.item(main, 'picture-2.jpg'), strip)
        program.click(program.item(main, 'picture-3.jpg'))
        e2e.wait_for(lambda: strip_shows('picture-3.jpg'), 'the newly selected picture in the strip')
        if not strip_shows('picture-2.jpg'):
            raise e2e.E2EFailure('the picture dropped on the strip left it')
        program.screenshot('kept_in_the_strip', program.window(main).rect)

        # Over the album tab, which opens the album page while the button is held, into the album.
        tabs = program.control(main, id=LEFT_TABS)
        program.press_on(program.item(main, 'picture-4.jpg'))
        program.move_to(program.item(tabs, '相册'))
        albums = program.control(main, id=ALBUM_TREE)
        e2e.wait_for(lambda: program.window(albums).visible, 'the album page to open during the drag')
        program.move_to(program.item(albums, '%s<0>' % ALBUM))
        program.screenshot('over_the_album', program.window(main).rect)
        program.release()
        e2e.wait_for(lambda: program.find_item(albums, '%s<1>' % ALBUM), 'the album to count the picture')
        e2e.wait_for(lambda: grid_names() == ['picture-4.jpg'], 'the album page to show the album')

        program.click(main, at=(main.rect.width - 14, 13))
        program.expect_exit(0)

        if program.catalogued_names(sorted_folder) != ['picture-1.jpg']:
            raise e2e.E2EFailure('the catalogue holds %s in "sorted"' % program.catalogued_names(sorted_folder))
        with program.catalogue() as catalogue:
            in_album = [name for (name,) in catalogue.execute(
                'select PIC_FILENAME from PICTURE_INFO join PIC_ABL_RELATION using (PIC_ID) join FOLDER_INFO '
                'on ABL_ID = F_ID where F_NAME = ?', (ALBUM,))]
        if in_album != ['picture-4.jpg']:
            raise e2e.E2EFailure('the album holds %s' % in_album)
        if program.message_boxes():
            raise e2e.E2EFailure('the user was told %s' % program.message_boxes())


if __name__ == '__main__':
    e2e.run(test)

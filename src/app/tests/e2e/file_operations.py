#!/usr/bin/env python3
"""Pictures reordered, copied, pasted, deleted and turned by hand, and the grid following the disk: a picture
dragged with the mouse before another takes that place in the grid and in the folder's order in the catalogue; two
pictures copied with Ctrl+C are pasted into another folder with Ctrl+V (files there, and catalogued there); one of them is deleted
with the Delete key (in the trash, gone from the grid and the catalogue); one is turned clockwise through the
context menu (the file's pixels turned); and a picture the test copies into the shown folder shows in the grid."""

import os
import shutil
import subprocess

import mirelto_e2e as e2e

TURN_RIGHT_MNEMONIC = 'z'  # of "顺时针旋转90度(&Z)"
# The picture writer's pictures: 640 x 480, a band of the picture's own colour on a darker ground.
WIDTH, HEIGHT = 640, 480
BAND_RED, GROUND_RED = 200, 30   # picture-1's band, and the ground of every picture


def pixel(program, path, x, y):
    output = subprocess.run([program.args.picture_writer, '--pixel', path, str(x), str(y)], check=True,
                            capture_output=True, text=True, timeout=e2e.TOOL_TIMEOUT_SECONDS).stdout.split()
    return [int(value) for value in output]


def written_red(x, row):
    """The red of picture-1 at a point as it was written, the top row being 0."""
    y = HEIGHT - 1 - row   # the writer counts rows from the bottom
    return BAND_RED if (x + y) // 80 % 2 == 0 else GROUND_RED


def catalogued_order(program, folder):
    """The folder's pictures in the catalogue's own order of the folder."""
    with program.catalogue() as catalogue:
        names = dict(catalogue.execute('select PIC_ID, PIC_FILENAME from PICTURE_INFO').fetchall())
        folders = catalogue.execute('select F_NAME, F_PICLIST from FOLDER_INFO').fetchall()
    for folder_name, pic_list in folders:
        if folder_name.rstrip('/') == folder.rstrip('/'):
            return [os.path.basename(names[int(picture_id)]) for picture_id in (pic_list or '').split('|')
                    if picture_id and int(picture_id) in names]
    return []


def test(args):
    with e2e.Program(args) as program:
        program.write_pictures(4)
        other = os.path.join(os.path.dirname(program.pictures), 'other')
        os.mkdir(other)
        program.start()
        main = program.wait_for_main_window()
        e2e.wait_for(lambda: (program.window(main).rect.width, program.window(main).rect.height)
                     == program.screen_size(), 'the main window to fill the screen')
        main = program.window(main)

        def show(folder, count):
            program.type_folder_path(main, folder)
            program.press('Return')
            def shown():
                found = program.items(main)
                laid_out = len(found) == count and all(not cell.rect.is_empty() for cell in found)
                return (found,) if laid_out else None   # a tuple, so that an empty grid counts as shown

            return e2e.wait_for(shown, 'the grid to show %d pictures of %s' % (count, folder))[0]

        def names():
            return sorted(cell.text for cell in program.items(main))

        # A real drag of the last picture to the left half of the first puts it first.
        cells = show(program.pictures, 4)
        order = e2e.wait_for(lambda: (lambda now: now if len(now) == 4 else None)(
            catalogued_order(program, program.pictures)), "the folder's order in the catalogue")
        assert [cell.text for cell in cells] == order, ([cell.text for cell in cells], order)
        first, last = program.item(main, order[0]), program.item(main, order[-1])
        # The press selects the picture it meets (a click before it would make a double click of the two).
        program.drag(last, first, destination_at=(first.rect.width // 4, first.rect.height // 2))
        reordered = [order[-1]] + order[:-1]
        e2e.wait_for(lambda: [cell.text for cell in program.items(main)] == reordered, 'the grid in the new order')
        e2e.wait_for(lambda: catalogued_order(program, program.pictures) == reordered,
                     "the folder's new order in the catalogue")
        program.screenshot('reordered', main.rect)
        cells = program.items(main)

        # Ctrl+C on two pictures, Ctrl+V in the other folder.
        program.click(program.item(main, 'picture-1.jpg'))
        program.click(program.item(main, 'picture-2.jpg'), holding=('ctrl',))
        e2e.wait_for(lambda: len(program.items(main, selected=True)) == 2, 'two pictures to be selected')
        program.press('ctrl+c')
        show(other, 0)
        grid_below_cells = e2e.Rect(cells[0].rect.left, cells[0].rect.top, cells[0].rect.right, cells[0].rect.bottom)
        program.click(grid_below_cells)  # the grid takes the keys from the path box
        program.press('ctrl+v')
        e2e.wait_for(lambda: names() == ['picture-1.jpg', 'picture-2.jpg'], 'the pasted pictures in the grid')
        assert sorted(os.listdir(other)) == ['picture-1.jpg', 'picture-2.jpg'], os.listdir(other)
        assert sorted(os.listdir(program.pictures)) == ['picture-%d.jpg' % n for n in range(1, 5)]
        e2e.wait_for(lambda: program.catalogued_names(other) == ['picture-1.jpg', 'picture-2.jpg'],
                     'the pasted pictures catalogued in the other folder')
        program.screenshot('pasted', main.rect)

        # The Delete key sends one to the trash.
        program.click(program.item(main, 'picture-2.jpg'))
        e2e.wait_for(lambda: [cell.text for cell in program.items(main, selected=True)] == ['picture-2.jpg'],
                     'picture-2.jpg to be selected')
        program.press('Delete')
        e2e.wait_for(lambda: names() == ['picture-1.jpg'], 'the deleted picture to leave the grid')
        assert os.listdir(other) == ['picture-1.jpg'], os.listdir(other)
        trash = os.path.join(program.home, '.local', 'share', 'Trash', 'files')
        assert 'picture-2.jpg' in os.listdir(trash), os.listdir(trash)
        e2e.wait_for(lambda: program.catalogued_names(other) == ['picture-1.jpg'],
                     'the deleted picture to leave the catalogue')

        # Turned clockwise through the context menu.
        path = os.path.join(other, 'picture-1.jpg')
        program.right_click(program.item(main, 'picture-1.jpg'))
        menu = program.wait_for_window(class_name='#32768')
        program.screenshot('context_menu', e2e.Rect(main.rect.left, main.rect.top, menu.rect.right + 20,
                                                    menu.rect.bottom + 20))
        program.press(TURN_RIGHT_MNEMONIC)  # the item's mnemonic, as the pop-up reports no items
        program.wait_until_gone(menu)
        e2e.wait_for(lambda: pixel(program, path, 0, 0)[:2] == [HEIGHT, WIDTH], 'the file to be turned')
        # A clockwise turn puts the written point (x, row) at (HEIGHT - 1 - row, x). The points lie well inside
        # bands and ground, away from the edges that the encoding blurs; the original is read the same way.
        original = os.path.join(program.pictures, 'picture-1.jpg')
        for x, row in ((10, 450), (300, 100), (60, 100), (600, 400), (470, 20)):
            assert abs(pixel(program, original, x, row)[2] - written_red(x, row)) < 40, ('original', x, row)
            red = pixel(program, path, HEIGHT - 1 - row, x)[2]
            assert abs(red - written_red(x, row)) < 40, ('turned', x, row, red)
        # The turn's progress popup gone: the program has done with the file.
        e2e.wait_for(lambda: [window.handle for window in program.windows()] == [main.handle],
                     'the turn to end')
        program.screenshot('turned', main.rect)

        # A picture copied into the shown folder by another program shows.
        shutil.copy(os.path.join(program.pictures, 'picture-3.jpg'), os.path.join(other, 'copied in.jpg'))
        e2e.wait_for(lambda: names() == ['copied in.jpg', 'picture-1.jpg'], 'the copied picture in the grid')
        program.screenshot('followed_the_disk', main.rect)

        program.click(main, at=(main.rect.width - 14, 13))
        program.expect_exit(0)


if __name__ == '__main__':
    e2e.run(test)

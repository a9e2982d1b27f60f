#!/usr/bin/env python3
"""The user copies two pictures of the grid into another folder at half their size: the context menu's copy to a
folder opens the export frame, where the user types the folder, ticks the scaling by percent and types 50; both
pictures arrive there at half their width and height, and the originals stay as they were. Then the user converts
one picture to PNG where it is: the frame says beforehand that the original goes to the trash; the PNG takes its
place, the JPEG lies in the trash, and the catalogue keeps the picture, under its new name. Last the user tries to
convert a picture whose file was cut short by a copy that stopped: it is not converted, the message names the file
and why, and the picture stays as it was, out of the trash."""

import os
import subprocess

import mirelto_e2e as e2e

WIDTH, HEIGHT = 640, 480
FOLDER_EDIT = 1758
BY_PERCENT = 1584
PERCENT_EDIT = 1627
OK_BUTTON = 1
CONVERT_FORMAT = 1762
TYPE_LIST = 1637
TRASH_NOTICE = 1763


def size_of(program, path):
    """The picture's (width, height) as the picture writer reads the file."""
    output = subprocess.run([program.args.picture_writer, '--pixel', path, '0', '0'], check=True,
                            capture_output=True, text=True, timeout=e2e.TOOL_TIMEOUT_SECONDS).stdout.split()
    return int(output[0]), int(output[1])


def type_into(program, edit, text):
    program.click(edit)
    program.press('ctrl+a')
    program.type_text(text)


def open_export_frame(program, main, cell, command):
    program.right_click(program.item(main, cell))
    menu = program.wait_for_window(class_name='#32768')
    program.click(program.item(menu, command))
    return e2e.wait_for(lambda: next((window for window in program.windows() if window.handle != main.handle
                                      and program.find_control(window, id=PERCENT_EDIT)), None), 'the export frame')


def cut_short(path):
    """Cuts the JPEG's last quarter off, its end-of-image marker with it, as a copy that stopped leaves it."""
    with open(path, 'rb') as picture:
        data = picture.read()
    with open(path, 'wb') as picture:
        picture.write(data[:len(data) * 3 // 4])


def convert_to_png(program, main, cell, screenshot):
    """Converts the selected pictures in place to PNG through the export frame opened on the cell."""
    frame = open_export_frame(program, main, cell, '批量转换(&Q)...')
    notice = program.control(frame, id=TRASH_NOTICE)
    assert notice.visible and '回收站' in notice.text, notice
    program.click(program.control(frame, id=CONVERT_FORMAT))
    program.click(program.item(program.control(frame, id=TYPE_LIST), 'PNG Portable Network Graphic'))
    program.screenshot(screenshot, frame.rect)
    program.click(program.control(frame, id=OK_BUTTON))
    program.wait_until_gone(frame)


def catalogued(program):
    with program.catalogue() as catalogue:
        return dict(catalogue.execute('select PIC_FILENAME, PIC_ID from PICTURE_INFO'))


def test(args):
    with e2e.Program(args) as program:
        program.write_pictures(3)
        cut = os.path.join(program.pictures, 'picture-3.jpg')
        cut_short(cut)
        with open(cut, 'rb') as picture:
            cut_bytes = picture.read()
        target = os.path.join(program.home, 'smaller')
        os.mkdir(target)
        program.start()
        main = program.wait_for_maximised_main_window()
        program.show_folder(main, program.pictures, 3)

        program.click(program.item(main, 'picture-1.jpg'))
        program.click(program.item(main, 'picture-2.jpg'), holding=('ctrl',))
        e2e.wait_for(lambda: len(program.items(main, selected=True)) == 2, 'two pictures to be selected')
        frame = open_export_frame(program, main, 'picture-2.jpg', '复制图片到文件夹(&P)...')

        type_into(program, program.control(frame, id=FOLDER_EDIT), target)
        program.click(program.control(frame, id=BY_PERCENT))
        type_into(program, program.control(frame, id=PERCENT_EDIT), '50')
        program.screenshot('export_frame', frame.rect)
        program.click(program.control(frame, id=OK_BUTTON))
        program.wait_until_gone(frame)

        names = ['picture-1.jpg', 'picture-2.jpg']
        e2e.wait_for(lambda: sorted(os.listdir(target)) == names, 'both pictures to be written')
        # The export's progress popup gone: the files are whole.
        e2e.wait_for(lambda: [window.handle for window in program.windows()] == [main.handle], 'the export to end')
        for name in names:
            assert size_of(program, os.path.join(target, name)) == (WIDTH // 2, HEIGHT // 2), name
            assert size_of(program, os.path.join(program.pictures, name)) == (WIDTH, HEIGHT), name
        assert program.message_boxes() == [], program.message_boxes()

        def catalogued_both():
            rows = catalogued(program)
            return rows if {'picture-1.jpg', 'picture-3.jpg'} <= rows.keys() else None

        before = e2e.wait_for(catalogued_both, 'the pictures to be catalogued')
        program.click(program.item(main, 'picture-2.jpg'), holding=('ctrl',))
        e2e.wait_for(lambda: [item.text for item in program.items(main, selected=True)] == ['picture-1.jpg'],
                     'the one picture to stay selected')
        convert_to_png(program, main, 'picture-1.jpg', 'batch_convert')

        trash = os.path.join(program.home, '.local', 'share', 'Trash', 'files')
        e2e.wait_for(lambda: os.path.exists(os.path.join(trash, 'picture-1.jpg')), 'the original to be in the trash')
        e2e.wait_for(lambda: [window.handle for window in program.windows()] == [main.handle], 'the convert to end')
        names = ['picture-1.png', 'picture-2.jpg', 'picture-3.jpg']
        assert sorted(os.listdir(program.pictures)) == names, os.listdir(program.pictures)
        assert size_of(program, os.path.join(program.pictures, 'picture-1.png')) == (WIDTH, HEIGHT)
        after = catalogued(program)
        assert after.get('picture-1.png') == before['picture-1.jpg'] and 'picture-1.jpg' not in after, after
        e2e.wait_for(lambda: sorted(item.text for item in program.items(main)) == names,
                     'the grid to show the converted picture')
        assert program.message_boxes() == [], program.message_boxes()

        program.click(program.item(main, 'picture-3.jpg'))
        e2e.wait_for(lambda: [item.text for item in program.items(main, selected=True)] == ['picture-3.jpg'],
                     'the cut picture alone to be selected')
        convert_to_png(program, main, 'picture-3.jpg', 'batch_convert_cut_short')
        e2e.wait_for(lambda: program.message_boxes(), 'the message that the picture was not converted')
        assert program.message_boxes() == ['以下图片没有转换：\n%s\n%s' % (
            cut, '图片文件不完整（文件末尾缺了一部分），转换会把缺少的部分变成灰色。')], program.message_boxes()
        assert sorted(os.listdir(program.pictures)) == names, os.listdir(program.pictures)
        with open(cut, 'rb') as picture:
            assert picture.read() == cut_bytes, 'the cut picture changed'
        assert os.listdir(trash) == ['picture-1.jpg'], os.listdir(trash)
        assert catalogued(program).get('picture-3.jpg') == before['picture-3.jpg']

        program.click(main, at=(main.rect.width - 14, 13))  # the caption's close button
        program.expect_exit(0)


if __name__ == '__main__':
    e2e.run(test)

#!/usr/bin/env python3
"""The user opens a folder of three pictures and a smaller one, opens the picture search from the file menu, types
a picture's name into the search pane and presses Return: the grid shows that picture. Then the user
opens the further options, searches by the range of shooting dates (today, when the pictures were written) and by
a least width and height: the grid shows the three large pictures and not the small one."""

import os
import subprocess

import mirelto_e2e as e2e

NAME_BOX = 1682
START_BUTTON = 1544
MORE_OPTIONS_BUTTON = 1630
SIZE_CHECK = 1249
WIDTH_EDIT = 1317
HEIGHT_EDIT = 1594
DATE_CHECK = 1550
LARGE = {'picture-1.jpg', 'picture-2.jpg', 'picture-3.jpg'}


def grid_names(program, main):
    return {item.text for item in program.items(main)}


def replace_text(program, box, text):
    program.click(box)
    e2e.wait_for(lambda: program.window(box).focused, 'the box to take the keyboard')
    program.press('ctrl+a', 'BackSpace')
    if text:
        program.type_text(text)


def test(args):
    with e2e.Program(args) as program:
        program.write_pictures(len(LARGE))
        # A picture half as wide and high as the others.
        subprocess.run([args.picture_writer, '--frame', os.path.join(program.pictures, 'small.jpg')], check=True,
                       timeout=e2e.TOOL_TIMEOUT_SECONDS)
        program.start()
        main = program.wait_for_maximised_main_window()
        program.show_folder(main, program.pictures, len(LARGE) + 1)
        # The sizes the search compares are the catalogue's, known once the thumbnails are made.
        e2e.wait_for(lambda: program.catalogue().execute(
            'select count(*) from PICTURE_INFO where PIC_NWIDTH > 0').fetchone()[0] == len(LARGE) + 1,
            'the catalogue to know the size of every picture', 60)

        program.choose_from_menu_bar(main, '文件(&F)', '图片搜索(&F)...')
        name_box = e2e.wait_for(lambda: program.find_control(main, id=NAME_BOX), 'the search pane to show')
        e2e.wait_for(lambda: program.window(name_box).visible, 'the search form to show')
        program.screenshot('pane')

        replace_text(program, name_box, 'picture-2')
        program.press('Return')
        e2e.wait_for(lambda: grid_names(program, main) == {'picture-2.jpg'}, 'the grid to show the picture of that name',
                     30)
        program.screenshot('found_by_name')

        program.click(program.control(main, id=MORE_OPTIONS_BUTTON))
        date_check = program.control(main, id=DATE_CHECK)
        e2e.wait_for(lambda: program.window(date_check).visible, 'the further options to show')
        replace_text(program, name_box, '')
        program.click(date_check)
        program.click(program.control(main, id=SIZE_CHECK))
        replace_text(program, program.control(main, id=WIDTH_EDIT), '600')
        replace_text(program, program.control(main, id=HEIGHT_EDIT), '400')
        start = program.control(main, id=START_BUTTON)
        e2e.wait_for(lambda: program.window(start).enabled, 'the first search to end')
        program.click(start)
        e2e.wait_for(lambda: grid_names(program, main) == LARGE and program.window(start).enabled,
                     'the grid to show the large pictures of the dates searched', 30)
        program.screenshot('found_by_date_and_size')

        program.click(main, at=(main.rect.width - 14, 13))
        program.expect_exit(0)


if __name__ == '__main__':
    e2e.run(test)

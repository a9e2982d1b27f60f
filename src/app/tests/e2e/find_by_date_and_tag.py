#!/usr/bin/env python3
"""The user finds pictures by the day they were taken and by their tag: a catalogue holds four pictures, one of
them taken on 1 July 2006 and another tagged "harbour". On the date page the user opens 2006, July and the 1st and
sees that day's picture alone; on the tag page the user opens the group H, picks "harbour" and sees the picture
under it; then the folder's path typed into the path box shows all four again, on the disk page."""

import os
import sqlite3

import mirelto_e2e as e2e

LEFT_TABS = 101
DATE_TREE = 134
TAG_TREE = 102
PICTURES = 4
TAB_ARROWS_WIDTH = 28


def close_button(program, main):
    program.click(main, at=(main.rect.width - 14, 13))


def shown_item(program, window, text):
    """The item once it shows (its branch opened and laid out)."""
    return e2e.wait_for(lambda: next((item for item in program.items(window)
                                      if item.text == text and not item.rect.is_empty()), None),
                        'the item %r to show' % text)


def click_tab(program, tabs, text):
    """Clicks the left tab of that caption, scrolling the tab row first while the tab lies beyond its arrows."""
    for _ in range(len(program.items(tabs))):
        row = program.window(tabs).rect
        tab = program.item(tabs, text)
        if tab.rect.right <= row.right - TAB_ARROWS_WIDTH:
            program.click(tab)
            return
        program.click(row, at=(row.width - TAB_ARROWS_WIDTH // 4, tab.rect.height // 2))
    raise e2e.E2EFailure('the tab %r never came into view' % text)


def grid_names(program, main):
    return sorted(item.text for item in program.items(main))


def set_up_catalogue(program):
    """Gives the first picture the day 2006-07-01 and the second the tag "harbour", as earlier runs would have."""
    with sqlite3.connect(os.path.join(program.data, 'MltTb.db')) as catalogue:
        pictures = catalogue.execute('select PIC_ID, PIC_FILENAME from PICTURE_INFO order by PIC_ID').fetchall()
        if len(pictures) != PICTURES:
            raise e2e.E2EFailure('the catalogue holds %d pictures, not %d' % (len(pictures), PICTURES))
        day = catalogue.execute("insert into FOLDER_INFO (F_KIND, F_NAME) values (2, '2006-07-01')").lastrowid
        catalogue.execute('update PICTURE_INFO set PIC_DATE_ID = ? where PIC_ID = ?', (day, pictures[0][0]))
        tag = catalogue.execute("insert into FOLDER_INFO (F_KIND, F_NAME) values (4, 'harbour')").lastrowid
        catalogue.execute('update PICTURE_INFO set PIC_TAG_ID = ? where PIC_ID = ?', (tag, pictures[1][0]))
    return [os.path.basename(name) for _, name in pictures]


def test(args):
    with e2e.Program(args) as program:
        program.write_pictures(PICTURES)
        program.start()
        main = program.wait_for_maximised_main_window()
        program.show_folder(main, program.pictures, PICTURES)
        close_button(program, program.window(main))
        program.expect_exit(0)
        names = set_up_catalogue(program)

        program.start()
        main = program.wait_for_maximised_main_window()
        tabs = program.control(main, id=LEFT_TABS)

        click_tab(program, tabs, '日历')
        dates = program.control(main, id=DATE_TREE)
        e2e.wait_for(lambda: program.window(dates).visible, 'the date page to show')
        for step in ('2006', '七月', '07-01,星期六'):
            program.click(shown_item(program, dates, step))
        e2e.wait_for(lambda: grid_names(program, main) == [names[0]], "the day's picture alone in the grid")
        program.screenshot('date', program.window(main).rect)

        click_tab(program, tabs, '标签')
        tags = program.control(main, id=TAG_TREE)
        e2e.wait_for(lambda: program.window(tags).visible, 'the tag page to show')
        program.click(shown_item(program, tags, 'H'))
        program.click(shown_item(program, tags, 'harbour'))
        e2e.wait_for(lambda: grid_names(program, main) == [names[1]], 'the tagged picture alone in the grid')
        program.screenshot('tag', program.window(main).rect)

        # The path box takes the user back to the folder the folder tree still holds, on the disk page.
        program.show_folder(main, program.pictures, PICTURES)
        e2e.wait_for(lambda: [tab.text for tab in program.items(tabs, selected=True)] == ['磁盘'],
                     'the disk page to show')
        program.screenshot('folder_again', program.window(main).rect)

        close_button(program, program.window(main))
        program.expect_exit(0)


if __name__ == '__main__':
    e2e.run(test)

#!/usr/bin/env python3
"""The driver's own test: the about box opened through the menu by real clicks, its texts read by control id, and
closed by its button."""

import mirelto_e2e as e2e

HELP_MENU = '帮助(&H)'
ABOUT_ITEM = '关于Mirelto(&A)...'
ABOUT_TEXT_ID = 1356
SITE_LINK_ID = 1255
ABOUT_TEXT = ('Mirelto图片管理专家 2.08 版\r\n适用于 Linux 桌面系统\r\n\r\n'
              '版权所有 (C) Mirelto。保留所有权利。')
SITE = 'http://www.mirelto.example/'


def test(args):
    with e2e.Program(args) as program:
        program.start()
        main = program.wait_for_main_window()

        menu_bar = program.control(main, text='Menu Bar')
        program.click(program.item(menu_bar, HELP_MENU))
        help_menu = program.wait_for_window(title=HELP_MENU)
        program.screenshot('help_menu')
        program.click(program.item(help_menu, ABOUT_ITEM))

        # The about box is the dialog's class under the program's name for it, and has no title.
        about = program.wait_for_window(class_name='mirelto bar')
        program.wait_until_gone(help_menu)
        texts = {control_id: program.control(about, id=control_id).text for control_id in (ABOUT_TEXT_ID, SITE_LINK_ID)}
        if texts != {ABOUT_TEXT_ID: ABOUT_TEXT, SITE_LINK_ID: SITE}:
            raise e2e.E2EFailure('the about box shows %r' % texts)
        program.screenshot('about_box', about.rect)

        program.click(program.control(about, id=1))
        program.wait_until_gone(about)
        if not program.window(main).visible:
            raise e2e.E2EFailure('the main window went with the about box')

        program.click(main, at=(main.rect.width - 14, 13))
        program.expect_exit(0)


if __name__ == '__main__':
    e2e.run(test)

#!/usr/bin/env python3
"""The user opens the tips from the help menu: the dialog shows the tip that "tips.ini" names next, its next-tip
button the one after it, and its close button closes it; the file then names the tip after the last one shown."""

import configparser
import os

import mirelto_e2e as e2e

HELP_MENU = '帮助(&H)'
TIPS_ITEM = '常见技巧(&T)...'
TIP_TEXT = 1003
NEXT_TIP = 1000
CLOSE = 1
TIPS = ['拖动图片到相册即可加入相册。', '双击相册可以修改它的名称。', '按 F5 刷新当前目录。']


def test(args):
    with e2e.Program(args) as program:
        tips_file = os.path.join(program.data, 'tips.ini')
        with open(tips_file, 'w', encoding='utf-8') as tips:
            tips.write('[Tip]\nNumber=%d\nFilePos=2\n' % len(TIPS))
            tips.writelines('TIP%d=%s\n' % (number, tip) for number, tip in enumerate(TIPS, 1))
        program.start()
        main = program.wait_for_main_window()

        program.choose_from_menu_bar(main, HELP_MENU, TIPS_ITEM)
        dialog = e2e.wait_for(lambda: next((window for window in program.windows()
                                            if program.find_control(window, id=TIP_TEXT)), None), 'the tips to open')
        tip = program.control(dialog, id=TIP_TEXT)
        e2e.wait_for(lambda: program.window(tip).text == TIPS[1], 'the second tip (shown: %r)' % program.window(tip).text)
        program.screenshot('tips', dialog.rect)
        program.click(program.control(dialog, id=NEXT_TIP))
        e2e.wait_for(lambda: program.window(tip).text == TIPS[2], 'the third tip (shown: %r)' % program.window(tip).text)
        program.click(program.control(dialog, id=CLOSE))
        program.wait_until_gone(dialog)

        program.click(main, at=(main.rect.width - 14, 13))
        program.expect_exit(0)

        stored = configparser.ConfigParser()
        stored.read(tips_file, encoding='utf-8')
        if stored.get('Tip', 'FilePos', fallback=None) != '1':
            raise e2e.E2EFailure('tips.ini names tip %r next, not the first again'
                                 % stored.get('Tip', 'FilePos', fallback=None))


if __name__ == '__main__':
    e2e.run(test)

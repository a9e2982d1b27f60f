#!/usr/bin/env python3
"""The user sends two pictures by e-mail from the grid's selection through the menu bar: the mail launcher, a
recorder on the program's PATH, gets the subject, the body and both pictures as its arguments. Then the user takes
the first picture into the editor and makes it the desktop's wallpaper, centred, through the editor's context menu;
the desktop's settings, GSettings kept in a file of the test's own home, hold it."""

import os
import stat
import subprocess
import urllib.parse

import mirelto_e2e as e2e

HOME_PAGE = 'http://www.mirelto.example/'
SHOW_THUMBNAILS_BUTTON = 110
EDIT_BUTTON = 108
BRIGHTNESS_TOOL = 1054


class DesktopProgram(e2e.Program):
    """The program with the test's tools first on PATH, on a GNOME desktop whose settings live in a file under the
    test's home."""

    def __init__(self, args):
        super().__init__(args)
        self.tools = os.path.join(self.home, 'tools')
        os.mkdir(self.tools)

    def _environment(self):
        environment = super()._environment()
        environment['PATH'] = self.tools + ':' + environment['PATH']
        environment['GSETTINGS_BACKEND'] = 'keyfile'
        environment['XDG_CURRENT_DESKTOP'] = 'GNOME'
        return environment

    def desktop_setting(self, schema, key):
        """A key of the desktop's settings as the program left them."""
        return subprocess.run(['gsettings', 'get', schema, key], env=self._environment(), check=True,
                              capture_output=True, text=True, timeout=e2e.TOOL_TIMEOUT_SECONDS).stdout.strip()


def add_mail_recorder(program):
    """An xdg-email that writes its arguments, each ended by a zero byte, to a file; returns that file."""
    record = os.path.join(program.tools, 'mail-arguments')
    launcher = os.path.join(program.tools, 'xdg-email')
    with open(launcher, 'w', encoding='utf-8') as script:
        script.write("#!/bin/sh\nprintf '%%s\\0' \"$@\" > '%s.part'\nmv '%s.part' '%s'\n" % (record, record, record))
    os.chmod(launcher, os.stat(launcher).st_mode | stat.S_IXUSR)
    return record


def set_wallpaper_in_editor(program, main, picture):
    """From the grid into the editor, then "设为墙纸" / "居中" of the editor's context menu on the picture."""
    program.double_click(program.item(main, os.path.basename(picture)))
    e2e.wait_for(lambda: program.window(program.control(main, id=SHOW_THUMBNAILS_BUTTON)).visible,
                 'the single picture to show')
    program.click(program.control(main, id=EDIT_BUTTON))
    e2e.wait_for(lambda: (lambda tool: tool and tool.visible)(program.find_control(main, id=BRIGHTNESS_TOOL)),
                 'the editor\'s tools')
    area = main.rect
    view = e2e.Rect(area.left + 215, area.top + 200, area.right - 430, area.bottom - 160)
    program.right_click(view.center)
    menu = program.wait_for_window(class_name='#32768')
    program.screenshot('editor_menu')
    program.click(program.item(menu, '设为墙纸(&W)'))
    styles = e2e.wait_for(lambda: next((window for window in program.windows(class_name='#32768')
                                        if window.handle != menu.handle), None), 'the wallpaper styles')
    program.click(program.item(styles, '居中(&C)'))
    program.wait_until_gone(menu)
    address = "'file://%s'" % urllib.parse.quote(picture)
    e2e.wait_for(lambda: program.desktop_setting('org.gnome.desktop.background', 'picture-uri') == address,
                 'the wallpaper to be set')
    assert program.desktop_setting('org.gnome.desktop.background', 'picture-options') == "'centered'"


def test(args):
    with DesktopProgram(args) as program:
        program.write_pictures(2)
        record = add_mail_recorder(program)
        program.start()
        main = program.wait_for_main_window()
        e2e.wait_for(lambda: (program.window(main).rect.width, program.window(main).rect.height)
                     == program.screen_size(), 'the main window to fill the screen')
        main = program.window(main)
        program.show_folder(main, program.pictures, 2)

        # Two pictures selected, "分享" / "电子邮件" of the menu bar.
        program.click(program.item(main, 'picture-1.jpg'))
        program.click(program.item(main, 'picture-2.jpg'), holding=('ctrl',))
        e2e.wait_for(lambda: len(program.items(main, selected=True)) == 2, 'two pictures to be selected')
        program.choose_from_menu_bar(main, '分享(&X)', '电子邮件(&E)...')
        e2e.wait_for(lambda: os.path.exists(record), 'the mail launcher to be run')
        with open(record, 'rb') as recorded:
            arguments = recorded.read().decode('utf-8').split('\0')[:-1]
        assert arguments[:4] == ['--utf8', '--subject', '来自Mirelto的图片', '--body'], arguments
        first = os.path.join(program.pictures, 'picture-1.jpg')
        second = os.path.join(program.pictures, 'picture-2.jpg')
        # The pictures in the order they were picked.
        assert arguments[4] == ('您发送了 2 幅图片.\n\n\n    1.  picture-1.jpg\n\n    2.  picture-2.jpg\n\n'
                                '\n\n来自Mirelto的图片.\n请访问这里: ' + HOME_PAGE), arguments[4]
        assert arguments[5::2] == ['--attach', '--attach'], arguments
        assert arguments[6::2] == [first, second], arguments

        set_wallpaper_in_editor(program, main, first)

        assert program.message_boxes() == [], program.message_boxes()

        program.click(main, at=(main.rect.width - 14, 13))  # the caption's close button
        program.expect_exit(0)


if __name__ == '__main__':
    e2e.run(test)

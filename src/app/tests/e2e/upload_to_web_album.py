#!/usr/bin/env python3
"""Uploading from the grid: signed in to the service double, two of three selected pictures go through the context
menu's upload command into a new web album named in the album chooser, past the upload options, while the transfer
window opened from the menu follows them until done; the double then holds them byte for byte in that album and
the catalogue marks those two alone. The transfer window shows on the screen above the main window and takes its
own clicks."""

import os

import mirelto_e2e as e2e

ALBUM_CHOOSER = 1606
UPLOAD_OPTIONS_DEFAULT_BOX = 1407
UPLOAD_LIST = 1219
UPLOAD_IDLE_TEXT = 1730
HIDE_TRANSFERS_BUTTON = 1733
OK_BUTTON = 1
UPLOAD_ITEM = '上传(&U)...'
UPLOAD_DONE_BOX = '上载完毕'
WEB_MENU = '我的Web(&W)'
TRANSFER_WINDOW_ITEM = '上下载窗口(&U)...'
# The catalogue's mark of an uploaded picture, in PICTURE_INFO.BAK1.
UPLOADED_MARK = '1'
# An empty list shows its white background.
WHITE = (255, 255, 255)

USER = 'ann'
PASSWORD = 'Kestrel-4711'
ALBUM = 'Holiday'


def window_holding(program, control_id):
    """The shown top-level window that holds the control."""
    def found():
        for window in program.windows():
            if program.find_control(window, id=control_id) is not None:
                return window
        return None

    return e2e.wait_for(found, 'a window with control %d' % control_id)


def open_transfer_window(program, main):
    menu_bar = program.control(main, text='Menu Bar')
    program.click(program.item(menu_bar, WEB_MENU))
    web_menu = program.wait_for_window(title=WEB_MENU)
    program.click(program.item(web_menu, TRANSFER_WINDOW_ITEM))
    program.wait_until_gone(web_menu)
    transfers = window_holding(program, UPLOAD_LIST)
    # Drawn on the screen, not covered by the main window.
    uploads = program.control(transfers, id=UPLOAD_LIST)
    area = uploads.rect.width * uploads.rect.height
    e2e.wait_for(lambda: program.look().count_near([WHITE], uploads.rect, tolerance=8) > area * 3 // 4,
                 'the transfer window\'s upload list to show on the screen')
    program.screenshot('transfer_window', transfers.rect)
    return transfers


def upload_selected(program, main, cell, album):
    """Chooses the upload command on the cell's context menu, names the album in the chooser and takes the
    upload options as they stand."""
    program.right_click(program.item(main, cell.text))
    menu = program.wait_for_window(class_name='#32768')
    program.click(program.item(menu, UPLOAD_ITEM))
    program.wait_until_gone(menu)
    chooser = window_holding(program, ALBUM_CHOOSER)
    program.click(program.control(chooser, id=ALBUM_CHOOSER))
    program.press('ctrl+a')
    program.type_text(album)
    program.screenshot('album_chooser', chooser.rect)
    program.click(program.control(chooser, id=OK_BUTTON))
    program.wait_until_gone(chooser)
    options = window_holding(program, UPLOAD_OPTIONS_DEFAULT_BOX)
    program.click(program.control(options, id=OK_BUTTON))
    program.wait_until_gone(options)


def uploaded_pictures(service):
    return [picture for picture in service.service('state', what='pictures') if picture['image']]


def catalogue_marks(program):
    with program.catalogue() as catalogue:
        rows = catalogue.execute('select PIC_FILENAME, BAK1 from PICTURE_INFO').fetchall()
    return {os.path.basename(name): mark for name, mark in rows}


def test(args):
    with e2e.ServiceDouble(args.service_double) as service, \
            e2e.Program(args, service=service, secret_store=True) as program:
        service.service('add_account', name=USER, password=PASSWORD)
        program.write_pictures(3)
        program.start()
        main = program.wait_for_main_window()
        program.sign_in(main, USER, PASSWORD)
        cells = program.show_folder(main, program.pictures, 3)
        transfers = open_transfer_window(program, main)
        uploads = program.control(transfers, id=UPLOAD_LIST)

        sent, kept = cells[:2], cells[2]
        program.click(sent[0])
        program.click(sent[1], holding=('ctrl',))
        e2e.wait_for(lambda: len(program.items(main, selected=True)) == 2, 'two pictures to be selected')
        upload_selected(program, main, sent[0], ALBUM)

        e2e.wait_for(lambda: len(uploaded_pictures(service)) == 2, 'the double to hold the two pictures')
        # A finished upload leaves the list.
        e2e.wait_for(lambda: program.control(transfers, id=UPLOAD_IDLE_TEXT).visible and not program.items(uploads),
                     'the transfer window to show the uploads done')
        (album,) = service.service('state', what='albums')
        if album['name'] != ALBUM:
            raise e2e.E2EFailure('the double holds the album %r' % album['name'])
        # Each picture carries a web id of the range the sign-in was granted.
        gids = [picture['gid'] for picture in uploaded_pictures(service)]
        if len(set(gids)) != 2 or min(gids) <= 0:
            raise e2e.E2EFailure('the pictures went up with the web ids %r' % gids)
        held = sorted(service.service('image', webid=webid) for webid in album['webids'])
        originals = []
        for cell in sent:
            with open(os.path.join(program.pictures, cell.text), 'rb') as picture:
                originals.append(picture.read())
        if held != sorted(originals):
            raise e2e.E2EFailure('the album holds other bytes than the two pictures')
        marks = catalogue_marks(program)
        if [marks[cell.text] for cell in sent] != [UPLOADED_MARK] * 2 or marks[kept.text] == UPLOADED_MARK:
            raise e2e.E2EFailure('the catalogue marks %r' % marks)

        if set(program.message_boxes()) - {UPLOAD_DONE_BOX}:
            raise e2e.E2EFailure('the program said %r' % program.message_boxes())
        # The window takes its own clicks: its hide button hides it.
        program.click(program.control(transfers, id=HIDE_TRANSFERS_BUTTON))
        program.wait_until_gone(transfers)
        program.click(main, at=(main.rect.width - 14, 13))
        program.expect_exit(0)


if __name__ == '__main__':
    e2e.run(test, '--service-double')

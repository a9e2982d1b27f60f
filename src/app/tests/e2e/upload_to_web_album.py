#!/usr/bin/env python3
"""Uploading from the grid: signed in to the service double, two of three selected pictures go through the context
menu's upload command into a new web album named in the album chooser, past the upload options, while the transfer
window opened from the menu follows them until done; the double then holds them byte for byte in that album and
the catalogue marks those two alone. A third picture, read slowly by the double, is stopped half-way with the
transfer window's stop button: the double saw its body cut off by a reset and holds no part of it, and the catalogue
still marks the first two alone. The transfer window shows on the screen above the main window and takes its own
clicks."""

import os

import mirelto_e2e as e2e

ALBUM_CHOOSER = 1606
UPLOAD_OPTIONS_DEFAULT_BOX = 1407
UPLOAD_LIST = 1219
UPLOAD_IDLE_TEXT = 1730
UPLOAD_RATE_TEXT = 1715
STOP_UPLOAD_BUTTON = 1726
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
# Slow enough that the third picture is still under way when the stop button is clicked, however loaded the
# machine, and fast enough that the double soon reads the rest the sockets held at the reset. The double reads
# every request body at this rate, so it is set for the third picture alone.
SLOW_BYTES_PER_SECOND = 20000
# The picture stopped half-way, grown with comment segments to far more than the loopback sockets hold: what they
# hold reaches the double even after a reset, and would otherwise be the whole picture.
LARGE_PICTURE = 'picture-3.jpg'
COMMENT_SEGMENTS = 32


def add_comments(path, count):
    """Puts comment segments of the largest size right after the picture's start marker."""
    with open(path, 'rb') as picture:
        data = picture.read()
    start_marker, rest = data[:2], data[2:]
    comment = b'\xff\xfe' + (0xffff).to_bytes(2, 'big') + b'x' * (0xffff - 2)
    with open(path, 'wb') as picture:
        picture.write(start_marker + comment * count + rest)


def window_holding(program, control_id):
    """The shown top-level window that holds the control."""
    def found():
        for window in program.windows():
            if program.find_control(window, id=control_id) is not None:
                return window
        return None

    return e2e.wait_for(found, 'a window with control %d' % control_id)


def open_transfer_window(program, main):
    program.choose_from_menu_bar(main, WEB_MENU, TRANSFER_WINDOW_ITEM)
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


def album_contents(service):
    """The double's one album: its name and the bytes of its pictures, sorted."""
    (album,) = service.service('state', what='albums')
    return album['name'], sorted(service.service('image', webid=webid) for webid in album['webids'])


def stop_upload_half_way(program, service, main, cell, transfers):
    """Uploads the cell's picture into the album while the double reads it slowly, and clicks the transfer
    window's stop button once the window shows the picture going up; the double's record of the cut-off request."""
    uploads = program.control(transfers, id=UPLOAD_LIST)

    def rate():
        return float(program.control(transfers, id=UPLOAD_RATE_TEXT).text)

    e2e.wait_for(lambda: rate() == 0, 'the transfer window to show no upload rate')
    service.command('slow', SLOW_BYTES_PER_SECOND)
    program.click(cell)
    e2e.wait_for(lambda: [item.text for item in program.items(main, selected=True)] == [cell.text],
                 'the third picture alone to be selected')
    upload_selected(program, main, cell, ALBUM)
    e2e.wait_for(lambda: len(program.items(uploads)) == 1, 'the transfer window to list the third picture')
    # The rate counts the bytes of the picture's request sent so far.
    e2e.wait_for(lambda: rate() > 0 and program.control(transfers, id=STOP_UPLOAD_BUTTON).enabled,
                 'the transfer window to show the third picture going up')
    program.screenshot('upload_under_way', transfers.rect)
    program.click(program.control(transfers, id=STOP_UPLOAD_BUTTON))

    def cut_off():
        return next((request for request in service.requests()
                     if request['port'] == str(service.upload_port).encode() and request['error']), None)

    record = e2e.wait_for(cut_off, 'the double to see the third picture\'s request end')
    service.command('slow', 0)
    e2e.wait_for(lambda: not program.control(transfers, id=STOP_UPLOAD_BUTTON).enabled,
                 'the transfer window to show the upload stopped')
    program.screenshot('upload_stopped', transfers.rect)
    # Stopped, not done: the row stays.
    if len(program.items(uploads)) != 1:
        raise e2e.E2EFailure('the transfer window lists %r' % [item.text for item in program.items(uploads)])
    return record


def test(args):
    with e2e.ServiceDouble(args.service_double) as service, \
            e2e.Program(args, service=service, secret_store=True) as program:
        service.service('add_account', name=USER, password=PASSWORD)
        program.write_pictures(3)
        add_comments(os.path.join(program.pictures, LARGE_PICTURE), COMMENT_SEGMENTS)
        program.start()
        main = program.wait_for_main_window()
        program.sign_in(main, USER, PASSWORD)
        cells = program.show_folder(main, program.pictures, 3)
        transfers = open_transfer_window(program, main)
        uploads = program.control(transfers, id=UPLOAD_LIST)

        third = next(cell for cell in cells if cell.text == LARGE_PICTURE)
        sent = [cell for cell in cells if cell is not third]
        program.click(sent[0])
        program.click(sent[1], holding=('ctrl',))
        e2e.wait_for(lambda: len(program.items(main, selected=True)) == 2, 'two pictures to be selected')
        upload_selected(program, main, sent[0], ALBUM)

        e2e.wait_for(lambda: len(uploaded_pictures(service)) == 2, 'the double to hold the two pictures')
        # A finished upload leaves the list.
        e2e.wait_for(lambda: program.control(transfers, id=UPLOAD_IDLE_TEXT).visible and not program.items(uploads),
                     'the transfer window to show the uploads done')
        name, held = album_contents(service)
        if name != ALBUM:
            raise e2e.E2EFailure('the double holds the album %r' % name)
        # Each picture carries a web id of the range the sign-in was granted.
        gids = [picture['gid'] for picture in uploaded_pictures(service)]
        if len(set(gids)) != 2 or min(gids) <= 0:
            raise e2e.E2EFailure('the pictures went up with the web ids %r' % gids)
        originals = []
        for cell in sent:
            with open(os.path.join(program.pictures, cell.text), 'rb') as picture:
                originals.append(picture.read())
        if held != sorted(originals):
            raise e2e.E2EFailure('the album holds other bytes than the two pictures')
        marks = catalogue_marks(program)
        if [marks[cell.text] for cell in sent] != [UPLOADED_MARK] * 2 or marks[third.text] == UPLOADED_MARK:
            raise e2e.E2EFailure('the catalogue marks %r' % marks)

        pictures_before = service.service('state', what='pictures')
        record = stop_upload_half_way(program, service, main, third, transfers)
        error = record['error'].decode()
        if not (error.startswith('incomplete body:') and error.endswith(', connection reset')):
            raise e2e.E2EFailure('the double recorded the stopped picture as %r' % error)
        if service.service('state', what='pictures') != pictures_before or album_contents(service) != (ALBUM, held):
            raise e2e.E2EFailure('the double holds a part of the stopped picture')
        if catalogue_marks(program) != marks:
            raise e2e.E2EFailure('after the stop the catalogue marks %r' % catalogue_marks(program))

        if set(program.message_boxes()) - {UPLOAD_DONE_BOX}:
            raise e2e.E2EFailure('the program said %r' % program.message_boxes())
        # The window takes its own clicks: its hide button hides it.
        program.click(program.control(transfers, id=HIDE_TRANSFERS_BUTTON))
        program.wait_until_gone(transfers)
        program.click(main, at=(main.rect.width - 14, 13))
        program.expect_exit(0)


if __name__ == '__main__':
    e2e.run(test, '--service-double')

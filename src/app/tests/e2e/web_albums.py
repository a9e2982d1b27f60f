#!/usr/bin/env python3
"""The web albums in the left panel with the service double: the album folder lists the user's album with its
picture count; opened, it paints the pictures' thumbnails from the picture host; the page's new-album button and
dialog make an album at the double; and the album's download command writes its pictures, byte for byte, into a
folder of the album's name, a title that reaches out of the folder included."""

import os

import mirelto_e2e as e2e

ALBUM_FOLDER = 'album'
ALBUM_PAGE = 0xE902
ALBUM_TREE = 1098
NEW_ALBUM_BUTTON = 1784
ALBUM_NAME_EDIT = 1126
OK_BUTTON = 1
DOWNLOAD_ALBUM_ITEM = '下载到本地(&T)'
# The back tab at the open album's top left leads back to the album list.
BACK_TAB = (20, 9)

USER = 'ann'
PASSWORD = 'Kestrel-4711'
ALBUM = 'Trip'
NEW_ALBUM = 'Garden'
# One picture's title climbs out of the download folder, as a hostile service might send it.
TITLES = ('first', 'second', '../../escaped')


def add_album(service, program, names):
    """The album at the double, with the pictures' bytes and their thumbnails on the picture host."""
    webids = []
    for name, title in zip(names, TITLES):
        with open(os.path.join(program.pictures, name), 'rb') as picture:
            image = picture.read()
        webids.append(service.service('add_picture', owner=USER, title=title, image=image))
    for picture in service.service('state', what='pictures'):
        with open(os.path.join(program.pictures, names[webids.index(picture['webid'])]), 'rb') as thumbnail:
            service.put_file('/%d/%s_q.jpg' % (picture['fsid'], picture['webid']), thumbnail.read(),
                             ('Content-Type: image/jpeg',))
    service.service('add_album', owner=USER, name=ALBUM, webids=webids)


def files_under(folder):
    found = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, 'rb') as content:
                found[path] = content.read()
    return found


def tree_texts(program, tree):
    return [item.text for item in program.items(tree)]


def test(args):
    with e2e.ServiceDouble(args.service_double) as service, \
            e2e.Program(args, service=service, secret_store=True) as program:
        service.service('add_account', name=USER, password=PASSWORD)
        program.write_pictures(3)
        names = sorted(os.listdir(program.pictures))
        add_album(service, program, names)
        program.start()
        main = program.wait_for_main_window()
        program.sign_in(main, USER, PASSWORD)

        bar = program.control(main, id=e2e.OUTLOOK_BAR)
        program.click(program.item(bar, ALBUM_FOLDER))
        page = e2e.wait_for(lambda: (lambda shown: shown if shown.visible else None)(
            program.control(main, id=ALBUM_PAGE)), 'the album folder')
        tree = program.control(page, id=ALBUM_TREE)
        e2e.wait_for(lambda: tree_texts(program, tree) == ['%s(3)' % ALBUM], 'the album with its three pictures')
        program.screenshot('album_list', page.rect)

        # A click selects the album, another on it opens it. The clicks go to the item's lower edge: the page
        # chooser that replaces the list reaches over the item's upper part, and a press there drops its list.
        album = program.item(tree, '%s(3)' % ALBUM)
        lower_edge = (album.rect.width // 2, album.rect.height - 3)
        program.click(album, at=lower_edge)
        e2e.wait_for(lambda: [item.text for item in program.items(tree, selected=True)] == [album.text],
                     'the album to be selected')
        program.click(album, at=lower_edge)
        e2e.wait_for(lambda: not program.control(page, id=ALBUM_TREE).visible, 'the album to open')
        colours = [e2e.band_colour(name) for name in names]
        e2e.wait_for(lambda: all(program.look().count_near([colour], page.rect, 24) > 200 for colour in colours),
                     'the three thumbnails to be painted')
        program.screenshot('open_album', page.rect)
        program.click(page, at=BACK_TAB)
        e2e.wait_for(lambda: program.control(page, id=ALBUM_TREE).visible, 'the album list again')

        program.click(program.control(page, id=NEW_ALBUM_BUTTON))
        dialog = e2e.wait_for(lambda: next((window for window in program.windows()
                                            if program.find_control(window, id=ALBUM_NAME_EDIT)), None),
                              'the new album dialog')
        program.click(program.control(dialog, id=ALBUM_NAME_EDIT))
        program.type_text(NEW_ALBUM)
        program.screenshot('new_album_dialog', dialog.rect)
        program.click(program.control(dialog, id=OK_BUTTON))
        program.wait_until_gone(dialog)
        e2e.wait_for(lambda: tree_texts(program, tree) == ['%s(3)' % ALBUM, '%s(0)' % NEW_ALBUM],
                     'the new album in the list')
        if sorted(album['name'] for album in service.service('state', what='albums')) != sorted([ALBUM, NEW_ALBUM]):
            raise e2e.E2EFailure('the double holds %r' % service.service('state', what='albums'))

        before = set(files_under(program.home))
        program.right_click(program.item(tree, '%s(3)' % ALBUM))
        menu = program.wait_for_window(class_name='#32768')
        program.click(program.item(menu, DOWNLOAD_ALBUM_ITEM))
        program.wait_until_gone(menu)
        originals = sorted(files_under(program.pictures).values())

        def downloaded():
            fresh = {path: content for path, content in files_under(program.home).items()
                     if path not in before and os.path.basename(os.path.dirname(path)) == ALBUM}
            return fresh if sorted(fresh.values()) == originals else None

        fresh = e2e.wait_for(downloaded, 'the album\'s three pictures in a folder of its name')
        if len({os.path.dirname(path) for path in fresh}) != 1:
            raise e2e.E2EFailure('the pictures landed in %r' % sorted(fresh))
        # The climbing title stays a name inside the folder.
        strays = [os.path.join(root, name) for root, _, names in os.walk(os.path.dirname(program.home))
                  for name in names if 'escaped' in name and os.path.join(root, name) not in fresh]
        if strays:
            raise e2e.E2EFailure('a picture landed outside the album\'s folder: %r' % strays)
        program.screenshot('downloaded', main.rect)
        program.click(main, at=(main.rect.width - 14, 13))
        program.expect_exit(0)


if __name__ == '__main__':
    e2e.run(test, '--service-double')

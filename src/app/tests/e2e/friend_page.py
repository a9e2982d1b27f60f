#!/usr/bin/env python3
"""The friend page of the left panel with the service double: signed in, the friend folder lists ann's friend bob
with his picture; his space and one of his albums show their thumbnails; and a message typed in Chinese through
the send-message dialog reaches the double exactly as typed."""

import os

import mirelto_e2e as e2e

OUTLOOK_BAR = 1106
FRIEND_LIST = 428
ALBUM_VIEW = 59651
SPACE_VIEW = 59652
ALBUM_TREE = 1429
TITLE_EDIT = 1126
RECIPIENTS_EDIT = 32822
TEXT_EDIT = 1143
OK_BUTTON = 1
# The first link of a friend view's header, "好友", leads back to the friend list.
FRIENDS_LINK = (18, 9)

USER = 'ann'
PASSWORD = 'Kestrel-4711'
FRIEND = 'bob'
ALBUM = '海边的夏天'
SUBJECT = '周末见'
CONTENT = '照片拍得真好！下次一起去海边吧。'
SENT = '消息发送成功'
# How long one typed character may take to reach an edit, and how often it is typed again before the test fails.
KEY_SECONDS = 3
KEY_ATTEMPTS = 8
# The friend's picture and the two pictures of his album, each of the picture writer's colours.
ICON_FILE = 'picture-1.jpg'
ALBUM_FILES = ('picture-2.jpg', 'picture-3.jpg')
# A picture of his space outside the album.
SPACE_FILE = 'picture-4.jpg'
# Pixels of a colour that a painted thumbnail fills, and a friend's picture in its small square (averaged down to
# that square, its bands keep few pixels of their own colour).
THUMBNAIL_PIXELS = 1500
ICON_PIXELS = 40


def serve_pictures(program, service):
    """bob's album with two pictures and one more picture in his space; the picture host serves their
    thumbnails and bob's own picture. The friend's id."""
    served = os.path.join(program.home, 'served')
    os.mkdir(served)
    program.write_pictures(4, served)

    def read(name):
        with open(os.path.join(served, name), 'rb') as picture:
            return picture.read()

    service.service('add_account', name=USER, password=PASSWORD)
    friend_id = service.service('add_account', name=FRIEND, password='pw')
    service.service('make_friends', name=USER, other=FRIEND)
    album = service.service('add_album', owner=FRIEND, name=ALBUM)
    webids = {}
    for name in ALBUM_FILES:
        webids[service.service('add_picture', owner=FRIEND, title=name, album=album)] = name
    webids[service.service('add_picture', owner=FRIEND, title=SPACE_FILE)] = SPACE_FILE
    for picture in service.service('state', what='pictures'):
        path = '/%d/%s_q.jpg' % (picture['fsid'], picture['webid'])
        service.put_file(path, read(webids[picture['webid']]), ('Content-Type: image/jpeg',))
    service.put_file('/u/%d' % friend_id, read(ICON_FILE), ('Content-Type: image/jpeg',))
    return friend_id


def wait_for_colours(program, names, rect, pixels, what):
    """Waits until each picture's colour fills the pixels inside the rectangle."""
    e2e.wait_for(lambda: all(program.look().count_near([e2e.band_colour(name)], rect, tolerance=24) >= pixels
                             for name in names), what)


def type_checked(program, dialog, edit, text):
    """Types the text into the dialog's edit a character at a time, each checked. xdotool types a character beyond
    the keyboard's map by binding it to a spare key for the time of the press; a program that reads the new map
    late, on a busy machine, takes the key for another character or none. Such a key is taken back and typed
    again."""
    def shown():
        return program.control(dialog, id=edit).text

    for count in range(1, len(text) + 1):
        for attempt in range(KEY_ATTEMPTS):
            program.type_text(text[count - 1], delay_ms=200)
            try:
                e2e.wait_for(lambda: shown() == text[:count], 'the typed %r' % text[:count], KEY_SECONDS)
                break
            except e2e.E2EFailure:
                now = shown()
                if attempt + 1 == KEY_ATTEMPTS or not now.startswith(text[:count - 1]):
                    raise
                if len(now) >= count:
                    program.press(*['BackSpace'] * (len(now) - count + 1))
                e2e.wait_for(lambda: shown() == text[:count - 1], 'the wrong character taken back', KEY_SECONDS)


def open_view(program, main, icon, view_id):
    """Clicks an icon of bob's row; the view it opens covers the list."""
    program.click(program.item(program.control(main, id=FRIEND_LIST), icon))
    e2e.wait_for(lambda: program.control(main, id=view_id).visible, 'the view of %r' % icon)
    return program.control(main, id=view_id)


def back_to_list(program, main, view):
    program.click(view, at=FRIENDS_LINK)
    e2e.wait_for(lambda: not program.control(main, id=view.id).visible, 'the friend list to come back')


def test(args):
    with e2e.ServiceDouble(args.service_double) as service, \
            e2e.Program(args, service=service, secret_store=True) as program:
        serve_pictures(program, service)
        program.start()
        main = program.wait_for_main_window()
        program.sign_in(main, USER, PASSWORD)

        program.click(program.item(program.control(main, id=OUTLOOK_BAR), 'friend'))
        e2e.wait_for(lambda: program.control(main, id=FRIEND_LIST).visible, 'the friend list')
        friends = program.control(main, id=FRIEND_LIST)
        e2e.wait_for(lambda: program.find_item(friends, FRIEND), 'bob in the friend list')
        picture = program.item(friends, FRIEND + '的主页')
        wait_for_colours(program, [ICON_FILE], picture.rect, ICON_PIXELS, 'bob\'s picture in his row')
        program.screenshot('friend_list', friends.rect)

        space = open_view(program, main, FRIEND + '的空间', SPACE_VIEW)
        wait_for_colours(program, ALBUM_FILES + (SPACE_FILE,), space.rect, THUMBNAIL_PIXELS,
                         'the thumbnails of bob\'s space')
        program.screenshot('space', space.rect)
        back_to_list(program, main, space)

        albums = open_view(program, main, FRIEND + '的相册', ALBUM_VIEW)
        tree = program.control(albums, id=ALBUM_TREE)
        album = e2e.wait_for(lambda: program.find_item(tree, '%s(%d)' % (ALBUM, len(ALBUM_FILES))),
                             'bob\'s album in the list')
        program.click(album)
        e2e.wait_for(lambda: not program.control(albums, id=ALBUM_TREE).visible, 'the album to open')
        wait_for_colours(program, ALBUM_FILES, albums.rect, THUMBNAIL_PIXELS, 'the thumbnails of bob\'s album')
        if program.look().count_near([e2e.band_colour(SPACE_FILE)], albums.rect, tolerance=24) >= THUMBNAIL_PIXELS:
            raise e2e.E2EFailure('the album shows a picture that is not in it')
        program.screenshot('album', albums.rect)
        back_to_list(program, main, albums)

        program.click(program.item(friends, '给%s发消息' % FRIEND))
        dialog = program.wait_for_window(class_name='#32770')
        if program.control(dialog, id=RECIPIENTS_EDIT).text != FRIEND + ';':
            raise e2e.E2EFailure('the message goes to %r' % program.control(dialog, id=RECIPIENTS_EDIT).text)
        for edit, text in ((TITLE_EDIT, SUBJECT), (TEXT_EDIT, CONTENT)):
            program.click(program.control(dialog, id=edit))
            e2e.wait_for(lambda: program.control(dialog, id=edit).focused, 'the field to take the keyboard')
            type_checked(program, dialog, edit, text)
        program.screenshot('message', dialog.rect)
        program.click(program.control(dialog, id=OK_BUTTON))
        program.wait_until_gone(dialog)

        messages = service.service('state', what='messages')
        if len(messages) != 1 or messages[0]['from'] != USER or messages[0]['to'] != [FRIEND] \
                or messages[0]['subject'].encode('utf-8') != SUBJECT.encode('utf-8') \
                or messages[0]['content'].encode('utf-8') != CONTENT.encode('utf-8'):
            raise e2e.E2EFailure('the service got %r' % messages)
        if program.message_boxes() != [SENT]:
            raise e2e.E2EFailure('the program said %r' % program.message_boxes())
        program.click(main, at=(main.rect.width - 14, 13))
        program.expect_exit(0)


if __name__ == '__main__':
    e2e.run(test, '--service-double')

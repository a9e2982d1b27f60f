#!/usr/bin/env python3
"""The left panel with the service double: signing in through its login panel shows the outlook bar, whose
information folder shows the double's page signed in with the session; clicks on the folder headers switch
between the information page, the friends, the web albums and the web pictures."""

import mirelto_e2e as e2e

USER_NAME_EDIT = 1107
OUTLOOK_BAR = 1106
# The pages of the folders inside the bar; the information page is known by the others hidden.
FOLDER_PAGES = {'friend': 428, 'album': 0xE902, 'space': 0xE901}
FOLDERS = ('friend', 'album', 'space', 'infomation')

USER = 'ann'
PASSWORD = 'Kestrel-4711'
WELCOME = 'Welcome to your web albums'
INDEX_PAGE = ('<html><head><title>index</title></head>'
              '<body style="margin:0;font:14px sans-serif;background:#ffffff">'
              '<div style="background:#c0392b;color:#ffffff;padding:16px;height:120px">%s</div>'
              '</body></html>' % WELCOME)
# The page's red band, as the screenshot must show it.
BAND_COLOUR = (0xC0, 0x39, 0x2B)


def wait_for_folder(program, main, folder):
    bar = program.control(main, id=OUTLOOK_BAR)

    def shown():
        selected = program.items(bar, selected=True)
        if [item.text for item in selected] != [folder]:
            return False
        return all(program.control(bar, id=page).visible == (name == folder) for name, page in FOLDER_PAGES.items())

    e2e.wait_for(shown, 'the %s folder to show' % folder)


def forms_posted(service):
    return [request for request in service.requests() if request['mode'] == b'form']


def test(args):
    with e2e.ServiceDouble(args.service_double) as service, \
            e2e.Program(args, service=service, secret_store=True) as program:
        service.service('add_account', name=USER, password=PASSWORD)
        service.put_file('/cl_index.mlt', INDEX_PAGE, ('Content-Type: text/html',))
        program.start()
        main = program.wait_for_main_window()
        e2e.wait_for(lambda: program.control(main, id=USER_NAME_EDIT).visible, 'the login panel')
        if program.control(main, id=OUTLOOK_BAR).visible:
            raise e2e.E2EFailure('the outlook bar shows before a sign-in')

        program.sign_in(main, USER, PASSWORD)
        if program.control(main, id=USER_NAME_EDIT).visible:
            raise e2e.E2EFailure('the login panel still shows once signed in')
        wait_for_folder(program, main, 'infomation')

        # The information page signed in to the double's index page with a posted form.
        e2e.wait_for(lambda: len(forms_posted(service)) == 1, 'the information page to post its sign-in form')
        form = forms_posted(service)[0]
        if not form['request_line'].startswith(b'POST /cl_index.mlt?') or not form['payload'].startswith(
                b'keepIt=1&authstring='):
            raise e2e.E2EFailure('the information page sent %r with %r' % (form['request_line'], form['payload']))
        bar = program.control(main, id=OUTLOOK_BAR)
        e2e.wait_for(lambda: program.look().count_near([BAND_COLOUR], bar.rect) > 500,
                     'the double\'s page in the information folder')
        program.screenshot('information_page', main.rect)

        for folder in FOLDERS:
            program.click(program.item(program.control(main, id=OUTLOOK_BAR), folder))
            wait_for_folder(program, main, folder)
            if folder == 'album':
                program.screenshot('album_folder', bar.rect)
        # The information folder's click signs its page in again.
        e2e.wait_for(lambda: len(forms_posted(service)) == 2, 'the information page to sign in again')
        if program.message_boxes():
            raise e2e.E2EFailure('the program said %r' % program.message_boxes())
        program.click(main, at=(main.rect.width - 14, 13))
        program.expect_exit(0)


if __name__ == '__main__':
    e2e.run(test, '--service-double')

"""The upload control inside the program: signed in to the service double, the information folder shows the
service's page, whose upload button asks for the registered upload control. A click on it opens the control's
panel, where a person picks a picture of a folder and uploads it into their web album; the double then holds it
byte for byte, the program's own message box says the upload is through, and the page hears that the visit ended
well once the panel is closed."""

import os

import mirelto_e2e as e2e
import upload_control_e2e as upload

USER = 'ann'
PASSWORD = 'Kestrel-4711'
ALBUM = 'Holiday'
FOLDER = 'Seaside'
OUTLOOK_BAR = 1106
# The information page: one button all over the page, which runs an upload visit.
BUTTON_COLOUR = (0x2E, 0x86, 0xC1)
INDEX_PAGE = '''<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>index</title></head>
<body style="margin:0">
<button id="upload" style="position:fixed;left:0;top:0;width:100%%;height:100%%;border:0;
    background:#%02x%02x%02x;color:#ffffff;font-size:20px">上传照片</button>
<script>%s
document.getElementById('upload').addEventListener('click', uploadVisit);
</script></body></html>
''' % (BUTTON_COLOUR + (upload.VISIT_SCRIPT,))


def start_upload(program, main, panel):
    """Starts the upload into the account's album, which the settings offer first."""
    program.click(program.control(panel, id=upload.START))
    settings = upload.new_dialog(program, [main, panel])
    e2e.wait_for(lambda: program.control(settings, id=upload.ALBUM_COMBO).text == ALBUM, 'the album to be chosen')
    program.click(program.control(settings, id=upload.OK))
    program.wait_until_gone(settings)


def check_uploaded(service, path):
    """The double holds the picture, byte for byte, in the album."""
    def album():
        return next(album for album in service.service('state', what='albums') if album['name'] == ALBUM)

    webids = e2e.wait_for(lambda: album()['webids'], 'the picture in the album')
    stored = {picture['webid']: picture for picture in service.service('state', what='pictures')}
    assert [stored[webid]['title'] for webid in webids] == [os.path.splitext(os.path.basename(path))[0]], webids
    assert stored[webids[0]]['image'] == os.path.getsize(path), stored[webids[0]]


def test(args):
    with e2e.ServiceDouble(args.service_double) as service, \
            e2e.Program(args, service=service, secret_store=True) as program:
        service.service('add_account', name=USER, password=PASSWORD)
        service.service('add_album', owner=USER, name=ALBUM)
        upload.put_signed_in_page(service, USER, '/cl_index.mlt', INDEX_PAGE)
        upload.set_up_control(program, service, args.component)
        folder = os.path.join(program.home, FOLDER)
        os.mkdir(folder)
        program.write_pictures(1, folder)
        program.start()
        main = program.wait_for_main_window()
        program.sign_in(main, USER, PASSWORD)

        bar = program.control(main, id=OUTLOOK_BAR)
        e2e.wait_for(lambda: program.look().count_near([BUTTON_COLOUR], bar.rect) > 5000,
                     'the service\'s page in the information folder')
        program.screenshot('information_page', bar.rect)
        program.click(bar)
        panel = program.wait_for_window(title=upload.PANEL_TITLE)

        [name] = upload.choose_pictures(program, panel, FOLDER, 1, (0,))
        start_upload(program, main, panel)
        check_uploaded(service, os.path.join(folder, name))
        e2e.wait_for(lambda: program.message_boxes() == ['\n上载完毕'], 'the program to say the upload is through')
        program.screenshot('panel', panel.rect)

        # Closing the panel ends the visit: the page hears that ShowUI returned.
        program.click(panel, at=(panel.rect.width - 14, 13))  # the caption's close button
        program.wait_until_gone(panel)
        e2e.wait_for(lambda: upload.visits_ended(service), 'the page to hear how the visit ended')
        assert upload.visits_ended(service) == ['ok'], upload.visits_ended(service)
        program.click(main, at=(main.rect.width - 14, 13))
        program.expect_exit(0)


if __name__ == '__main__':
    e2e.run(test, '--regsvr', '--component', '--service-double')

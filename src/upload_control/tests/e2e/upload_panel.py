"""The upload control's panel in the page host, on a page of the web service double: the page opens the panel,
a person picks a folder in its tree and two of its pictures, makes a web album in the settings and uploads the
pictures there; the double then holds both, with the settings chosen, and the page learns that the visit ended."""

import os

import mirelto_e2e as e2e
import upload_control_e2e as upload
from upload_control_e2e import (ALBUM_COMBO, ALBUM_DESCRIPTION, ALBUM_NAME, CREATE_ALBUM, FRIENDS_ONLY, HOST, OK,
                                ORIGINAL_SIZE, PROGRESS_BAR, START, TAGS)

# The service's upload page: it opens the panel as soon as it is shown, and tells the service how the visit ended.
PAGE = '''<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>上传照片</title></head>
<body><p>上传照片</p>
<script>%s
window.addEventListener('load', async () => {
    await uploadVisit();
    window.close();
});
</script></body></html>
''' % upload.VISIT_SCRIPT

# The filled part of the progress bar, a gradient around this blue.
BAR_BLUE = (123, 173, 233)
SHARE_WITH_FRIENDS = 6


def set_up_service(service):
    """The account "ann", signed in on the service's pages, with an album of before, and the upload page."""
    service.service('add_account', name='ann', password='pw')
    service.service('add_album', owner='ann', name='Earlier')
    upload.put_signed_in_page(service, 'ann', '/upload.htm', PAGE)


def type_into(host, edit, text):
    host.click(edit)
    e2e.wait_for(lambda: host.window(edit).focused, 'the box to take the keyboard')
    host.type_text(text)
    e2e.wait_for(lambda: host.window(edit).text == text, 'the text to be typed')


def start_upload_to_new_album(host, panel):
    """Starts the upload; in its settings makes the web album "Summer 2026", tags the pictures, lets only friends
    see them at their original size."""
    host.click(host.control(panel, id=START))
    settings = upload.new_dialog(host, [panel])
    host.click(host.control(settings, id=CREATE_ALBUM))
    new_album = upload.new_dialog(host, [panel, settings])
    type_into(host, host.control(new_album, id=ALBUM_NAME), 'Summer 2026')
    type_into(host, host.control(new_album, id=ALBUM_DESCRIPTION), 'By the sea')
    host.click(host.control(new_album, id=OK))
    host.wait_until_gone(new_album)
    e2e.wait_for(lambda: host.control(settings, id=ALBUM_COMBO).text == 'Summer 2026',
                 'the new album to be the chosen one')
    type_into(host, host.control(settings, id=TAGS), 'sea sand')
    host.click(host.control(settings, id=FRIENDS_ONLY))
    host.click(host.control(settings, id=ORIGINAL_SIZE))
    host.screenshot('settings', settings.rect)
    host.click(host.control(settings, id=OK))
    host.wait_until_gone(settings)


def check_uploaded(service, folder, chosen):
    """The double holds the chosen pictures, byte for byte, in the new album, with the settings chosen."""
    def albums():
        return {album['name']: album for album in service.service('state', what='albums')}

    album = e2e.wait_for(lambda: len(albums().get('Summer 2026', {'webids': ()})['webids']) == 2
                         and albums()['Summer 2026'], 'both pictures in the new album')
    assert (album['owner'], album['description']) == ('ann', 'By the sea'), album
    assert albums()['Earlier']['webids'] == [], albums()
    stored = {picture['webid']: picture for picture in service.service('state', what='pictures')}
    uploaded = {stored[webid]['title']: stored[webid] for webid in album['webids']}
    assert sorted(uploaded) == sorted(os.path.splitext(name)[0] for name in chosen), uploaded
    for name in chosen:
        picture = uploaded[os.path.splitext(name)[0]]
        assert (picture['owner'], picture['tags'], picture['sharemode'], picture['ext']) == (
            'ann', 'sea sand', SHARE_WITH_FRIENDS, 'jpg'), picture
        assert picture['image'] == os.path.getsize(os.path.join(folder, name)), (picture, name)


def test(args):
    with e2e.ServiceDouble(args.service_double) as service, e2e.PageHost(args, HOST) as host:
        set_up_service(service)
        upload.set_up_control(host, service, args.component)
        folder = os.path.join(host.home, 'Seaside')
        os.mkdir(folder)
        host.write_pictures(3, folder)
        host.start('http://%s:%d/upload.htm' % (HOST, service.rpc_port))

        panel = host.wait_for_window(title=upload.PANEL_TITLE)
        chosen = upload.choose_pictures(host, panel, 'Seaside', 3, (0, 2))
        start_upload_to_new_album(host, panel)
        check_uploaded(service, folder, chosen)
        # The panel tells when the upload is through, and its progress bar is full.
        e2e.wait_for(lambda: host.message_boxes() == ['\n上载完毕'], 'the panel to say the upload is finished')
        bar = host.control(panel, id=PROGRESS_BAR).rect
        e2e.wait_for(lambda: host.look().count_near([BAR_BLUE], bar) > bar.width * bar.height * 3 // 4,
                     'the progress bar to fill')
        host.screenshot('panel', panel.rect)

        # Closing the panel ends the visit: the page hears ShowUI return and closes the host.
        host.click(panel, at=(panel.rect.width - 14, 13))  # the caption's close button
        e2e.wait_for(lambda: upload.visits_ended(service) == ['ok'], 'the page to hear that the visit ended well')
        host.expect_exit(0)


if __name__ == '__main__':
    e2e.run(test, '--regsvr', '--component', '--service-double')

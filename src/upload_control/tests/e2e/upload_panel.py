"""The upload control's panel in the page host, on a page of the web service double: the page opens the panel,
a person picks a folder in its tree and two of its pictures, makes a web album in the settings and uploads the
pictures there; the double then holds both, with the settings chosen, and the page learns that the visit ended."""

import os

import mirelto_e2e as e2e

HOST = '127.0.0.1'
# The service's cookies, as its sign-in leaves them; the control makes the authentication text of those it reads
# (each after a "; ", so the first cookie is one it does not read).
COOKIES = (('lang', 'zh-CN'), ('timezone', '8'), ('uuid', '7'), ('domain', HOST), ('nickName', 'ann'),
           ('rHash', 'r7'), ('wHash', 'w7'))
AUTH_STRING = '; '.join('%s=%s' % cookie for cookie in COOKIES[1:])
# The service's upload page: it opens the panel as soon as it is shown, and tells the service how the visit ended.
PAGE = '''<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>上传照片</title></head>
<body><p>上传照片</p>
<script>
window.addEventListener('load', async () => {
    let result = 'ok';
    try {
        const control = await mltCreateObject('MLTWEBUPLOAD.MltWebUploadCtrl.1');
        await control.ShowUI();
    } catch (error) {
        result = 'failed: ' + error.message;
    }
    await fetch('/visit-ended?' + encodeURIComponent(result));
    window.close();
});
</script></body></html>
'''

# The panel's controls, and those of its settings and new web album dialogs.
FOLDER_TREE, FOLDER_LIST, UPLOAD_LIST, ADD_SELECTED, START, PROGRESS_BAR = 202, 204, 206, 209, 259, 1010
ALBUM_COMBO, CREATE_ALBUM, TAGS, FRIENDS_ONLY, ORIGINAL_SIZE = 223, 226, 229, 237, 257
ALBUM_NAME, ALBUM_DESCRIPTION = 1004, 1005
OK = 1
# The filled part of the progress bar, a gradient around this blue.
BAR_BLUE = (123, 173, 233)
SHARE_WITH_FRIENDS = 6


def set_up_service(service):
    """The account "ann", signed in on the service's pages, with an album of before, and the upload page."""
    service.service('add_account', name='ann', password='pw')
    service.service('sign_in', name='ann', token=AUTH_STRING)
    service.service('add_album', owner='ann', name='Earlier')
    service.put_file('/upload.htm', PAGE, ['Content-Type: text/html; charset=utf-8']
                     + ['Set-Cookie: %s=%s; Path=/' % cookie for cookie in COOKIES])


def set_up_host(host, service, component):
    """The upload control registered, its settings aimed at the double."""
    host.set_registry_values('Software\\Mirelto\\MltWebUpload', {
        'ServiceHost': HOST, 'RpcHost': HOST, 'RpcPort': service.rpc_port, 'UploadHost': HOST,
        'UploadPort': service.upload_port, 'UploadDomain': HOST})
    host.register(component)


def new_dialog(host, known):
    """The shown top-level window that is none of the known ones."""
    handles = {window.handle for window in known}
    return e2e.wait_for(lambda: next((window for window in host.windows()
                                      if window.exposed and window.handle not in handles), None), 'a dialog to open')


def type_into(host, edit, text):
    host.click(edit)
    e2e.wait_for(lambda: host.window(edit).focused, 'the box to take the keyboard')
    host.type_text(text)
    e2e.wait_for(lambda: host.window(edit).text == text, 'the text to be typed')


def choose_folder(host, panel, name):
    """Opens the home folder's item of the panel's tree and picks its subfolder."""
    tree = host.control(panel, id=FOLDER_TREE)
    home = next(item for item in host.items(tree) if item.text.rstrip('/').endswith('/home'))
    host.double_click(home)
    folder = e2e.wait_for(lambda: next((item for item in host.items(tree) if item.text == name), None),
                          'the folder "%s" in the tree' % name)
    host.click(folder)


def choose_pictures(host, panel, folder_name):
    """Picks the folder in the panel's tree, its first and last picture in the folder list, and moves them to the
    upload list; returns their file names."""
    choose_folder(host, panel, folder_name)
    folder_list = host.control(panel, id=FOLDER_LIST)
    pictures = e2e.wait_for(lambda: len(host.items(folder_list)) == 3 and host.items(folder_list),
                            'the folder\'s three pictures in the list')
    # Above the buttons the thumbnail under the pointer shows along its lower edge.
    host.click(pictures[0], at=(pictures[0].rect.width // 2, 20))
    host.click(pictures[2], at=(pictures[2].rect.width // 2, 20), holding=('ctrl',))
    chosen = [item.text for item in host.items(folder_list, selected=True)]
    assert chosen == [pictures[0].text, pictures[2].text], chosen
    host.click(host.control(panel, id=ADD_SELECTED))
    upload_list = host.control(panel, id=UPLOAD_LIST)
    e2e.wait_for(lambda: [item.text for item in host.items(upload_list)] == chosen,
                 'the two pictures in the upload list')
    return chosen


def start_upload_to_new_album(host, panel):
    """Starts the upload; in its settings makes the web album "Summer 2026", tags the pictures, lets only friends
    see them at their original size."""
    host.click(host.control(panel, id=START))
    settings = new_dialog(host, [panel])
    host.click(host.control(settings, id=CREATE_ALBUM))
    new_album = new_dialog(host, [panel, settings])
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
        set_up_host(host, service, args.component)
        folder = os.path.join(host.home, 'Seaside')
        os.mkdir(folder)
        host.write_pictures(3, folder)
        host.start('http://%s:%d/upload.htm' % (HOST, service.rpc_port))

        panel = host.wait_for_window(title='Mirelto图片上传')
        chosen = choose_pictures(host, panel, 'Seaside')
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
        e2e.wait_for(lambda: any(request['request_line'].startswith(b'GET /visit-ended?ok ')
                                 for request in service.requests()), 'the page to hear that the visit ended well')
        host.expect_exit(0)


if __name__ == '__main__':
    e2e.run(test, '--regsvr', '--component', '--service-double')

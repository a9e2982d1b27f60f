"""The upload control in end-to-end tests, in the page host as in the program: the service's pages signed in
with the service's cookies, the control registered with its settings aimed at the web service double, and the
moves of a person through its panel."""

import urllib.parse

import mirelto_e2e as e2e

HOST = '127.0.0.1'
# The service's cookies, as its sign-in leaves them; the control makes the authentication text of those it reads
# (each after a "; ", so the first cookie is one it does not read).
COOKIES = (('lang', 'zh-CN'), ('timezone', '8'), ('uuid', '7'), ('domain', HOST), ('nickName', 'ann'),
           ('rHash', 'r7'), ('wHash', 'w7'))
AUTH_STRING = '; '.join('%s=%s' % cookie for cookie in COOKIES[1:])
PANEL_TITLE = 'Mirelto图片上传'
# The script of the service's upload pages: uploadVisit() creates the control and runs a visit, and tells the
# service how the visit ended (visits_ended).
VISIT_SCRIPT = """
async function uploadVisit() {
    let result = 'ok';
    try {
        const control = await mltCreateObject('MLTWEBUPLOAD.MltWebUploadCtrl.1');
        await control.ShowUI();
    } catch (error) {
        result = 'failed: ' + error.message;
    }
    await fetch('/visit-ended?' + encodeURIComponent(result));
}
"""

# The panel's controls, and those of its settings and new web album dialogs.
FOLDER_TREE, FOLDER_LIST, UPLOAD_LIST, ADD_SELECTED, START, PROGRESS_BAR = 202, 204, 206, 209, 259, 1010
ALBUM_COMBO, CREATE_ALBUM, TAGS, FRIENDS_ONLY, ORIGINAL_SIZE = 223, 226, 229, 237, 257
ALBUM_NAME, ALBUM_DESCRIPTION = 1004, 1005
OK = 1


def put_signed_in_page(service, user, path, page):
    """Serves the page with the service's cookies of the user's sign-in, which the double takes as the user's
    session."""
    service.service('sign_in', name=user, token=AUTH_STRING)
    service.put_file(path, page, ['Content-Type: text/html; charset=utf-8']
                     + ['Set-Cookie: %s=%s; Path=/' % cookie for cookie in COOKIES])


def visits_ended(service):
    """The ends of visits the pages told the service of: 'ok' or 'failed: ' and why."""
    ends = [request['request_line'].split(b' ')[1] for request in service.requests()
            if request['request_line'].startswith(b'GET /visit-ended?')]
    return [urllib.parse.unquote(end.decode().partition('?')[2]) for end in ends]


def set_up_control(program, service, component):
    """The upload control registered for the program (or page host), its settings aimed at the double."""
    program.set_registry_values('Software\\Mirelto\\MltWebUpload', {
        'ServiceHost': HOST, 'RpcHost': HOST, 'RpcPort': service.rpc_port, 'UploadHost': HOST,
        'UploadPort': service.upload_port, 'UploadDomain': HOST})
    program.register(component)


def new_dialog(program, known):
    """The shown top-level window that is none of the known ones."""
    handles = {window.handle for window in known}
    return e2e.wait_for(lambda: next((window for window in program.windows()
                                      if window.exposed and window.handle not in handles), None), 'a dialog to open')


def choose_pictures(program, panel, folder_name, in_folder, picks):
    """Opens the home folder's item of the panel's tree and picks its subfolder, waits for the count of pictures
    in the folder list, picks those at the indexes and moves them to the upload list; returns their file names."""
    tree = program.control(panel, id=FOLDER_TREE)
    home = next(item for item in program.items(tree) if item.text.rstrip('/').endswith('/home'))
    # Near the label's left end: the home folder's whole path runs on past the tree's edge.
    program.double_click(home, at=(4, home.rect.height // 2))
    program.click(e2e.wait_for(lambda: program.find_item(tree, folder_name),
                               'the folder "%s" in the tree' % folder_name))
    folder_list = program.control(panel, id=FOLDER_LIST)
    pictures = e2e.wait_for(lambda: len(program.items(folder_list)) == in_folder and program.items(folder_list),
                            'the folder\'s %d pictures in the list' % in_folder)
    for index in picks:
        # Above the buttons the thumbnail under the pointer shows along its lower edge.
        program.click(pictures[index], at=(pictures[index].rect.width // 2, 20),
                      holding=('ctrl',) if index != picks[0] else ())
    chosen = [item.text for item in program.items(folder_list, selected=True)]
    assert chosen == [pictures[index].text for index in picks], chosen
    program.click(program.control(panel, id=ADD_SELECTED))
    upload_list = program.control(panel, id=UPLOAD_LIST)
    e2e.wait_for(lambda: [item.text for item in program.items(upload_list)] == chosen,
                 'the chosen pictures in the upload list')
    return chosen

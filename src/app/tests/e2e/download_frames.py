#!/usr/bin/env python3
"""The user fetches a new art frame from the web service (its double on this machine): in the art frame tool the
button for more frames opens the frame download dialog, whose group list, opened on its prompt and closed again,
shows the service's one group; the frame's preview is listed, "add all" puts it on the download list and the
download writes it, byte for byte, into the program's frame folder. Back in the tool, the frame chooser offers it."""

import os
import subprocess

import mirelto_e2e as e2e

ART_FRAME_TOOL = 1040
MORE_FRAMES = 1428
FRAME_CHOOSER = 59649
EDIT_TOOL_PANEL = 136
GROUP_LIST = 1196
PREVIEW_LIST = 1136
DOWNLOAD_LIST = 1767
ADD_ALL = 1786
DOWNLOAD = 1773
CAPTION_CLOSE = 1765
STATUS = 1772
GROUPS_LOADED = '下载分组完成,请选择分组预览更多相框!'
BAND_COLOURS = [(200, 40, 120)]
FRAME_GREEN = (20, 200, 40)
FRAME_NAME = 'meadow'


def test(args):
    with e2e.ServiceDouble(args.service_double) as service, e2e.Program(args, service=service) as program:
        program.write_pictures(1)
        frame_file = os.path.join(program.pictures, '..', 'served-frame.jpg')
        subprocess.run([args.picture_writer, '--frame', frame_file], check=True, timeout=e2e.TOOL_TIMEOUT_SECONDS)
        with open(frame_file, 'rb') as served:
            frame = served.read()
        address = 'http://127.0.0.1:%d' % service.rpc_port
        service.put_file('/preview/meadow.jpg', frame, ('Content-Type: image/jpeg',))
        service.put_file('/frame/meadow.jpg', frame, ('Content-Type: image/jpeg',))
        service.command('script', 'mirelto.client.getframelist', 'value', "[{'frmname': 'fields', 'frmid': 7.0}]",
                        'no')
        service.command('script', 'mirelto.client.getframephotos', 'value',
                        repr([{'frmpid': 1.0, 'fpname': FRAME_NAME, 'fppvurl': address + '/preview/meadow.jpg',
                               'fpurl': address + '/frame/meadow.jpg'}]), 'no')

        main = program.edit_first_picture(BAND_COLOURS, ART_FRAME_TOOL)
        program.click(program.control(main, id=ART_FRAME_TOOL))
        panel = program.control(main, id=EDIT_TOOL_PANEL)
        more = e2e.wait_for(lambda: (lambda button: button if button and program.window(button).visible else None)(
            program.find_control(panel, id=MORE_FRAMES)), 'the button for more frames')
        # The tool reads the frame folder behind its busy popup, which holds the window until it is done.
        e2e.wait_for(lambda: program.window(program.control(panel, id=FRAME_CHOOSER)).visible
                     and program.window(main).enabled, 'the frame chooser to be ready')
        program.click(more)
        dialog = e2e.wait_for(lambda: next((window for window in program.windows()
                                            if program.find_control(window, id=GROUP_LIST)), None),
                              'the frame download dialog')
        groups = program.control(dialog, id=GROUP_LIST)
        status = program.control(dialog, id=STATUS)
        e2e.wait_for(lambda: program.window(status).text == GROUPS_LOADED, 'the service\'s groups in the list')

        # Opened on its prompt, the list offers the first group; closed without a choice, it takes it. The Escape
        # waits for the list: before it opens, the key would close the dialog.
        program.click(groups)
        e2e.wait_for(lambda: program.window(groups).dropped, 'the group list to open')
        program.press('Escape')
        previews = program.control(dialog, id=PREVIEW_LIST)
        e2e.wait_for(lambda: [item.text for item in program.items(previews)] == [FRAME_NAME], 'the frame\'s preview')
        program.screenshot('frame_group', program.window(dialog).rect)

        program.click(program.control(dialog, id=ADD_ALL))
        downloads = program.control(dialog, id=DOWNLOAD_LIST)
        e2e.wait_for(lambda: len(program.items(downloads)) == 1, 'the frame on the download list')
        program.click(program.control(dialog, id=DOWNLOAD))
        stored = os.path.join(program.data, 'PhotoFrame', FRAME_NAME + '.jpg')

        def stored_bytes():
            try:
                with open(stored, 'rb') as written:
                    return written.read()
            except OSError:
                return None

        e2e.wait_for(lambda: stored_bytes() == frame, 'the frame to be written into the frame folder')
        program.click(program.control(dialog, id=CAPTION_CLOSE))
        program.wait_until_gone(dialog)

        # After the frames that ship with the program.
        chooser = program.control(panel, id=FRAME_CHOOSER)
        tile = e2e.wait_for(lambda: program.find_item(chooser, FRAME_NAME + '.jpg'), 'the new frame in the chooser')
        e2e.wait_for(lambda: program.look().count_near([FRAME_GREEN], tile.rect) > 500, 'the new frame\'s tile')

        program.click(main, at=(main.rect.width - 14, 13))
        program.expect_exit(0)


if __name__ == '__main__':
    e2e.run(test, '--service-double')

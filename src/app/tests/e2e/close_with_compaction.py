#!/usr/bin/env python3
"""The user opens a folder of pictures and closes the window: nothing is offered, the program ends with code 0.
Later most of the thumbnail file is freed space; the user closes the window again, the program offers to reclaim
it, the user agrees, the program compacts the file behind its busy pop-up and ends with code 0, every stored
thumbnail packed at the file's start."""

import os

import mirelto_e2e as e2e

PATH_BOX = 729
PICTURES = 4
YES = 1
BAND_COLOURS = [(200, 40, 120), (235, 13, 31), (14, 242, 198), (49, 215, 109)]


def stored_thumbnails(program):
    with program.catalogue() as catalogue:
        return catalogue.execute('select PIC_OFFSET, PIC_LENGTH from PICTURE_INFO where PIC_LENGTH > 0 '
                                 'order by PIC_OFFSET').fetchall()


def close_button(program, main):
    program.click(main, at=(main.rect.width - 14, 13))


def test(args):
    # The question must show: the program's boxes are not logged away.
    with e2e.Program(args, log_message_boxes=False) as program:
        program.write_pictures(PICTURES)
        program.start()
        main = program.wait_for_main_window()
        path_box = program.control(main, id=PATH_BOX)
        program.click(path_box)
        e2e.wait_for(lambda: program.window(path_box).focused, 'the path box to take the keyboard')
        program.press('ctrl+a')
        program.type_text(program.pictures)
        program.press('Return')
        area = program.window(main).rect
        grid = e2e.Rect(area.left + 215, area.top + 190, area.right - 230, area.bottom - 140)
        e2e.wait_for(lambda: program.look().count_near(BAND_COLOURS, grid) > 4000, 'the thumbnails to be painted')
        e2e.wait_for(lambda: len(stored_thumbnails(program)) == PICTURES, 'the thumbnails to be stored')

        close_button(program, program.window(main))
        program.expect_exit(0)
        thumbnails = stored_thumbnails(program)
        used = sum(length for _, length in thumbnails)

        # Four fifths of the file freed, as deleted pictures leave it.
        thumbnail_file = os.path.join(program.data, 'MltThumbs.db')
        with open(thumbnail_file, 'ab') as blobs:
            blobs.write(bytes(5 * used - os.path.getsize(thumbnail_file)))

        program.start()
        main = program.wait_for_main_window()
        close_button(program, program.window(main))
        question = e2e.wait_for(
            lambda: next((w for w in program.windows() if w.handle != main.handle and program.find_control(w, id=YES)),
                         None),
            'the offer to reclaim the freed space')
        program.screenshot('offer', question.rect)
        program.click(program.control(question, id=YES))
        program.expect_exit(0)

        packed = stored_thumbnails(program)
        if os.path.getsize(thumbnail_file) != used:
            raise e2e.E2EFailure('the thumbnail file holds %d bytes, its thumbnails %d'
                                 % (os.path.getsize(thumbnail_file), used))
        offsets = [sum(length for _, length in packed[:index]) for index in range(len(packed))]
        if [offset for offset, _ in packed] != offsets or len(packed) != PICTURES:
            raise e2e.E2EFailure('the thumbnails are not packed at the start: %r' % packed)


if __name__ == '__main__':
    e2e.run(test)

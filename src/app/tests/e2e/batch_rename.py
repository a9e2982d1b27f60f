#!/usr/bin/env python3
"""Three pictures renamed at once as a user does it: every picture selected with Ctrl+A, 重命名(&R) in a cell's
context menu opens the batch rename (several pictures are selected), a template typed over the "#" in the
template box, and the start button. Each file on disk and its catalogue row take the numbered name, the pictures
keeping their ids. The window closes with its close button and the program ends with code 0."""

import os

import mirelto_e2e as e2e

PICTURES = 3
RENAME_ITEM = '重命名(&R)'
TEMPLATE_BOX = 1600
START_BUTTON = 1583
TEMPLATE = 'trip *_#'


def test(args):
    with e2e.Program(args) as program:
        program.write_pictures(PICTURES)
        originals = sorted(os.listdir(program.pictures))
        program.start()
        main = program.wait_for_maximised_main_window()
        cells = program.show_folder(main, program.pictures, PICTURES)

        def catalogued():
            with program.catalogue() as catalogue:
                return dict(catalogue.execute('select PIC_ID, PIC_FILENAME from PICTURE_INFO'))

        before = e2e.wait_for(lambda: (lambda rows: rows if len(rows) == PICTURES else None)(catalogued()),
                              'the catalogue to hold the pictures')

        program.choose_for_every_picture(main, cells, RENAME_ITEM)

        dialog = program.wait_for_window(class_name='#32770')
        template = program.control(dialog, id=TEMPLATE_BOX)
        program.click(template)
        e2e.wait_for(lambda: program.window(template).focused, 'the template box to take the keyboard')
        program.press('ctrl+a')
        program.type_text(TEMPLATE)
        e2e.wait_for(lambda: program.window(template).text == TEMPLATE, 'the template to be typed')
        expected = ['trip %s_%d.jpg' % (os.path.splitext(name)[0], number + 1)
                    for number, name in enumerate(originals)]
        program.screenshot('batch_rename_dialog', program.window(dialog).rect)
        program.click(program.control(dialog, id=START_BUTTON))
        program.wait_until_gone(dialog)

        e2e.wait_for(lambda: sorted(os.listdir(program.pictures)) == expected,
                     'the files to take the new names (the folder holds %s)' % os.listdir(program.pictures))
        e2e.wait_for(lambda: sorted(catalogued().values()) == expected,
                     'the catalogue to take the new names (it holds %s)' % catalogued())
        after = catalogued()
        for picture_id, name in before.items():
            wanted = expected[originals.index(name)]
            if after.get(picture_id) != wanted:
                raise e2e.E2EFailure('picture %d is %s in the catalogue, not %s' % (picture_id, after.get(picture_id),
                                                                                    wanted))
        if program.message_boxes():
            raise e2e.E2EFailure('the user was told %s' % program.message_boxes())
        program.screenshot('renamed', main.rect)

        program.click(main, at=(main.rect.width - 14, 13))
        program.expect_exit(0)


if __name__ == '__main__':
    e2e.run(test)

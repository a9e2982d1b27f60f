#!/usr/bin/env python3
"""Tags typed into the information bar as a user does it: a click on a picture's cell, a click into the bar's tag
field, the tags typed, and a click on another picture. The bar then shows the other picture, the program is
closed with its close button, and the catalogue, read after the program has ended, holds the typed tags for the
first picture and none for the second."""

import mirelto_e2e as e2e

PICTURES = 3
TAG_EDIT = 1061
TAGS = 'seabirds;harbour'


def test(args):
    with e2e.Program(args) as program:
        program.write_pictures(PICTURES)
        program.start()
        main = program.wait_for_maximised_main_window()
        program.show_folder(main, program.pictures, PICTURES)

        def cell(name):
            return program.item(main, name)

        program.click(cell('picture-1.jpg'))
        tag_edit = program.control(main, id=TAG_EDIT)
        program.click(tag_edit)
        e2e.wait_for(lambda: program.window(tag_edit).focused, 'the tag field to take the keyboard')
        program.type_text(TAGS)
        e2e.wait_for(lambda: program.window(tag_edit).text == TAGS, 'the tags to be typed')
        program.screenshot('typed_tags', main.rect)

        program.click(cell('picture-2.jpg'))
        e2e.wait_for(lambda: program.window(tag_edit).text == '', 'the bar to show the second picture')
        program.screenshot('second_picture', main.rect)

        program.click(main, at=(main.rect.width - 14, 13))
        program.expect_exit(0)

        with program.catalogue() as catalogue:
            tags = dict(catalogue.execute(
                'select PIC_FILENAME, coalesce(F_NAME, "") from PICTURE_INFO '
                'left join FOLDER_INFO on F_ID = PIC_TAG_ID'))
        wanted = {'picture-1.jpg': TAGS, 'picture-2.jpg': '', 'picture-3.jpg': ''}
        if tags != wanted:
            raise e2e.E2EFailure('the catalogue holds the tags %s, not %s' % (tags, wanted))
        if program.message_boxes():
            raise e2e.E2EFailure('the user was told %s' % program.message_boxes())


if __name__ == '__main__':
    e2e.run(test)

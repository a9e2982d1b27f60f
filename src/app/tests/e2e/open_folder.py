#!/usr/bin/env python3
"""The program over an empty data folder starts maximised; the user types a picture folder (which also holds a
named pipe) into the path box and presses Enter, the folder's thumbnails are painted, the user closes the window
with its close button; the program ends with code 0 and its catalogue holds the pictures."""

import os

import mirelto_e2e as e2e

PICTURES = 4
# The bands of the pictures the picture writer draws.
BAND_COLOURS = [(200, 40, 120), (235, 13, 31), (14, 242, 198), (49, 215, 109)]


def test(args):
    with e2e.Program(args) as program:
        program.write_pictures(PICTURES)
        # A named pipe with a picture's name, as a stalled mount would hold one: reading it must block nothing.
        os.mkfifo(os.path.join(program.pictures, 'pipe.jpg'))
        program.start()
        main = program.wait_for_main_window()
        # It starts maximised though no window manager runs to place it.
        def fills_the_screen():
            rect = program.window(main).rect
            return (rect.width, rect.height) == program.screen_size()
        e2e.wait_for(fills_the_screen, 'the main window to fill the screen')
        main = program.window(main)

        program.type_folder_path(main, program.pictures)
        program.screenshot('typed')
        program.press('Return')

        # The grid lies right of the left pane, below the history row.
        area = main.rect
        grid = e2e.Rect(area.left + 215, area.top + 190, area.right - 230, area.bottom - 140)
        e2e.wait_for(lambda: program.look().count_near(BAND_COLOURS, grid) > 4000, 'the thumbnails to be painted')
        program.screenshot('thumbnails')

        # The caption's close button, at the window's top right corner.
        program.click(main, at=(area.width - 14, 13))
        program.expect_exit(0)

        count = program.catalogue().execute('select count(*) from PICTURE_INFO').fetchone()[0]
        if count != PICTURES:
            raise e2e.E2EFailure('the catalogue holds %d pictures, not %d' % (count, PICTURES))


if __name__ == '__main__':
    e2e.run(test)

#!/usr/bin/env python3
"""The user opens a folder, double-clicks its last picture, enters the full-screen viewer with Ctrl+3 (it plays
at once, round and round from the last picture), pauses it with a key so that the slideshow bar shows, steps
forward and back with the arrow keys, starts the slideshow with the bar's play button and sees it step by itself,
ends it with a key and leaves the viewer with Escape, back in the main window."""

import mirelto_e2e as e2e

PICTURES = 3
SHOW_THUMBNAILS_BUTTON = 110
PLAY_BUTTON = 1203
# The band colour of each picture the picture writer draws, and its file name.
BAND_COLOURS = [(200, 40, 120), (235, 13, 31), (14, 242, 198)]
PICTURE_NAMES = ['picture-%d.jpg' % number for number in range(1, PICTURES + 1)]


def shown_picture(program, screen):
    """The picture whose band colour covers the screen's centre, or None (a black screen)."""
    centre = e2e.Rect(screen.width // 2 - 160, screen.height // 2 - 120, screen.width // 2 + 160,
                      screen.height // 2 + 120)
    picture = program.look()
    counts = [picture.count_near([colour], centre) for colour in BAND_COLOURS]
    best = max(range(len(counts)), key=lambda index: counts[index])
    return best if counts[best] > 2000 else None


def paused_picture(program, viewer, screen):
    """The picture the paused viewer shows, once the screen shows it too: a step the show made just before it
    paused can still be on its way to the screen."""
    def told():
        shown = program.items(viewer, selected=True)
        return shown[0].text if len(shown) == 1 else None

    name = e2e.wait_for(told, 'the paused viewer to tell its picture')
    picture = PICTURE_NAMES.index(name)
    e2e.wait_for(lambda: shown_picture(program, screen) == picture, 'the screen to show %s' % name)
    return picture


def press_in(program, viewer, key):
    """Presses the key in the viewer: the bar may have taken the keyboard as it came up."""
    program.focus(viewer)
    program.press(key)


def test(args):
    with e2e.Program(args) as program:
        program.write_pictures(PICTURES)
        program.start()
        main = program.wait_for_maximised_main_window()

        program.type_folder_path(main, program.pictures)
        program.press('Return')
        cells = e2e.wait_for(lambda: (lambda found: found if len(found) == PICTURES and all(
            not cell.rect.is_empty() for cell in found) else None)(program.items(main)), 'the grid to show the pictures')
        last = next(cell for cell in cells if cell.text == PICTURE_NAMES[-1])
        program.double_click(last)
        e2e.wait_for(lambda: program.window(program.control(main, id=SHOW_THUMBNAILS_BUTTON)).visible,
                     'the single picture to show')

        # Ctrl+3 opens the viewer on the whole screen, playing.
        program.press('ctrl+3')
        viewer = program.wait_for_window(title='mirelto')
        width, height = program.screen_size()
        if (viewer.rect.width, viewer.rect.height) != (width, height):
            raise e2e.E2EFailure('the viewer does not cover the screen: %s' % (viewer.rect,))
        screen = e2e.Rect(0, 0, width, height)
        e2e.wait_for(lambda: shown_picture(program, screen) is not None, 'the viewer to show a picture')
        program.screenshot('playing')

        # A key that is no arrow pauses: the bar comes up, on the picture it was showing.
        press_in(program, viewer, 'space')
        bar = e2e.wait_for(lambda: (lambda found: found[0] if found else None)(
            [window for window in program.windows(class_name='#32770') if window.rect.bottom > height // 2]),
            'the slideshow bar to show')
        program.screenshot('paused')
        start = paused_picture(program, viewer, screen)

        # The arrows step forward and back. Forward wraps past the last picture but back stops at the first, so
        # where the show paused decides which way goes first.
        steps = [('Right', 'Left'), ('Left', 'Right')][start == PICTURES - 1]
        press_in(program, viewer, steps[0])
        away = (start + 1) % PICTURES if steps[0] == 'Right' else start - 1
        e2e.wait_for(lambda: shown_picture(program, screen) == away, 'the picture one step away')
        program.screenshot('next')
        press_in(program, viewer, steps[1])
        e2e.wait_for(lambda: shown_picture(program, screen) == start, 'the paused picture again')

        # The bar's play button starts the slideshow: the bar hides and the pictures change by themselves.
        program.click(program.control(bar, id=PLAY_BUTTON))
        e2e.wait_for(lambda: not program.window(bar).visible, 'the bar to hide while playing')
        e2e.wait_for(lambda: shown_picture(program, screen) not in (start, None), 'the slideshow to step by itself')
        program.screenshot('slideshow')

        # Any key ends the slideshow; Escape leaves the viewer.
        press_in(program, viewer, 'a')
        e2e.wait_for(lambda: program.window(bar).visible, 'the bar to come back when the slideshow ends')
        program.press('Escape')
        program.wait_until_gone(viewer)
        program.screenshot('back')

        program.click(main, at=(main.rect.width - 14, 13))
        program.expect_exit(0)


if __name__ == '__main__':
    e2e.run(test)

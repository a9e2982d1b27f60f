#!/usr/bin/env python3
"""A folder of pictures used by hand: the user opens it, clicks a cell, adds to the selection with Shift and Ctrl,
steps with the arrow keys, double-clicks into the single picture and back, right-clicks for the context menu,
makes the cells larger with the size slider, drags the scroll bar's thumb to the end, and closes the window with
its close button; the program ends with code 0."""

import mirelto_e2e as e2e

SCROLL_BAR = 109
SIZE_SLIDER = 1220
SHOW_THUMBNAILS_BUTTON = 110
SHOW_SINGLE_PICTURE_BUTTON = 107
PICTURES = 40


def test(args):
    with e2e.Program(args) as program:
        program.write_pictures(PICTURES)
        program.start()
        main = program.wait_for_maximised_main_window()
        cells = program.show_folder(main, program.pictures, PICTURES)
        shown = [cell for cell in cells if not cell.rect.is_empty()]
        columns = sum(1 for cell in shown if cell.rect.top == shown[0].rect.top)
        names = [cell.text for cell in cells]

        def selected():
            return [cell.text for cell in program.items(main, selected=True)]

        def expect_selected(wanted, what):
            e2e.wait_for(lambda: selected() == wanted, '%s (selected: %s)' % (what, selected()))

        # A click, Shift and Ctrl.
        program.click(cells[2])
        expect_selected([names[2]], 'a click to select its cell')
        program.click(cells[5], holding=('shift',))
        expect_selected(names[2:6], 'Shift to select the cells in between')
        program.click(cells[0], holding=('ctrl',))
        expect_selected([names[0]] + names[2:6], 'Ctrl to add a cell')
        program.click(cells[3], holding=('ctrl',))
        expect_selected([names[0], names[2], names[4], names[5]], 'Ctrl to take a cell out')

        # The arrows, from the cell clicked last.
        program.press('Right')
        expect_selected([names[4]], 'Right to step to the next cell')
        program.press('Down')
        expect_selected([names[4 + columns]], 'Down to step a row down')
        program.press('Left')
        expect_selected([names[3 + columns]], 'Left to step back')

        # Into the single picture and back.
        program.double_click(cells[1])
        e2e.wait_for(lambda: program.window(program.control(main, id=SHOW_THUMBNAILS_BUTTON)).visible,
                     'the single picture to show')
        expect_selected([names[1]], 'the double-clicked picture to be the shown one')
        program.screenshot('single_picture', main.rect)
        grid_area = e2e.Rect(shown[0].rect.left, shown[0].rect.top, shown[columns - 1].rect.right,
                             shown[columns - 1].rect.bottom + 200)
        program.double_click(grid_area)
        e2e.wait_for(lambda: program.window(program.control(main, id=SHOW_SINGLE_PICTURE_BUTTON)).visible,
                     'the grid to come back')

        # The context menu of a cell.
        program.right_click(program.items(main)[6])
        menu = program.wait_for_window(class_name='#32768')
        expect_selected([names[6]], 'the right click to select its cell')
        program.screenshot('context_menu', e2e.Rect(main.rect.left, main.rect.top, menu.rect.right + 20,
                                                    menu.rect.bottom + 20))
        program.press('Escape')
        program.wait_until_gone(menu)

        # Larger cells with the size slider: the selected picture fills more of the screen.
        def picture_pixels(cell):
            return program.look().count_near([e2e.band_colour(cell.text)], cell.rect)

        before = next(cell for cell in program.items(main) if cell.selected)
        pixels_before = picture_pixels(before)
        slider = program.control(main, id=SIZE_SLIDER)
        program.drag(slider, slider, destination_at=(slider.rect.width - 2, slider.rect.height // 2))
        def grown_cell():
            return next((cell for cell in program.items(main)
                         if cell.selected and cell.rect.width > before.rect.width), None)

        e2e.wait_for(grown_cell, 'the cells to grow')

        # The larger thumbnails are read again on the loader's thread, so they reach the screen a little later; the
        # grid may lay its cells out again meanwhile, so the cell is looked up anew each time.
        def larger_picture_shown():
            cell = grown_cell()
            return cell is not None and picture_pixels(cell) > pixels_before

        e2e.wait_for(larger_picture_shown,
                     'the larger cell to show more than the %d pixels of its picture before' % pixels_before)
        program.screenshot('larger_cells', main.rect)

        # The scroll bar's thumb, at the top once Home has gone to the first cell, dragged to the end shows the
        # last cell.
        program.press('Home')
        expect_selected([names[0]], 'Home to go to the first cell')
        bar = e2e.wait_for(lambda: (lambda found: found if found.visible else None)(
            program.control(main, id=SCROLL_BAR)), 'the scroll bar to show')
        e2e.wait_for(lambda: not program.items(main)[0].rect.is_empty(), 'the first cell to show')
        program.drag(bar, bar, source_at=(bar.rect.width // 2, bar.rect.width + 6),
                     destination_at=(bar.rect.width // 2, bar.rect.height - 2))
        e2e.wait_for(lambda: not program.items(main)[-1].rect.is_empty(), 'the last cell to show')
        e2e.wait_for(lambda: program.items(main)[0].rect.is_empty(), 'the first cell to scroll away')
        program.screenshot('scrolled_to_the_end', main.rect)

        # The caption's close button, at the window's top right corner.
        program.click(main, at=(main.rect.width - 14, 13))
        program.expect_exit(0)


if __name__ == '__main__':
    e2e.run(test)

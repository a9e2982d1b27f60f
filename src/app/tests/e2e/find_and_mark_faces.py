#!/usr/bin/env python3
"""Faces found, named and marked from the main window. The user shows a folder of portraits, chooses the face
menu's folder search and takes the shown folder in the folder choice: the progress window shows while the search
runs and goes at its end, and every portrait is searched, the astronaut's face stored. In the single-picture view
the pointer on the face's name strip opens the name box, where the user types a name; moving off the strip gives
the face to that person. In a folder never searched the user draws a rectangle around the officer's face: the
catalogue stores it once, with its crop and record, and the picture shows its red box at once."""

import os
import shutil

import mirelto_e2e as e2e

FACES_MENU = '人脸识别(&R)'
FIND_FACES_ITEM = '1.查找人脸(&F)'
FOLDER_TREE = 1400
OK_BUTTON = 1
STOP_SEARCH_BUTTON = 1382
NAME_BOX_EDIT = 1120
# The red of the face boxes.
FACE_BOX_RED = (255, 0, 0)
# The name strip under each face box, in window pixels.
NAME_STRIP_HEIGHT = 16
PHOTOGRAPHS = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'faces', 'tests', 'data')
# The photographs' sizes and the face the test knows on the officer, in their pixels.
ASTRONAUT_SIZE = 208
OFFICER_SIZE = 160
OFFICER_FACE = e2e.Rect(30, 40, 130, 140)
# Enough portraits for the search to last while the test looks at its progress.
COPIES = 20


def copy_photograph(name, folder, copy_name):
    shutil.copyfile(os.path.join(PHOTOGRAPHS, name), os.path.join(folder, copy_name))


def dialog_with(program, control_id, main):
    return e2e.wait_for(lambda: next((window for window in program.windows() if window.handle != main.handle
                                      and window.exposed and program.find_control(window, id=control_id)), None),
                        'a window with control %d' % control_id)


def on_screen(picture, size, x, y):
    """The screen point that shows the pixel of a picture drawn in the rectangle."""
    return (picture.left + x * picture.width // size, picture.top + y * picture.height // size)


def test(args):
    with e2e.Program(args) as program:
        portraits = os.path.join(os.path.dirname(program.pictures), 'portraits')
        unsearched = os.path.join(os.path.dirname(program.pictures), 'unsearched')
        os.mkdir(portraits)
        os.mkdir(unsearched)
        portrait_names = sorted(['astronaut-%02d.png' % n for n in range(1, COPIES + 1)]
                                + ['officer-%02d.png' % n for n in range(1, COPIES + 1)])
        for name in portrait_names:
            copy_photograph(name.split('-')[0] + '.png', portraits, name)
        copy_photograph('officer.png', unsearched, 'officer.png')

        def rows(query, *parameters):
            with program.catalogue() as catalogue:
                return catalogue.execute(query, parameters).fetchall()

        def picture_id(folder, name):
            return rows('select p.PIC_ID from PICTURE_INFO p join FOLDER_INFO f on f.F_ID = p.PIC_DIR_ID '
                        'where p.PIC_FILENAME = ? and rtrim(f.F_NAME, \'/\') = ?', name, folder)[0][0]

        def faces_of(picture):
            """The picture's stored faces: (face id, its place in the picture's pixels, whether it has its crop
            and its record)."""
            return [(face, e2e.Rect(x1, y1, x2, y2), crop > 0 and record > 0) for face, x1, y1, x2, y2, crop, record
                    in rows('select ID, PIC_PER_POSX1, PIC_PER_POSY1, PIC_PER_POSX2, PIC_PER_POSY2, '
                            'PIC_FACE_LENGTH, PIC_CHARA_LENGTH from PIC_PER_RELATION where PIC_ID = ?', picture)]

        program.start()
        main = program.wait_for_maximised_main_window()
        program.show_folder(main, portraits, len(portrait_names))
        e2e.wait_for(lambda: program.catalogued_names(portraits) == portrait_names, 'the portraits to be catalogued')

        # The face menu's folder search, over the folder the choice starts on: the one shown.
        program.choose_from_menu_bar(main, FACES_MENU, FIND_FACES_ITEM)
        chooser = dialog_with(program, FOLDER_TREE, main)
        tree = program.control(chooser, id=FOLDER_TREE)
        e2e.wait_for(lambda: [item.text for item in program.items(tree, selected=True)] == ['portraits'],
                     'the choice to start on the shown folder')
        ok = program.control(chooser, id=OK_BUTTON)
        e2e.wait_for(lambda: program.window(ok).enabled, 'the choice to know the folder is one')
        program.click(ok)
        program.wait_until_gone(chooser)

        progress = dialog_with(program, STOP_SEARCH_BUTTON, main)
        program.screenshot('searching', progress.rect)
        program.wait_until_gone(progress, seconds=120)
        searched = sorted(name for name, in rows(
            'select p.PIC_FILENAME from PICTURE_INFO p join FOLDER_INFO f on f.F_ID = p.PIC_DIR_ID '
            'where p.PIC_SEAR_FAC = 1 and rtrim(f.F_NAME, \'/\') = ?', portraits))
        if searched != portrait_names:
            raise e2e.E2EFailure('the search ended having searched only %s' % searched)
        astronaut = picture_id(portraits, portrait_names[0])
        found = faces_of(astronaut)
        if len(found) != 1 or not found[0][2]:
            raise e2e.E2EFailure('the search stored %s for the astronaut, not one face with its crop and record'
                                 % found)
        face, place, _ = found[0]

        # The astronaut in the single-picture view, its face boxed; the name box opens on the face's name strip.
        program.double_click(program.item(main, portrait_names[0]))

        def drawn(name):
            """Where the single-picture view draws the picture, once it does and the place holds between two
            looks (the view may lay itself out again as it opens). Until the view shows, the place is the grid's
            cell."""
            e2e.wait_for(lambda: program.window(program.control(main, id=e2e.SHOW_THUMBNAILS_BUTTON)).visible,
                         'the single-picture view to open')

            def placed():
                rect = program.item(main, name).rect
                return rect if not rect.is_empty() and rect == program.item(main, name).rect else None

            return e2e.wait_for(placed, 'the single-picture view to show %s' % name)

        shown = drawn(portrait_names[0])
        box = e2e.Rect(*on_screen(shown, ASTRONAUT_SIZE, place.left, place.top),
                       *on_screen(shown, ASTRONAUT_SIZE, place.right, place.bottom))
        e2e.wait_for(lambda: program.look().count_near([FACE_BOX_RED], box, tolerance=16) > box.width,
                     'the found face to show its red box')
        program.screenshot('found', main.rect)
        program.hover((box.center[0], box.bottom + NAME_STRIP_HEIGHT // 2))
        name_box = e2e.wait_for(lambda: (lambda edit: edit if edit and edit.visible and edit.focused else None)(
            program.find_control(main, id=NAME_BOX_EDIT)), 'the name box to open with the keyboard')
        program.type_text('Ann')
        e2e.wait_for(lambda: program.window(name_box).text == 'Ann', 'the name to be typed')
        program.screenshot('naming', main.rect)
        program.hover(box.center)
        e2e.wait_for(lambda: not program.window(name_box).visible, 'the name box to close')

        def person_of(face_id):
            return rows('select f.F_NAME from PIC_PER_RELATION r join FOLDER_INFO f on f.F_ID = r.PER_ID '
                        'and f.F_KIND = 3 where r.ID = ?', face_id)

        e2e.wait_for(lambda: person_of(face) == [('Ann',)],
                     'the face to be Ann\'s (its person: %s)' % person_of(face))
        program.screenshot('named', main.rect)

        # A face drawn by hand on a picture the search never saw.
        program.click(program.control(main, id=e2e.SHOW_THUMBNAILS_BUTTON))
        cell = program.show_folder(main, unsearched, 1)[0]
        program.double_click(cell)
        shown = drawn('officer.png')
        officer = picture_id(unsearched, 'officer.png')
        mark = e2e.Rect(*on_screen(shown, OFFICER_SIZE, OFFICER_FACE.left, OFFICER_FACE.top),
                        *on_screen(shown, OFFICER_SIZE, OFFICER_FACE.right, OFFICER_FACE.bottom))
        if program.look().count_near([FACE_BOX_RED], mark, tolerance=16):
            raise e2e.E2EFailure('the officer shows a red box before any was drawn')
        program.drag((mark.left, mark.top), (mark.right, mark.bottom))
        stored = e2e.wait_for(lambda: faces_of(officer), 'the drawn face to be stored')
        # A window pixel stands for more than one of the picture's at most by the view's scale.
        slack = OFFICER_SIZE // shown.width + 2
        if len(stored) != 1 or not stored[0][2] or any(
                abs(got - wanted) > slack for got, wanted in zip(
                    (stored[0][1].left, stored[0][1].top, stored[0][1].right, stored[0][1].bottom),
                    (OFFICER_FACE.left, OFFICER_FACE.top, OFFICER_FACE.right, OFFICER_FACE.bottom))):
            raise e2e.E2EFailure('the catalogue stored %s for the drawn face %s' % (stored, OFFICER_FACE))
        e2e.wait_for(lambda: program.look().count_near([FACE_BOX_RED], mark, tolerance=16) > mark.width,
                     'the drawn face to show its red box')
        program.screenshot('marked', main.rect)

        program.click(main, at=(main.rect.width - 14, 13))  # the caption's close button
        program.expect_exit(0)
        if len(faces_of(officer)) != 1:
            raise e2e.E2EFailure('the drawn face was not stored once: %s' % faces_of(officer))
        if program.message_boxes():
            raise e2e.E2EFailure('the program said %s' % program.message_boxes())


if __name__ == '__main__':
    e2e.run(test)

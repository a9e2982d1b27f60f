#!/usr/bin/env python3
"""Faces named by hand in the face naming view, over a catalogue whose faces were stored from the face tests'
photographs before the program started. The user opens the view from the menu bar, selects two faces with Ctrl,
types a name into the name entry and confirms it with Return: the person shows in the person list, and the two
faces dragged onto it take its name. Then the person's faces move to another name (the views rename a person
so), and a face named by its own name box joins that person by a drag (the views merge persons so). The
catalogue holds each step; the view closes with its end button and the program with its close button."""

import os
import subprocess

import mirelto_e2e as e2e

NAME_FACES_MENU = '人脸识别(&R)'
NAME_FACES_ITEM = '2.命名人脸(&N)...'
VIEW = 12345
NAME_ENTRY = 1120
END_NAMING = 1171
NAME_LIST = 0xFFFF
FACES = 4


def store_faces(program):
    """The faces the helper beside the program stored, as {face id: picture file}."""
    helper = os.path.join(os.path.dirname(program.args.program), 'mirelto_test_faces')
    stored = subprocess.run([helper, program.data, program.pictures], check=True, capture_output=True, text=True,
                            timeout=e2e.TOOL_TIMEOUT_SECONDS)
    return {int(face): picture for face, picture in (line.split(' ', 1) for line in stored.stdout.splitlines())}


def test(args):
    with e2e.Program(args) as program:
        faces = store_faces(program)
        if len(faces) != FACES:
            raise e2e.E2EFailure('the helper stored %d faces, not %d' % (len(faces), FACES))
        first, second, third, fourth = sorted(faces)
        program.start()
        main = program.wait_for_maximised_main_window()

        def names():
            """Each face's person in the catalogue, None for none."""
            with program.catalogue() as catalogue:
                return dict(catalogue.execute(
                    'select r.ID, f.F_NAME from PIC_PER_RELATION r '
                    'left join FOLDER_INFO f on f.F_ID = r.PER_ID and f.F_KIND = 3'))

        def expect_names(wanted, what):
            e2e.wait_for(lambda: names() == wanted, '%s (the catalogue names %s)' % (what, names()))

        expect_names({face: None for face in faces}, 'the stored faces to be unnamed')

        program.choose_from_menu_bar(main, NAME_FACES_MENU, NAME_FACES_ITEM)
        dialog = e2e.wait_for(lambda: next((window for window in program.windows() if window.exposed
                                            and program.find_control(window, id=VIEW)), None),
                              'the face naming view to open')
        view = program.control(dialog, id=VIEW)
        name_list = program.control(dialog, id=NAME_LIST)

        def face(face_id):
            return program.item(view, '#%d' % face_id)

        def shown_names(selected=False):
            return [item.text for item in program.items(view, selected)]

        def person(name):
            return e2e.wait_for(lambda: next((item for item in program.items(name_list) if item.text == name), None),
                                'the person list to show %s (it shows %s)'
                                % (name, [item.text for item in program.items(name_list)]))

        e2e.wait_for(lambda: len(program.items(view)) == FACES and not any(
            item.rect.is_empty() for item in program.items(view)), 'the view to show the faces')
        program.screenshot('opened', dialog.rect)

        def add_person(name):
            """Types the name into the name entry and confirms it with Return."""
            entry = program.control(dialog, id=NAME_ENTRY)
            program.click(entry)
            e2e.wait_for(lambda: program.window(entry).focused, 'the name entry to take the keyboard')
            program.type_text(name)
            program.press('Return')
            return person(name)

        # Two faces selected with Ctrl, a new name confirmed, the selection dragged onto it.
        program.click(face(first), holding=('ctrl',))
        program.click(face(second), holding=('ctrl',))
        e2e.wait_for(lambda: shown_names(selected=True) == ['#%d' % first, '#%d' % second],
                     'Ctrl to select two faces (selected: %s)' % shown_names(selected=True))
        alice = add_person('Alice')
        program.screenshot('person_added', dialog.rect)
        program.drag(face(first), alice)
        expect_names({first: 'Alice', second: 'Alice', third: None, fourth: None}, 'the two faces to be Alice')
        e2e.wait_for(lambda: sorted(shown_names()) == ['#%d' % third, '#%d' % fourth, 'Alice', 'Alice'],
                     'the view to show their name (it shows %s)' % shown_names())
        program.screenshot('two_named', dialog.rect)

        # Alice's faces moved to another name: the person renamed as the views allow.
        carol = add_person('Carol')
        e2e.wait_for(lambda: shown_names(selected=True) == ['Alice', 'Alice'], 'Alice\'s faces to stay selected')
        program.drag(program.item(view, 'Alice'), carol)
        expect_names({first: 'Carol', second: 'Carol', third: None, fourth: None}, 'Alice\'s faces to be Carol\'s')

        # A face named in its own name box, then merged into Carol by a drag onto her name.
        program.click(face(third))
        edit = e2e.wait_for(lambda: (lambda found: found if found and found.visible and found.focused else None)(
            program.find_control(view, id=1)), 'the name box of the face to take the keyboard')
        program.type_text('Dave')
        e2e.wait_for(lambda: program.window(edit).text == 'Dave', 'the name to be typed')
        program.press('Return')
        expect_names({first: 'Carol', second: 'Carol', third: 'Dave', fourth: None}, 'the third face to be Dave')
        person('Dave')
        program.screenshot('dave_named', dialog.rect)
        # The face was just clicked at its centre: a press there again this soon would be a double click, which
        # marks a face for deletion. The drag takes it by another point.
        dave = program.item(view, 'Dave')
        program.drag(dave, person('Carol'), source_at=(dave.rect.width // 4, dave.rect.height // 2))
        expect_names({first: 'Carol', second: 'Carol', third: 'Carol', fourth: None}, 'Dave to be merged into Carol')
        program.screenshot('merged', dialog.rect)

        program.click(program.control(dialog, id=END_NAMING))
        program.wait_until_gone(dialog)
        program.click(main, at=(main.rect.width - 14, 13))
        program.expect_exit(0)
        expect_names({first: 'Carol', second: 'Carol', third: 'Carol', fourth: None}, 'the names to be kept')


if __name__ == '__main__':
    e2e.run(test)

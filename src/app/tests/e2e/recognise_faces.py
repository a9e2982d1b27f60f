#!/usr/bin/env python3
"""Faces recognised by the service double, the whole way round. Signed in, the user searches two copies of one
portrait for faces from their context menu: each picture, never uploaded, is given a web id, and both faces'
feature records reach the service. The user names one face in the face naming dialog; the service learns the name
and recognises the other face as the same person, which the catalogue then names too, and the recognition popup
counts it. Its button opens the naming dialog to confirm the page, and the confirmation reaches the service."""

import os
import shutil

import mirelto_e2e as e2e

FACES_MENU = '人脸识别(&R)'
FIND_FACES_ITEM = '查找人脸(&F)'
NAME_FACES_ITEM = '2.命名人脸(&N)...'
FACE_VIEW = 12345
FACE_NAME_BOX = 1
END_NAMING = 1171
CONFIRM_PAGE = 1078
RECOGNITION_OPEN_BUTTON = 1309
PHOTOGRAPH = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'faces', 'tests', 'data',
                          'astronaut.png')
PORTRAITS = ['astronaut-1.png', 'astronaut-2.png']

USER = 'ann'
PASSWORD = 'Kestrel-4711'
PERSON = 'Ann'
# The service recognises on its own time: it looks again at most ten seconds after its last look.
RECOGNITION_SECONDS = 60


def window_holding(program, control_id, main, seconds=e2e.DEFAULT_WAIT_SECONDS):
    """The shown top-level window other than the main window that holds the control."""
    return e2e.wait_for(lambda: next((window for window in program.windows() if window.handle != main.handle
                                      and window.exposed and program.find_control(window, id=control_id)), None),
                        'a window with control %d' % control_id, seconds)


def test(args):
    with e2e.ServiceDouble(args.service_double) as service, \
            e2e.Program(args, service=service, secret_store=True) as program:
        service.service('add_account', name=USER, password=PASSWORD)
        portraits = os.path.join(os.path.dirname(program.pictures), 'portraits')
        os.mkdir(portraits)
        for name in PORTRAITS:
            shutil.copyfile(PHOTOGRAPH, os.path.join(portraits, name))

        def rows(query, *parameters):
            with program.catalogue() as catalogue:
                return catalogue.execute(query, parameters).fetchall()

        def faces():
            """Each stored face: (face id, picture file, its picture's web id, vector id, person, action, status)."""
            return rows('select r.ID, p.PIC_FILENAME, w.PIC_GID, t.V_ID, f.F_NAME, t.V_ACT, t.V_STATUS '
                        'from PIC_PER_RELATION r join PICTURE_INFO p on p.PIC_ID = r.PIC_ID '
                        'join WEB_PICTURE_INFO w on w.PIC_ID = r.PIC_ID join TRAIN_INFO t on t.ID = r.ID '
                        'left join FOLDER_INFO f on f.F_ID = r.PER_ID and f.F_KIND = 3 order by p.PIC_FILENAME')

        def vectors():
            return service.service('state', what='vectors')

        def persons():
            return {person: name for person, (owner, name) in service.service('state', what='person_names').items()}

        program.start()
        main = program.wait_for_maximised_main_window()
        program.sign_in(main, USER, PASSWORD)
        cells = program.show_folder(main, portraits, len(PORTRAITS))

        # The face search of both pictures, while signed in.
        program.choose_for_every_picture(main, cells, FIND_FACES_ITEM)

        # Both faces go up, each with its picture's new web id, and come back with a vector id.
        def uploaded():
            found = faces()
            return found if len(found) == 2 and all(vector != 'NULL' for _, _, _, vector, _, _, _ in found) else None

        found = e2e.wait_for(uploaded, 'the faces to be found and have their vectors on the service', 60)
        web_ids = [web_id for _, _, web_id, _, _, _, _ in found]
        if len(set(web_ids)) != 2 or min(web_ids) <= 0:
            raise e2e.E2EFailure('the pictures were given the web ids %s' % web_ids)
        (named_face, _, _, named_vector, _, _, _), (other_face, _, _, other_vector, _, _, _) = found
        on_service = vectors()
        if sorted((vector['gid'], vector['owner']) for vector in on_service.values()) != sorted(
                (web_id, USER) for web_id in web_ids):
            raise e2e.E2EFailure('the service holds the vectors %s' % on_service)

        # One face named in the naming dialog: its name box takes the name.
        program.choose_from_menu_bar(main, FACES_MENU, NAME_FACES_ITEM)
        dialog = window_holding(program, FACE_VIEW, main)
        view = program.control(dialog, id=FACE_VIEW)
        e2e.wait_for(lambda: sorted(item.text for item in program.items(view)) == sorted(
            '#%d' % face for face in (named_face, other_face)), 'the naming dialog to show the two faces')
        program.click(program.item(view, '#%d' % named_face))
        edit = e2e.wait_for(lambda: (lambda found: found if found and found.visible and found.focused else None)(
            program.find_control(view, id=FACE_NAME_BOX)), 'the name box of the face to take the keyboard')
        program.type_text(PERSON)
        e2e.wait_for(lambda: program.window(edit).text == PERSON, 'the name to be typed')
        program.press('Return')
        e2e.wait_for(lambda: program.find_item(view, PERSON), 'the face to show its name')
        program.screenshot('named', dialog.rect)
        program.click(program.control(dialog, id=END_NAMING))
        program.wait_until_gone(dialog)

        # The service learns the name, recognises the other face, and the catalogue names it after the service.
        def trained():
            ids = [person for person, name in persons().items() if name == PERSON]
            return ids[0] if ids and vectors()[named_vector]['person'] == ids[0] else None

        person = e2e.wait_for(trained, 'the service to learn the name')
        popup = window_holding(program, RECOGNITION_OPEN_BUTTON, main, RECOGNITION_SECONDS)
        program.screenshot('recognised', popup.rect)
        if vectors()[other_vector]['person'] != person:
            raise e2e.E2EFailure('the popup showed before the service recognised the other face')
        recognised = [(face, name, status) for face, _, _, _, name, _, status in faces()]
        if recognised != [(named_face, PERSON, 1), (other_face, PERSON, 5)]:
            raise e2e.E2EFailure('the catalogue holds %s after the recognition' % recognised)

        # The popup's button opens the dialog on the recognised face; its page confirmed, the dialog closes.
        program.click(program.control(popup, id=RECOGNITION_OPEN_BUTTON))
        dialog = window_holding(program, CONFIRM_PAGE, main)
        view = program.control(dialog, id=FACE_VIEW)
        e2e.wait_for(lambda: [item.text for item in program.items(view)] == [PERSON],
                     'the dialog to show the recognised face')
        program.screenshot('confirming', dialog.rect)
        program.click(program.control(dialog, id=CONFIRM_PAGE))
        program.wait_until_gone(dialog)

        e2e.wait_for(lambda: vectors()[other_vector]['confirmed'] is True, 'the confirmation to reach the service')
        e2e.wait_for(lambda: [(face, name, action, status) for face, _, _, _, name, action, status in faces()]
                     == [(named_face, PERSON, 0, 1), (other_face, PERSON, 0, 3)],
                     'the catalogue to record the confirmation')
        if vectors()[other_vector]['person'] != person:
            raise e2e.E2EFailure('the service no longer names the confirmed face')

        program.click(main, at=(main.rect.width - 14, 13))  # the caption's close button
        program.expect_exit(0)
        if program.message_boxes():
            raise e2e.E2EFailure('the program said %s' % program.message_boxes())


if __name__ == '__main__':
    e2e.run(test, '--service-double')

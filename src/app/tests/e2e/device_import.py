#!/usr/bin/env python3
"""The user imports the pictures of a camera, a folder standing in for its mounted card: the file menu's device
import opens the dialog with the documents' picture folder as the target; the source button's menu offers the
folder choice, where the user types the card's folder; OK copies every picture below it into the target behind
the progress popup. A picture the target holds already is passed over, a different one of a taken name arrives
renamed, a hidden file stays behind, the card keeps every file, and the copies are catalogued in the target."""

import hashlib
import os
import shutil

import mirelto_e2e as e2e

SOURCE_EDIT = 1131
SOURCE_BUTTON = 1059
TARGET_EDIT = 1215
FOLDER_PATH_EDIT = 1402
OK_BUTTON = 1


def digest(path):
    with open(path, 'rb') as file:
        return hashlib.sha256(file.read()).hexdigest()


def files_below(folder):
    """Every file below the folder, by its path relative to the folder, with its digest."""
    return {os.path.relpath(os.path.join(root, name), folder): digest(os.path.join(root, name))
            for root, _, names in os.walk(folder) for name in names}


def dialog_with(program, control_id, main):
    return e2e.wait_for(lambda: next((window for window in program.windows() if window.handle != main.handle
                                      and program.find_control(window, id=control_id)), None),
                        'a dialog with control %d' % control_id)


def test(args):
    with e2e.Program(args) as program:
        camera = os.path.join(os.path.dirname(program.pictures), 'camera')
        first_folder = os.path.join(camera, 'DCIM', '100CAMERA')
        second_folder = os.path.join(camera, 'DCIM', '101CAMERA')
        os.makedirs(first_folder)
        os.makedirs(second_folder)
        program.write_pictures(3, first_folder)
        # The second folder's picture-1.jpg is another picture than the first folder's.
        shutil.copyfile(os.path.join(first_folder, 'picture-2.jpg'), os.path.join(second_folder, 'picture-1.jpg'))
        shutil.copyfile(os.path.join(first_folder, 'picture-2.jpg'), os.path.join(first_folder, '.hidden.jpg'))
        assert digest(os.path.join(first_folder, 'picture-1.jpg')) != digest(os.path.join(second_folder,
                                                                                         'picture-1.jpg'))
        card_before = files_below(camera)

        # The documents folder is the home folder here; its picture folder is the default target, and it holds
        # picture-3 from an earlier import already.
        target = os.path.join(program.home, '我的Mirelto图片')
        os.mkdir(target)
        shutil.copyfile(os.path.join(first_folder, 'picture-3.jpg'), os.path.join(target, 'picture-3.jpg'))

        program.start()
        main = program.wait_for_maximised_main_window()
        program.choose_from_menu_bar(main, '文件(&F)', '移动设备导入(&I)...')
        dialog = dialog_with(program, SOURCE_EDIT, main)
        assert program.control(dialog, id=TARGET_EDIT).text == target, program.control(dialog, id=TARGET_EDIT).text
        assert program.control(dialog, id=SOURCE_EDIT).text == ''

        program.click(program.control(dialog, id=SOURCE_BUTTON))
        source_menu = program.wait_for_window(class_name='#32768')
        program.click(program.item(source_menu, '文件夹...'))
        chooser = dialog_with(program, FOLDER_PATH_EDIT, main)
        program.click(program.control(chooser, id=FOLDER_PATH_EDIT))
        program.press('ctrl+a')
        program.type_text(camera)
        program.click(program.control(chooser, id=OK_BUTTON))
        program.wait_until_gone(chooser)
        e2e.wait_for(lambda: program.control(dialog, id=SOURCE_EDIT).text == camera, 'the card to be the source')
        program.screenshot('dialog', program.window(dialog).rect)

        program.click(program.control(dialog, id=OK_BUTTON))
        program.wait_until_gone(dialog)
        e2e.wait_for(lambda: [window.handle for window in program.windows()] == [main.handle], 'the import to end')

        imported = files_below(target)
        assert sorted(imported) == ['picture-1 (2).jpg', 'picture-1.jpg', 'picture-2.jpg', 'picture-3.jpg'], imported
        sources = {name: card_before[os.path.relpath(os.path.join(folder, file), camera)]
                   for name, folder, file in [('picture-1.jpg', first_folder, 'picture-1.jpg'),
                                              ('picture-1 (2).jpg', second_folder, 'picture-1.jpg'),
                                              ('picture-2.jpg', first_folder, 'picture-2.jpg'),
                                              ('picture-3.jpg', first_folder, 'picture-3.jpg')]}
        assert imported == sources, 'each copy holds its picture'
        assert files_below(camera) == card_before, 'the card keeps every file as it was'
        e2e.wait_for(lambda: program.catalogued_names(target) == sorted(imported),
                     'the imported pictures to be catalogued in the target')
        assert program.message_boxes() == [], program.message_boxes()

        program.click(main, at=(main.rect.width - 14, 13))  # the caption's close button
        program.expect_exit(0)


if __name__ == '__main__':
    e2e.run(test)

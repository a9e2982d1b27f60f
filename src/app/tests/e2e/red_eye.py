#!/usr/bin/env python3
"""The user takes a portrait whose pupils shine red into the editor, opens the red-eye tool and draws a rectangle
round each eye with the mouse: each pupil loses its red when the mouse is let go. Applied and saved, the file's
pupils are dark, and no pixel outside the two rectangles changed: the red lips below them stay red."""

import math
import os
import shutil
import subprocess

import mirelto_e2e as e2e

RED_EYE_TOOL = 1036
APPLY = 1058
UNDO = 1052
SAVE = 1365
SKIN = (232, 188, 158)
GROUND = (120, 140, 170)
# As the picture writer draws the face: 640 x 480, the pupils' centres, their radius, the lips' centre.
SIZE = (640, 480)
PUPILS = ((255, 215), (385, 215))
PUPIL_RADIUS = 14
LIPS = (320, 350)
# Half the size of the rectangle drawn round an eye.
REACH = (32, 26)


def is_red(colour):
    red, green, blue = colour
    return red > 2 * max(green, blue)


def pixel(program, path, x, y):
    output = subprocess.run([program.args.picture_writer, '--pixel', path, str(x), str(y)], check=True,
                            capture_output=True, text=True, timeout=e2e.TOOL_TIMEOUT_SECONDS).stdout.split()
    return tuple(int(value) for value in output[2:])


def changed_box(program, before, after):
    """The box round the pixels that differ at all, and their number."""
    output = subprocess.run([program.args.picture_writer, '--changed', before, after, '0'], check=True,
                            capture_output=True, text=True, timeout=e2e.TOOL_TIMEOUT_SECONDS).stdout.split()
    left, top, right, bottom, count = (int(value) for value in output)
    return e2e.Rect(left, top, right, bottom), count


def shown_face(program, view):
    """The picture's rectangle on the screen: the box round its ground, which fills its four corners."""
    screen = program.look()
    ground = [(x, y) for y in range(view.top, view.bottom, 4) for x in range(view.left, view.right, 4)
              if screen.pixel(x, y) == GROUND]
    if not ground:
        return None
    left, top = min(x for x, _ in ground), min(y for _, y in ground)
    while screen.pixel(left - 1, top) == GROUND:
        left -= 1
    while screen.pixel(left, top - 1) == GROUND:
        top -= 1
    return e2e.Rect(left, top, left + SIZE[0], top + SIZE[1])


def test(args):
    with e2e.Program(args, log_message_boxes=False) as program:
        face = os.path.join(program.pictures, 'portrait.png')
        subprocess.run([args.picture_writer, '--red-eyes', face], check=True, timeout=e2e.TOOL_TIMEOUT_SECONDS)
        original = os.path.join(os.path.dirname(program.pictures), 'portrait-original.png')
        shutil.copyfile(face, original)
        main = program.edit_first_picture([SKIN], RED_EYE_TOOL)
        program.click(program.control(main, id=RED_EYE_TOOL))
        area = main.rect
        view = e2e.Rect(area.left + 215, area.top + 150, area.right - 20, area.bottom - 160)
        picture = e2e.wait_for(lambda: shown_face(program, view), 'the portrait in the editor')
        screen = program.look()
        if screen.pixel(picture.right - 1, picture.bottom - 1) != GROUND or not is_red(
                screen.pixel(picture.left + PUPILS[0][0], picture.top + PUPILS[0][1])):
            raise e2e.E2EFailure('the portrait is not shown at its own size at %s' % (picture,))
        program.screenshot('tool')

        # Round the left eye from its upper left corner, round the right one from its lower left: each pupil
        # loses its red as the mouse is let go.
        for (x, y), (dx, dy) in zip(PUPILS, ((-1, -1), (-1, 1))):
            centre = (picture.left + x, picture.top + y)
            program.drag((centre[0] + dx * REACH[0], centre[1] + dy * REACH[1]),
                         (centre[0] - dx * REACH[0], centre[1] - dy * REACH[1]))
            e2e.wait_for(lambda: not is_red(program.look().pixel(*centre)), 'the pupil at %d, %d to lose its red' % (x, y))
            program.screenshot('eye_%d' % x, view)
        if not is_red(program.look().pixel(picture.left + LIPS[0], picture.top + LIPS[1])):
            raise e2e.E2EFailure('the lips outside the rectangles lost their red')

        program.click(program.control(main, id=APPLY))
        e2e.wait_for(lambda: program.window(program.control(main, id=UNDO)).enabled, 'undo to be offered')
        before = os.path.getmtime(face)
        program.click(program.control(main, id=SAVE))
        e2e.wait_for(lambda: os.path.getmtime(face) != before, 'the picture to be saved')

        for x, y in PUPILS:
            if is_red(pixel(program, face, x, y)):
                raise e2e.E2EFailure('the saved pupil at %d, %d is still red' % (x, y))
        # Only the pupils changed: inside the two rectangles, and no more than their discs.
        box, count = changed_box(program, original, face)
        drawn = e2e.Rect(PUPILS[0][0] - REACH[0], PUPILS[0][1] - REACH[1], PUPILS[1][0] + REACH[0] + 1,
                         PUPILS[1][1] + REACH[1] + 1)
        if not (drawn.left <= box.left and drawn.top <= box.top and box.right <= drawn.right
                and box.bottom <= drawn.bottom):
            raise e2e.E2EFailure('pixels outside the rectangles changed: %s' % (box,))
        discs = 2 * math.pi * PUPIL_RADIUS * PUPIL_RADIUS
        if not discs * 0.8 <= count <= discs * 1.2:
            raise e2e.E2EFailure('%d pixels changed, not the pupils\' %d' % (count, round(discs)))
        if not is_red(pixel(program, face, *LIPS)):
            raise e2e.E2EFailure('the saved lips lost their red')

        program.click(main, at=(area.width - 14, 13))
        program.expect_exit(0)


if __name__ == '__main__':
    e2e.run(test)

"""The end-to-end driver: starts the built program in the X server the test runs in, asks the program about its
windows through its test-control socket, and acts on them with real X input, as a person at the screen would.

A test is a script that hands a function to run(); see README.md beside this file.
"""

import argparse
import ast
import json
import os
import re
import shutil
import socket
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time
import traceback
import zlib
from dataclasses import dataclass

# How long a wait lasts unless the test says otherwise, and how often it looks. A wait ends as soon as what it
# waits for happens, so the limits are generous: CI may run the tests on two slow cores under load, where the
# program's start alone can take half a minute.
DEFAULT_WAIT_SECONDS = 60
POLL_SECONDS = 0.05
# A query is answered as soon as the program's user-interface thread is back in its loop; one that takes longer
# than this is stuck.
QUERY_TIMEOUT_SECONDS = 30
TOOL_TIMEOUT_SECONDS = 60
# The main window's path box above the grid.
PATH_BOX = 729
# The left panel's login form, and the outlook bar that takes its place once signed in.
USER_NAME_EDIT = 1107
PASSWORD_EDIT = 1108
SIGN_IN_BUTTON = 1109
OUTLOOK_BAR = 1106


class E2EFailure(AssertionError):
    """What a failed end-to-end check raises: the message says what did not happen."""


@dataclass(frozen=True)
class Rect:
    """A rectangle on the screen; right and bottom lie just outside it."""
    left: int
    top: int
    right: int
    bottom: int

    @property
    def width(self):
        return self.right - self.left

    @property
    def height(self):
        return self.bottom - self.top

    @property
    def center(self):
        return (self.left + self.right) // 2, (self.top + self.bottom) // 2

    def is_empty(self):
        return self.width <= 0 or self.height <= 0

    def contains(self, x, y):
        return self.left <= x < self.right and self.top <= y < self.bottom


@dataclass(frozen=True)
class Window:
    """A window as the program described it when asked: a top-level window or a control."""
    handle: int
    class_name: str
    id: int
    text: str
    rect: Rect
    visible: bool
    exposed: bool  # shown on the screen and painted there
    enabled: bool
    focused: bool
    active: bool
    native: int  # the X window that shows it (its top-level window's, for a control)
    checked: int = None  # buttons only: 0, 1 or 2
    dropped: bool = None  # combo boxes only: whether the list is open

    @staticmethod
    def from_reply(description):
        return Window(description['handle'], description['class'], description['id'], description['text'],
                      Rect(*description['rect']), description['visible'], description['exposed'],
                      description['enabled'],
                      description['focused'], description['active'], description['native'],
                      description.get('checked'), description.get('dropped'))


@dataclass(frozen=True)
class Item:
    """An item of a list, a tree or a window that reports its own (a bar's buttons)."""
    text: str
    rect: Rect
    selected: bool
    native: int  # the X window that shows it


# The main window's button back to the thumbnails and its button that takes the shown picture into the editor.
SHOW_THUMBNAILS_BUTTON = 110
EDIT_PICTURE_BUTTON = 108


def wait_for(condition, what, seconds=DEFAULT_WAIT_SECONDS):
    """Polls the condition until it gives a true value, which it returns; fails after the seconds."""
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise E2EFailure('waited %g s in vain for %s' % (seconds, what))
        time.sleep(POLL_SECONDS)


class Picture:
    """What the screen showed: rows of RGB bytes."""

    def __init__(self, width, height, rows):
        self.width = width
        self.height = height
        self._rows = rows

    @staticmethod
    def black(width, height):
        return Picture(width, height, [bytes(3 * width)] * height)

    def paste(self, picture, left, top):
        """Puts the picture's pixels over this one's, its top-left corner at the point."""
        for y in range(max(top, 0), min(top + picture.height, self.height)):
            row = picture._rows[y - top]
            start = max(left, 0)
            end = min(left + picture.width, self.width)
            if start < end:
                old = self._rows[y]
                self._rows[y] = old[:3 * start] + row[3 * (start - left): 3 * (end - left)] + old[3 * end:]

    def pixel(self, x, y):
        return tuple(self._rows[y][3 * x: 3 * x + 3])

    def count_near(self, colours, rect=None, tolerance=48):
        """The pixels of the rectangle (the whole picture by default) within the tolerance of one of the colours
        in every channel."""
        left, top, right, bottom = self._clip(rect)
        # One lookup table per colour and channel marks the near values with 1; a row's marks are ANDed across
        # the channels and ORed across the colours as big integers, one byte per pixel.
        tables = [[bytes(1 if abs(value - colour[channel]) <= tolerance else 0 for value in range(256))
                   for channel in range(3)] for colour in colours]
        count = 0
        for row in self._rows[top:bottom]:
            part = row[3 * left: 3 * right]
            channels = (part[0::3], part[1::3], part[2::3])
            near = 0
            for table in tables:
                marks = [int.from_bytes(channels[i].translate(table[i]), 'big') for i in range(3)]
                near |= marks[0] & marks[1] & marks[2]
            count += bin(near).count('1')
        return count

    def crop(self, rect):
        left, top, right, bottom = self._clip(rect)
        return Picture(right - left, bottom - top, [row[3 * left: 3 * right] for row in self._rows[top:bottom]])

    def save_png(self, path):
        def chunk(kind, body):
            return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))

        raw = b''.join(b'\x00' + row for row in self._rows)
        with open(path, 'wb') as out:
            out.write(b'\x89PNG\r\n\x1a\n')
            out.write(chunk(b'IHDR', struct.pack('>IIBBBBB', self.width, self.height, 8, 2, 0, 0, 0)))
            out.write(chunk(b'IDAT', zlib.compress(raw, 6)))
            out.write(chunk(b'IEND', b''))

    def _clip(self, rect):
        if rect is None:
            return 0, 0, self.width, self.height
        return (max(rect.left, 0), max(rect.top, 0), min(max(rect.right, 0), self.width),
                min(max(rect.bottom, 0), self.height))


def band_colour(name):
    """The colour of the bands the picture writer draws into picture-<n>.jpg."""
    hue = (int(name[len('picture-'):-len('.jpg')]) - 1) * 97
    return (hue * 3 + 200) % 256, (hue * 5 + 40) % 256, (hue * 7 + 120) % 256


def picture_of_dump(data):
    """A picture of an X window dump (xwd: ZPixmap of 24 or 32 bits with a byte for each colour)."""
    header = struct.unpack('>25I', data[:100])
    header_size, version, pixmap_format = header[0], header[1], header[2]
    width, height = header[4], header[5]
    byte_order, bits_per_pixel, bytes_per_line = header[7], header[11], header[12]
    masks = header[14:17]
    colour_count = header[19]
    if version != 7 or pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise E2EFailure('unsupported screen dump: format %d, %d bits' % (pixmap_format, bits_per_pixel))
    pixel_bytes = bits_per_pixel // 8

    def byte_of(mask):
        shift = (mask & -mask).bit_length() - 1
        if shift % 8 or mask >> shift != 0xFF:
            raise E2EFailure('unsupported screen dump: colour mask %#x' % mask)
        index = shift // 8
        return index if byte_order == 0 else pixel_bytes - 1 - index

    red, green, blue = (byte_of(mask) for mask in masks)
    offset = header_size + colour_count * 12
    rows = []
    for y in range(height):
        line = data[offset + y * bytes_per_line: offset + y * bytes_per_line + width * pixel_bytes]
        row = bytearray(3 * width)
        row[0::3] = line[red::pixel_bytes]
        row[1::3] = line[green::pixel_bytes]
        row[2::3] = line[blue::pixel_bytes]
        rows.append(bytes(row))
    return Picture(width, height, rows)


def _work_folder():
    """The folder for a program's files: under CTest the test's own (MLT_E2E_FOLDER, in the temporary folder),
    which stays for the other tests' sake, emptied; otherwise a new one."""
    own = os.environ.get('MLT_E2E_FOLDER')
    if not own:
        return tempfile.mkdtemp(prefix='mirelto-e2e-')
    folder = os.path.join(tempfile.gettempdir(), own)
    os.makedirs(folder, exist_ok=True)
    _empty(folder)
    return folder


def _empty(folder):
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        if os.path.isdir(path) and not os.path.islink(path):
            shutil.rmtree(path, ignore_errors=True)
        else:
            os.remove(path)


class Program:
    """The program under test, started over a data folder, a home and a picture folder of its own in a
    temporary folder, with an environment the test sets whole (nothing of the caller's reaches the program but
    its X display). Use it in a with-statement: on the way out a running program is killed and the folder is
    removed (kept when MLT_E2E_KEEP is set); a failure leaves a screenshot and the program's output behind. A
    program that wrote anything on its standard output fails the test: it logs on its standard error."""

    def __init__(self, args, first_run=False, log_message_boxes=True, service=None, secret_store=False):
        """args: what run() parsed. first_run: the program starts as at its very first run (its first-run dialog
        shows); otherwise as for a user who has run it before. log_message_boxes: message boxes are not shown
        but written to a file, and answered as closed without a choice. service: a ServiceDouble the program
        takes for the web service. secret_store: the program reaches the secret store of the session bus the
        test runs on (the test's WRAPPER gives it one of its own), never the desktop's."""
        self.args = args
        self._service = service
        self._session_bus = None
        if secret_store:
            self._session_bus = os.environ.get('DBUS_SESSION_BUS_ADDRESS')
            if not self._session_bus:
                raise E2EFailure('no session bus: register the test with WRAPPER with_secret_store.sh')
        self._work = _work_folder()
        self.data = os.path.join(self._work, 'data')
        self.pictures = os.path.join(self._work, 'pictures')
        self.home = os.path.join(self._work, 'home')
        self._runtime = os.path.join(self._work, 'run')
        for folder in (self.data, self.pictures, self.home):
            os.mkdir(folder)
        os.mkdir(self._runtime, 0o700)
        self._socket = os.path.join(self._runtime, 'control')
        # The registry stand-in's file, where the test registers component libraries that pages script.
        self.registry = os.path.join(self._work, 'registry')
        self._log = os.path.join(self._work, 'program.log')
        self._output = os.path.join(self._work, 'program.out')
        self._message_boxes = os.path.join(self._work, 'message-boxes.txt') if log_message_boxes else None
        if not first_run:
            with open(os.path.join(self.data, 'config.ini'), 'w', encoding='utf-8') as config:
                config.write('[FirstRun]\nFirst:=1\n')
        # A UTF-8 locale lets xdotool type text beyond ASCII (Chinese characters).
        self._tools_environment = {'PATH': '/usr/bin:/bin', 'DISPLAY': os.environ['DISPLAY'],
                                   'XAUTHORITY': os.environ.get('XAUTHORITY', ''), 'LC_ALL': 'C.UTF-8'}
        self._process = None
        self._screen_size = None
        self._pointer = (0, 0)

    def __enter__(self):
        return self

    def __exit__(self, kind, error, trace):
        try:
            if kind is not None:
                self._report_failure()
            elif self._process and self._process.poll() is None:
                self._kill()
                raise E2EFailure('the test left the program running')
            elif self.output():
                raise E2EFailure('the program wrote on its standard output: %r' % self.output()[:400])
        finally:
            self._kill()
            if os.environ.get('MLT_E2E_KEEP'):
                print('kept', self._work, file=sys.stderr)
            elif os.environ.get('MLT_E2E_FOLDER'):
                _empty(self._work)
            else:
                shutil.rmtree(self._work, ignore_errors=True)
        return False

    # --- Starting and ending.

    def start(self, *arguments, environment=None):
        """Starts the program with the arguments, and the variables of environment added to its own; returns once
        it answers on its control socket. What it writes on its standard error streams of every start is kept
        together (errors()), its standard output apart (output())."""
        with open(self._log, 'ab') as log, open(self._output, 'ab') as output:
            self._process = subprocess.Popen([self.args.program, *arguments],
                                             env={**self._environment(), **(environment or {})}, cwd=self._work,
                                             stdin=subprocess.DEVNULL, stdout=output, stderr=log)

        def answers():
            # Every program that runs the window layer answers this, whether it has a main window or not.
            try:
                return 'windows' in self._ask({'query': 'windows'})
            except OSError:  # not listening yet
                return False

        wait_for(answers, 'the program to answer on its control socket')
        return self

    @property
    def pid(self):
        """The running program's process id."""
        return self._process.pid

    def expect_exit(self, code=0, seconds=DEFAULT_WAIT_SECONDS):
        """Waits for the program to end and checks its exit code."""
        try:
            ended = self._process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            raise E2EFailure('the program did not end within %g s' % seconds) from None
        if ended != code:
            raise E2EFailure('the program ended with code %d, not %d' % (ended, code))

    def write_pictures(self, count, folder=None):
        """Writes the count of colourful JPEG pictures into the folder (the picture folder by default)."""
        subprocess.run([self.args.picture_writer, folder or self.pictures, str(count)], check=True,
                       timeout=TOOL_TIMEOUT_SECONDS, env=self._tools_environment)

    def catalogue(self):
        """The program's catalogue, opened to read."""
        return sqlite3.connect('file:%s?mode=ro' % os.path.join(self.data, 'MltTb.db'), uri=True)

    def catalogued_names(self, folder):
        """The file names of the pictures the catalogue holds in the folder, sorted."""
        with self.catalogue() as catalogue:
            rows = catalogue.execute('select p.PIC_FILENAME, f.F_NAME from PICTURE_INFO p '
                                     'join FOLDER_INFO f on f.F_ID = p.PIC_DIR_ID').fetchall()
        return sorted(os.path.basename(name) for name, folder_name in rows
                      if os.path.dirname(os.path.join(folder_name, name)).rstrip('/') == folder.rstrip('/'))

    def output(self):
        """What the program wrote on its standard output, every start together."""
        return _read_text(self._output)

    def errors(self):
        """What the program wrote on its standard error (its log), every start together."""
        return _read_text(self._log)

    def message_boxes(self):
        """The texts of the message boxes the program would have shown, in order."""
        if not self._message_boxes or not os.path.exists(self._message_boxes):
            return []
        with open(self._message_boxes, encoding='utf-8') as boxes:
            # One line a box: a line break of its text is written as \n, a backslash as \\.
            return [re.sub(r'\\(.)', lambda escaped: '\n' if escaped[1] == 'n' else escaped[1], line)
                    for line in boxes.read().splitlines()]

    def register(self, library):
        """Registers the component library into the test's registry, as a user's set-up does. A test that does
        gets the registration tool from CTest: mlt_add_e2e_test(... ARGS --regsvr $<TARGET_FILE:regsvr> ...), and
        run(test, '--regsvr', ...)."""
        subprocess.run([self.args.regsvr, '-s', library], check=True, timeout=TOOL_TIMEOUT_SECONDS,
                       env=self._environment())

    def set_registry_values(self, key, values):
        """Sets values of the key (a path under HKEY_CURRENT_USER, parts joined by backslashes): strings as
        strings, integers as numbers. Only before the program starts: it and the components rewrite the file
        under a lock of their own."""
        def quoted(text):
            return '"%s"' % text.replace('\\', '\\\\').replace('"', '\\"')

        lines = [] if os.path.exists(self.registry) else ['MltRegistry 1']
        lines.append(' '.join(['key', quoted('HKEY_CURRENT_USER')] + [quoted(part) for part in key.split('\\')]))
        for name, value in values.items():
            kind = 'dword %d' % value if isinstance(value, int) else 'sz ' + quoted(value)
            lines.append('value %s %s' % (quoted(name), kind))
        with open(self.registry, 'a', encoding='utf-8') as registry:
            registry.write(''.join(line + '\n' for line in lines))

    # --- Questions about the windows.

    def windows(self, title=None, class_name=None):
        """The shown top-level windows, of the title and the window class when given."""
        request = {'query': 'windows'}
        if title is not None:
            request['title'] = title
        if class_name is not None:
            request['class'] = class_name
        found = (Window.from_reply(description) for description in self._ask_for('windows', request))
        return [window for window in found if window.visible]

    def main_window(self):
        """The program's main window; None before it exists."""
        description = self._ask_for('window', {'query': 'main-window'})
        return Window.from_reply(description) if description else None

    def window(self, window):
        """The window (a Window or a handle) as it is now; None once it is gone."""
        reply = self._reply({'query': 'window', 'window': _handle_of(window)})
        return Window.from_reply(reply['window']) if 'window' in reply else None

    def find_control(self, window, id=None, text=None):
        """The first control inside the window with the id and the text given; None when there is none."""
        reply = self._reply(_control_request(window, id, text))
        return Window.from_reply(reply['control']) if 'control' in reply else None

    def control(self, window, id=None, text=None):
        """The first control inside the window with the id and the text given."""
        return Window.from_reply(self._ask_for('control', _control_request(window, id, text)))

    def items(self, window, selected=False):
        """The items of a list, a tree or a window that reports its own, or only the selected ones."""
        request = {'query': 'items', 'window': _handle_of(window), 'selected': selected}
        native = window.native if isinstance(window, Window) else 0
        return [Item(item['text'], Rect(*item['rect']), item['selected'], native)
                for item in self._ask_for('items', request)]

    def find_item(self, window, text):
        """The window's item of the text; None when there is none."""
        return next((item for item in self.items(window) if item.text == text), None)

    def item(self, window, text):
        """The window's item of the text."""
        found = self.find_item(window, text)
        if found is None:
            raise E2EFailure('no item "%s" in %s' % (text, _name_of(window)))
        return found

    def wait_for_window(self, title=None, class_name=None, seconds=DEFAULT_WAIT_SECONDS):
        """The first top-level window of the title and class, once the screen shows one."""
        what = 'a window' + (' titled "%s"' % title if title is not None else '') + (
            ' of class "%s"' % class_name if class_name is not None else '')
        return wait_for(lambda: next((window for window in self.windows(title, class_name) if window.exposed), None),
                        what, seconds)

    def wait_for_main_window(self, seconds=DEFAULT_WAIT_SECONDS):
        """The main window, once the screen shows it."""
        def shown():
            window = self.main_window()
            return window if window and window.exposed else None

        return wait_for(shown, 'the main window to show', seconds)

    def wait_until_gone(self, window, seconds=DEFAULT_WAIT_SECONDS):
        """Waits until the window is destroyed or hidden."""
        def gone():
            now = self.window(window)
            return now is None or not now.visible

        wait_for(gone, '%s to go' % _name_of(window), seconds)

    # --- Input, as real X events.

    def focus(self, window):
        """Gives the keyboard to the window's top-level window, as a window manager does for the window a person
        clicks (no window manager runs here)."""
        if window.native:
            self._xdotool('windowfocus', '--sync', str(window.native))

    def click(self, target, at=None, button=1, count=1, holding=()):
        """Clicks the target (a Window, an Item, a Rect or a screen point) at its centre, or at the offset from its
        top-left corner, holding the keys given by their X names ('shift', 'ctrl'). A window or item's top-level
        window gets the keyboard first."""
        x, y = self._point_of(target, at)
        command = ['mousemove', str(x), str(y)]
        for key in holding:
            command += ['keydown', key]
        command += ['click', '--repeat', str(count), '--delay', '80', str(button)]
        for key in reversed(holding):
            command += ['keyup', key]
        self._xdotool(*command)

    def hover(self, target, at=None):
        """Moves the pointer onto the target (as click takes it) without pressing a button."""
        x, y = self._point_of(target, at)
        self._xdotool('mousemove', str(x), str(y))

    def double_click(self, target, at=None):
        self.click(target, at, count=2)

    def right_click(self, target, at=None):
        self.click(target, at, button=3)

    def drag(self, source, destination, source_at=None, destination_at=None, steps=10):
        """Presses the left button on the source, moves in steps to the destination and lets go there."""
        start = self._point_of(source, source_at)
        end = _point_of_target(destination, destination_at)
        self._xdotool('mousemove', str(start[0]), str(start[1]), 'mousedown', '1', *_moves(start, end, steps),
                      'mouseup', '1')

    def press_on(self, target, at=None):
        """Presses the left button on the target and holds it: a drag that waits on its way (move_to, release)."""
        self._pointer = self._point_of(target, at)
        self._xdotool('mousemove', str(self._pointer[0]), str(self._pointer[1]), 'mousedown', '1')

    def move_to(self, target, at=None, steps=10):
        """Moves the pointer in steps from where press_on or the last move_to left it onto the target, a held
        button still held."""
        end = _point_of_target(target, at)
        self._xdotool(*_moves(self._pointer, end, steps))
        self._pointer = end

    @property
    def pointer(self):
        """Where press_on or the last move_to left the pointer."""
        return self._pointer

    def release(self):
        """Lets the held left button go where the pointer is."""
        self._xdotool('mouseup', '1')

    def type_text(self, text, delay_ms=10):
        """Types the text where the keyboard goes, the delay between two keys."""
        self._xdotool('type', '--delay', str(delay_ms), '--', text)

    def press(self, *keys):
        """Presses keys by their X names, with modifiers as 'ctrl+a'."""
        self._xdotool('key', '--delay', '20', '--', *keys)

    def type_folder_path(self, main, folder):
        """Types the folder into the main window's path box, ready for Return."""
        path_box = self.control(main, id=PATH_BOX)
        self.click(path_box)
        wait_for(lambda: self.window(path_box).focused, 'the path box to take the keyboard')
        # A focused text box takes its editing keys before the main window's accelerators.
        self.press('ctrl+a')
        self.type_text(folder)
        wait_for(lambda: self.window(path_box).text == folder, 'the path to be typed')

    def sign_in(self, main, user, password):
        """Types the name and password into the left panel's login form and signs in; returns once the outlook
        bar has taken the form's place."""
        wait_for(lambda: self.control(main, id=USER_NAME_EDIT).visible, 'the login panel')
        self.click(self.control(main, id=USER_NAME_EDIT))
        self.type_text(user)
        self.click(self.control(main, id=PASSWORD_EDIT))
        self.type_text(password)
        self.click(self.control(main, id=SIGN_IN_BUTTON))
        wait_for(lambda: self.control(main, id=OUTLOOK_BAR).visible, 'the outlook bar after the sign-in')

    def wait_for_maximised_main_window(self, seconds=DEFAULT_WAIT_SECONDS):
        """The main window, once it fills the screen as it does at its start without a window manager."""
        main = self.wait_for_main_window(seconds)
        return wait_for(lambda: (lambda now: now if (now.rect.width, now.rect.height) == self.screen_size() else None)(
            self.window(main)), 'the main window to fill the screen', seconds)

    def edit_first_picture(self, band_colours, tool_button):
        """Starts the program on the pictures folder, opens its first picture and takes it into the editor; returns
        the main window once the editor shows its tool button."""
        self.start()
        main = self.wait_for_maximised_main_window()
        cell = self.show_folder(main, self.pictures, 1)[0]
        wait_for(lambda: self.look().count_near(band_colours, cell.rect) > 1000, 'the thumbnail to be painted')
        self.double_click(cell)
        wait_for(lambda: self.window(self.control(main, id=SHOW_THUMBNAILS_BUTTON)).visible, 'the single picture to show')
        self.click(self.control(main, id=EDIT_PICTURE_BUTTON))
        wait_for(lambda: (lambda button: button and self.window(button).visible)(self.find_control(main, id=tool_button)),
                 'the editor\'s tools')
        return main

    def choose_from_menu_bar(self, main, menu_text, item_text):
        """Opens the main window's menu of the text by a click on the menu bar and clicks its item."""
        self.click(self.item(self.control(main, text='Menu Bar'), menu_text))
        menu = self.wait_for_window(title=menu_text)
        self.click(self.item(menu, item_text))
        self.wait_until_gone(menu)

    def choose_for_every_picture(self, main, cells, item_text):
        """Selects every picture of the grid (a click on the first cell, then Ctrl+A) and chooses the item of the
        first cell's context menu."""
        self.click(cells[0])
        self.press('ctrl+a')
        wait_for(lambda: len(self.items(main, selected=True)) == len(cells), 'every picture to be selected')
        self.right_click(self.item(main, cells[0].text))
        menu = self.wait_for_window(class_name='#32768')
        self.click(self.item(menu, item_text))
        self.wait_until_gone(menu)

    def open_properties(self, main, cell_text):
        """Opens the properties window of the grid's cell through its context menu; gives back the window."""
        self.right_click(self.item(main, cell_text))
        menu = self.wait_for_window(class_name='#32768')
        # "属性(&E)..." is the menu's last item; its mnemonic is the e-mail item's too.
        self.press('End', 'Return')
        self.wait_until_gone(menu)
        return self.wait_for_window(title='属性')

    def show_folder(self, main, folder, count):
        """Types the folder into the main window's path box and presses Return; gives back the grid's cells once
        all count of them are listed and the grid has placed them."""
        self.type_folder_path(main, folder)
        self.press('Return')

        def laid_out():
            # Nothing moving between two looks: the list may be complete before the window has painted it and
            # placed its cells.
            found = self.items(main)
            if len(found) != count or found[0].rect.is_empty():
                return None
            return found if found == self.items(main) else None

        return wait_for(laid_out, 'the grid to show the %d pictures' % count)

    # --- The screen.

    def screen_size(self):
        """The virtual screen's width and height."""
        if self._screen_size is None:
            self._screen_size = tuple(int(value) for value in self._xdotool('getdisplaygeometry').split())
        return self._screen_size

    def look(self):
        """What the screen shows now: the program's shown windows on black, each where the screen has it, later
        windows above earlier ones."""
        # The virtual screen's own picture leaves some windows black (the pop-up bars, the dialogs) that a capture
        # of the window itself shows as drawn.
        picture = Picture.black(*self.screen_size())
        for window in self.windows():
            if not window.exposed or not window.native:
                continue
            dump = subprocess.run(['xwd', '-id', str(window.native), '-silent'], capture_output=True,
                                  timeout=TOOL_TIMEOUT_SECONDS, env=self._tools_environment)
            # A window that went meanwhile is no longer on the screen.
            if dump.returncode == 0:
                picture.paste(picture_of_dump(dump.stdout), window.rect.left, window.rect.top)
        return picture

    def screenshot(self, label, rect=None):
        """Saves what the screen (or the rectangle of it) shows as <name>_<label>.png, into MLT_SCREENSHOT_DIR when
        it is set, else into the test's folder; returns the picture."""
        picture = self.look()
        if rect is not None:
            picture = picture.crop(rect)
        folder = os.environ.get('MLT_SCREENSHOT_DIR') or self._work
        os.makedirs(folder, exist_ok=True)
        picture.save_png(os.path.join(folder, '%s_%s.png' % (self.args.name, label)))
        return picture

    # --- Inside.

    def _environment(self):
        """The program's whole environment."""
        environment = dict(self._tools_environment)
        environment.update({
            'HOME': self.home,
            'LANG': 'C.UTF-8',
            'QT_QPA_PLATFORM': 'xcb',
            'XDG_RUNTIME_DIR': self._runtime,
            'XDG_CONFIG_HOME': os.path.join(self.home, '.config'),
            'XDG_DATA_HOME': os.path.join(self.home, '.local', 'share'),
            'XDG_CACHE_HOME': os.path.join(self.home, '.cache'),
            'MIRELTO_DATA_DIR': self.data,
            'MIRELTO_TEST_CONTROL': self._socket,
            'MIRELTO_REGISTRY': self.registry,
            # The web engine's sandbox cannot run as root, and there is no graphics device.
            'QTWEBENGINE_CHROMIUM_FLAGS': '--no-sandbox --disable-gpu',
        })
        if self._message_boxes:
            environment['MLT_MESSAGE_BOX_LOG'] = self._message_boxes
        if self._service:
            environment['MIRELTO_TEST_SERVICE'] = '127.0.0.1:%d' % self._service.rpc_port
            environment['MIRELTO_TEST_UPLOAD_SERVICE'] = '127.0.0.1:%d' % self._service.upload_port
        if self._session_bus:
            environment['DBUS_SESSION_BUS_ADDRESS'] = self._session_bus
        return environment

    def _ask(self, request):
        try:
            with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as connection:
                connection.settimeout(QUERY_TIMEOUT_SECONDS)
                connection.connect(self._socket)
                connection.sendall(json.dumps(request).encode() + b'\n')
                reply = b''
                while not reply.endswith(b'\n'):
                    chunk = connection.recv(65536)
                    if not chunk:
                        raise E2EFailure('the program did not answer %s' % json.dumps(request))
                    reply += chunk
        except OSError:
            if self._process.poll() is not None:
                raise E2EFailure('the program ended with code %d' % self._process.returncode) from None
            raise
        return json.loads(reply)

    def _reply(self, request):
        """The reply; one that says a window or control is missing is a reply too, other errors fail."""
        reply = self._ask(request)
        if 'error' in reply and not reply['error'].startswith('no such'):
            raise E2EFailure('the program could not answer %s: %s'
                             % (json.dumps(request, ensure_ascii=False), reply['error']))
        return reply

    def _ask_for(self, key, request):
        reply = self._reply(request)
        if key not in reply:
            raise E2EFailure('%s: %s' % (reply['error'], json.dumps(request, ensure_ascii=False)))
        return reply[key]

    def _point_of(self, target, at):
        if isinstance(target, (Window, Item)):
            self.focus(target)
        return _point_of_target(target, at)

    def _xdotool(self, *arguments):
        result = subprocess.run(['xdotool', *arguments], capture_output=True, text=True,
                                timeout=TOOL_TIMEOUT_SECONDS, env=self._tools_environment)
        if result.returncode != 0:
            raise E2EFailure('xdotool %s failed: %s' % (' '.join(arguments), result.stderr.strip()))
        return result.stdout

    def _report_failure(self):
        try:
            self.screenshot('failed')
        except Exception:  # the screen may be gone with what failed; the failure itself matters more
            traceback.print_exc()
        for what, text in (('on its standard output', self.output()), ('on its standard error', self.errors())):
            if text:
                print('--- the program wrote %s:\n%s' % (what, text[-4000:]), file=sys.stderr)
        for text in self.message_boxes():
            print('--- message box: ' + text, file=sys.stderr)

    def _kill(self):
        if self._process and self._process.poll() is None:
            self._process.kill()
            self._process.wait()


class PageHost(Program):
    """The page host (tools/page_host, the test's program) in place of the program: it shows a page whose script
    uses component libraries registered into a registry file of the test's own, and runs the window layer in
    which the components show their windows; that layer answers the driver as the program's does. The host's own
    window, the web view, is none of those: the driver neither finds nor sees it, and there is no main window.

    A page host test gets the registration tool from CTest: mlt_add_e2e_test(... PROGRAM page_host ARGS --regsvr
    $<TARGET_FILE:regsvr> ...), and run(test, '--regsvr', ...)."""

    def __init__(self, args, service_host, log_message_boxes=True):
        """service_host: the host whose pages may script the components."""
        super().__init__(args, log_message_boxes=log_message_boxes)
        self.service_host = service_host

    def start(self, address):
        """Starts the host on the page's address; returns once it answers on its control socket."""
        return super().start('--service-host', self.service_host, address)


class ServiceDouble:
    """The web service double (src/web/tests/support/service_double.py, whose description lists its commands) in
    a process of its own, on two loopback ports: rpc_port plays the service's RPC host and serves the files put
    there, upload_port its upload host. Use it in a with-statement: on the way out it is told to quit."""

    def __init__(self, script):
        self._channel, theirs = socket.socketpair()
        with theirs:
            self._process = subprocess.Popen([sys.executable, '-B', script], stdin=theirs, stdout=theirs,
                                             env={'PATH': '/usr/bin:/bin'})
        self._channel.settimeout(QUERY_TIMEOUT_SECONDS)
        self._input = self._channel.makefile('rb')
        self.rpc_port, self.upload_port = (int(port) for port in self._receive())

    def __enter__(self):
        return self

    def __exit__(self, kind, error, trace):
        try:
            self._send(['quit'])
            self._process.wait(timeout=TOOL_TIMEOUT_SECONDS)
        except (OSError, subprocess.TimeoutExpired):
            self._process.kill()
            self._process.wait()
        finally:
            self._input.close()
            self._channel.close()
        return False

    def command(self, *fields):
        """Runs a command of the double; returns the fields of its reply after the "ok"."""
        self._send(fields)
        reply = self._receive()
        if not reply or reply[0] != b'ok':
            raise E2EFailure('the service double refused %s: %s' % (fields[0], reply[0].decode() if reply else ''))
        return reply[1:]

    def service(self, call, **arguments):
        """Calls a set-up or inspection function of the service with the arguments; returns its result."""
        return ast.literal_eval(self.command('service', call, repr(arguments))[0].decode('utf-8'))

    def put_file(self, path, body, headers=()):
        """GET path answers 200 with the body (text or bytes), after the header lines given ("Name: value")."""
        self.command('file', path, '200', body, ''.join(line + '\r\n' for line in headers), '0')

    def requests(self):
        """The requests recorded so far, each a dict of the double's record fields (bytes)."""
        self._send(['requests'])
        reply = self._receive()  # the count first, then the fields
        names = ('connection', 'port', 'request_line', 'headers', 'raw', 'mode', 'kind', 'xml', 'payload', 'method',
                 'params', 'error')
        return [dict(zip(names, reply[at:at + len(names)])) for at in range(1, len(reply), len(names))]

    def _send(self, fields):
        message = bytearray(b'%d\n' % len(fields))
        for field in fields:
            data = field if isinstance(field, bytes) else str(field).encode('utf-8')
            message += b'%d\n' % len(data) + data
        self._channel.sendall(message)

    def _receive(self):
        count = self._input.readline()
        if not count:
            raise E2EFailure('the service double ended')
        return [self._input.read(int(self._input.readline())) for _ in range(int(count))]


def _read_text(path):
    if not os.path.exists(path):
        return ''
    with open(path, encoding='utf-8', errors='replace') as text:
        return text.read()


def _handle_of(window):
    return window.handle if isinstance(window, Window) else window


def _name_of(window):
    if isinstance(window, Window):
        return 'window %d ("%s", %s %d)' % (window.handle, window.text, window.class_name, window.id)
    return 'window %s' % window


def _control_request(window, id, text):
    request = {'query': 'control', 'window': _handle_of(window)}
    if id is not None:
        request['id'] = id
    if text is not None:
        request['text'] = text
    return request


def _moves(start, end, steps):
    """The pointer's way from start to end in steps, at a hand's pace, as xdotool commands."""
    (x0, y0), (x1, y1) = start, end
    command = []
    for step in range(1, steps + 1):
        command += ['mousemove', str(x0 + (x1 - x0) * step // steps), str(y0 + (y1 - y0) * step // steps),
                    'sleep', '0.02']
    return command


def _point_of_target(target, at):
    rect = target.rect if isinstance(target, (Window, Item)) else target
    if not isinstance(rect, Rect):
        return target
    if rect.is_empty():
        raise E2EFailure('%s is not on the screen' % (target,))
    if at is None:
        return rect.center
    return rect.left + at[0], rect.top + at[1]


def run(test, *options):
    """The main of a test script: parses the arguments CTest gives (the program, the picture writer, the test's
    name, and the options named, such as '--regsvr', which the test's ARGS give) and runs test(args); a failure
    ends the script with code 1 and says what did not happen."""
    parser = argparse.ArgumentParser()
    for option in ('--program', '--picture-writer', '--name', *options):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    if not os.environ.get('DISPLAY'):
        sys.exit('no X display: run the test under xvfb-run (CTest does)')
    try:
        test(args)
    except E2EFailure as failure:
        print('FAILED: %s' % failure, file=sys.stderr)
        sys.exit(1)
    print('passed')

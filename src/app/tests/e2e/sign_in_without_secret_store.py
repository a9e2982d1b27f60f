#!/usr/bin/env python3
"""Signing in and out on a desktop without a session bus, so without a secret store: the sign-in completes and
the window answers, no bus or keyring daemon is started for the program, and after the sign-out the program's
memory holds the password in no form, nor the digest the service takes for it."""

import hashlib
import os
import re

import mirelto_e2e as e2e

USER_NAME_EDIT = 1107
PASSWORD_EDIT = 1108
SIGN_IN_BUTTON = 1109
OUTLOOK_BAR = 1106
WEB_MENU = '我的Web(&W)'
SIGN_OUT_ITEM = '注销(&L)'

USER = 'ann'
# Distinctive, so that no other text of the program holds it by chance, and as short as most: the program's
# short texts keep their characters inside themselves, where a copy or move can leave them behind.
PASSWORD = 'Wq7#kestrel9'
DIGEST = hashlib.md5(PASSWORD.encode('utf-8')).hexdigest()
SECRETS = {'the password in UTF-8': PASSWORD.encode('utf-8'),
           'the password in UTF-16': PASSWORD.encode('utf-16-le'),
           'the digest': DIGEST.encode('ascii'),
           'the digest in UTF-16': DIGEST.encode('utf-16-le')}
WRITABLE_MAPPING = re.compile(rb'^([0-9a-f]+)-([0-9a-f]+) rw')


def secrets_in_memory(pid):
    """The names of the secrets that lie anywhere in the process's writable memory, read a piece at a time (a
    secret across two pieces is found in the overlap)."""
    piece = 1 << 20
    overlap = max(len(secret) for secret in SECRETS.values())
    found = set()
    with open('/proc/%d/maps' % pid, 'rb') as maps, open('/proc/%d/mem' % pid, 'rb', 0) as memory:
        for line in maps:
            mapping = WRITABLE_MAPPING.match(line)
            if not mapping:
                continue
            start, end = (int(address, 16) for address in mapping.groups())
            for at in range(start, end, piece):
                try:
                    memory.seek(at)
                    content = memory.read(min(piece + overlap, end - at))
                except OSError:  # a piece without pages behind it (a guard, a device)
                    continue
                found.update(name for name, secret in SECRETS.items() if secret in content)
    return found


def processes_of(program):
    """The processes, other than the program, that carry its environment: what it started."""
    mark = b'MIRELTO_DATA_DIR=' + program.data.encode() + b'\0'
    started = []
    for entry in os.listdir('/proc'):
        if not entry.isdigit() or int(entry) == program.pid:
            continue
        try:
            with open('/proc/%s/environ' % entry, 'rb') as environment:
                if mark in environment.read() + b'\0':
                    with open('/proc/%s/cmdline' % entry, 'rb') as command:
                        started.append(command.read().split(b'\0')[0].decode(errors='replace'))
        except OSError:  # gone meanwhile, or not ours to read
            continue
    return started


def test(args):
    with e2e.ServiceDouble(args.service_double) as service, e2e.Program(args, service=service) as program:
        service.service('add_account', name=USER, password=PASSWORD)
        program.start()
        main = program.wait_for_main_window()
        e2e.wait_for(lambda: program.control(main, id=USER_NAME_EDIT).visible, 'the login panel')
        program.click(program.control(main, id=USER_NAME_EDIT))
        program.type_text(USER)
        program.click(program.control(main, id=PASSWORD_EDIT))
        program.type_text(PASSWORD)
        # The scan finds what lies in memory: the password box holds the password now.
        e2e.wait_for(lambda: 'the password in UTF-16' in secrets_in_memory(program.pid),
                     'the typed password to show in the scan')
        program.click(program.control(main, id=SIGN_IN_BUTTON))
        e2e.wait_for(lambda: program.control(main, id=OUTLOOK_BAR).visible, 'the outlook bar after the sign-in')
        program.choose_from_menu_bar(main, WEB_MENU, SIGN_OUT_ITEM)
        e2e.wait_for(lambda: program.control(main, id=SIGN_IN_BUTTON).visible, 'the sign-in form to come back')
        if program.control(main, id=PASSWORD_EDIT).text:
            raise e2e.E2EFailure('the password box is not empty after the sign-out')

        left = secrets_in_memory(program.pid)
        if left:
            raise e2e.E2EFailure('after the sign-out the program\'s memory holds %s' % ', '.join(sorted(left)))
        daemons = [command for command in processes_of(program) if 'dbus' in command or 'keyring' in command]
        if daemons:
            raise e2e.E2EFailure('the program started %s' % ', '.join(daemons))
        program.click(main, at=(main.rect.width - 14, 13))
        program.expect_exit(0)


if __name__ == '__main__':
    e2e.run(test, '--service-double')

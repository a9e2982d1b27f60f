#!/usr/bin/env python3
"""Signing in to the service double through the login panel by typing the name and password, with the login
remembered; signing out through the menu; and, after a restart, the remembered login signing in by itself with
the password kept in the secret store, not in the program's files."""

import ast
import hashlib
import os

import mirelto_e2e as e2e

USER_NAME_EDIT = 1107
PASSWORD_EDIT = 1108
SIGN_IN_BUTTON = 1109
AUTO_LOGIN_BOX = 1244
WEB_MENU = '我的Web(&W)'
SIGN_OUT_ITEM = '注销(&L)'
LOGIN_METHOD = b'mirelto.client.login'

USER = 'ann'
PASSWORD = 'Kestrel-4711'
# The service takes the password's digest for the password: neither may lie on disk.
DIGEST = hashlib.md5(PASSWORD.encode('utf-8')).hexdigest()
SECRETS = (PASSWORD.encode('utf-8'), PASSWORD.encode('utf-16-le'), DIGEST.encode('ascii'))
# The auto sign-in waits two seconds after the panel shows.
AUTO_SIGN_IN_SECONDS = 30


def logins(service):
    """The name and password digest of each login call the double was sent, in order."""
    sent = []
    for request in service.requests():
        if request['method'] == LOGIN_METHOD:
            (members,) = ast.literal_eval(request['params'].decode('utf-8'))
            sent.append((members['name'], members['password']))
    return sent


def wait_for_login(service, count, seconds=e2e.DEFAULT_WAIT_SECONDS):
    e2e.wait_for(lambda: len(logins(service)) >= count, 'login %d to reach the service' % count, seconds)
    if logins(service) != [(USER, DIGEST)] * count:
        raise e2e.E2EFailure('the service saw the logins %r' % logins(service))


def wait_for_panel(program, main, shown):
    e2e.wait_for(lambda: program.control(main, id=USER_NAME_EDIT).visible == shown,
                 'the login panel to be %s' % ('shown' if shown else 'hidden'))


def sign_out(program, main):
    program.choose_from_menu_bar(main, WEB_MENU, SIGN_OUT_ITEM)
    wait_for_panel(program, main, True)
    e2e.wait_for(lambda: program.control(main, id=SIGN_IN_BUTTON).visible, 'the sign-in form to come back')


def close(program, main):
    program.click(main, at=(main.rect.width - 14, 13))
    program.expect_exit(0)


def expect_no_secret_on_disk(program):
    for name in ('WebConfig.dat', 'config.ini'):
        path = os.path.join(program.data, name)
        if not os.path.exists(path):
            continue
        with open(path, 'rb') as stored:
            content = stored.read()
        if any(secret in content for secret in SECRETS):
            raise e2e.E2EFailure('%s holds the password' % name)


def test(args):
    with e2e.ServiceDouble(args.service_double) as service, \
            e2e.Program(args, service=service, secret_store=True) as program:
        service.service('add_account', name=USER, password=PASSWORD)
        program.start()
        main = program.wait_for_main_window()
        wait_for_panel(program, main, True)

        program.click(program.control(main, id=USER_NAME_EDIT))
        program.type_text(USER)
        program.click(program.control(main, id=PASSWORD_EDIT))
        program.type_text(PASSWORD)
        program.click(program.control(main, id=AUTO_LOGIN_BOX))
        e2e.wait_for(lambda: program.control(main, id=AUTO_LOGIN_BOX).checked, 'the remember box to be ticked')
        program.screenshot('filled_in', main.rect)
        program.click(program.control(main, id=SIGN_IN_BUTTON))
        wait_for_login(service, 1)
        wait_for_panel(program, main, False)

        sign_out(program, main)
        if program.message_boxes():
            raise e2e.E2EFailure('the program said %r' % program.message_boxes())
        close(program, main)
        expect_no_secret_on_disk(program)

        # The name comes back from the remembered login, the password from the secret store: the files hold none.
        program.start()
        main = program.wait_for_main_window()
        e2e.wait_for(lambda: program.control(main, id=USER_NAME_EDIT).text == USER, 'the remembered name')
        wait_for_login(service, 2, AUTO_SIGN_IN_SECONDS)
        wait_for_panel(program, main, False)
        program.screenshot('signed_in_again', main.rect)
        sign_out(program, main)
        if program.message_boxes():
            raise e2e.E2EFailure('the program said %r' % program.message_boxes())
        close(program, main)
        expect_no_secret_on_disk(program)


if __name__ == '__main__':
    e2e.run(test, '--service-double')

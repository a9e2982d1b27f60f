#!/usr/bin/env python3
"""Signing in to the service double through the login panel by typing the name and password, with the login
remembered; signing out through the menu; and, after a restart with the call trace asked for, the remembered login
signing in by itself with the password kept in the secret store, not in the program's files, and neither it nor the
authentication string in the program's log."""

import ast
import hashlib
import os

import mirelto_e2e as e2e

USER_NAME_EDIT = 1107
PASSWORD_EDIT = 1108
SIGN_IN_BUTTON = 1109
AUTO_LOGIN_BOX = 1244
OUTLOOK_BAR = 1106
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


def auth_strings(service):
    """The authentication strings the calls after a login carried."""
    found = set()
    for request in service.requests():
        if request['method'] != LOGIN_METHOD and b'authstring' in request['params']:
            for member in ast.literal_eval(request['params'].decode('utf-8')):
                if isinstance(member, dict) and member.get('authstring'):
                    found.add(member['authstring'].encode('utf-8'))
    return found


def wait_for_form(program, main):
    e2e.wait_for(lambda: program.control(main, id=USER_NAME_EDIT).visible, 'the login form')


def wait_for_signed_in(program, main):
    # The login panel hides its form as soon as it starts signing in; the outlook bar shows once it has.
    e2e.wait_for(lambda: program.control(main, id=OUTLOOK_BAR).visible, 'the outlook bar after the sign-in')


def sign_out(program, main):
    program.choose_from_menu_bar(main, WEB_MENU, SIGN_OUT_ITEM)
    wait_for_form(program, main)
    e2e.wait_for(lambda: program.control(main, id=SIGN_IN_BUTTON).visible, 'the sign-in form to come back')


def close(program, main):
    program.click(main, at=(main.rect.width - 14, 13))
    program.expect_exit(0)


def expect_no_secret_on_disk(program, secrets=SECRETS):
    for name in ('WebConfig.dat', 'config.ini', 'Mirelto.log'):
        path = os.path.join(program.data, name)
        if not os.path.exists(path):
            continue
        with open(path, 'rb') as stored:
            content = stored.read()
        if any(secret in content for secret in secrets):
            raise e2e.E2EFailure('%s holds a secret' % name)
    if any(secret in program.errors().encode('utf-8') for secret in secrets):
        raise e2e.E2EFailure('the program wrote a secret on its standard error')


def test(args):
    with e2e.ServiceDouble(args.service_double) as service, \
            e2e.Program(args, service=service, secret_store=True) as program:
        service.service('add_account', name=USER, password=PASSWORD)
        program.start()
        main = program.wait_for_main_window()
        wait_for_form(program, main)

        program.click(program.control(main, id=USER_NAME_EDIT))
        program.type_text(USER)
        program.click(program.control(main, id=PASSWORD_EDIT))
        program.type_text(PASSWORD)
        program.click(program.control(main, id=AUTO_LOGIN_BOX))
        e2e.wait_for(lambda: program.control(main, id=AUTO_LOGIN_BOX).checked, 'the remember box to be ticked')
        program.screenshot('filled_in', main.rect)
        program.click(program.control(main, id=SIGN_IN_BUTTON))
        wait_for_login(service, 1)
        wait_for_signed_in(program, main)

        sign_out(program, main)
        if program.message_boxes():
            raise e2e.E2EFailure('the program said %r' % program.message_boxes())
        close(program, main)
        expect_no_secret_on_disk(program)
        if 'XmlRpcClient' in program.errors():
            raise e2e.E2EFailure('the program traced its calls unasked')

        # The name comes back from the remembered login, the password from the secret store: the files hold none.
        program.start(environment={'MIRELTO_TRACE': '1'})
        main = program.wait_for_main_window()
        e2e.wait_for(lambda: program.control(main, id=USER_NAME_EDIT).text == USER, 'the remembered name')
        wait_for_login(service, 2, AUTO_SIGN_IN_SECONDS)
        wait_for_signed_in(program, main)
        program.screenshot('signed_in_again', main.rect)
        sign_out(program, main)
        if program.message_boxes():
            raise e2e.E2EFailure('the program said %r' % program.message_boxes())
        close(program, main)
        with open(os.path.join(program.data, 'Mirelto.log'), encoding='utf-8', errors='replace') as log:
            if 'XmlRpcClient::execute: method mirelto.client.login' not in log.read():
                raise e2e.E2EFailure('the log holds no trace of the sign-in')
        if not auth_strings(service):
            raise e2e.E2EFailure('no call carried the authentication string')
        expect_no_secret_on_disk(program, SECRETS + tuple(auth_strings(service)))


if __name__ == '__main__':
    e2e.run(test, '--service-double')

#!/usr/bin/env python3
"""The web service double: a real HTTP/1.1 server on a loopback port, speaking XML-RPC in text mode and in the
binary request mode (a 16-byte block of four big-endian words, the XML text, a raw payload).

Its XML-RPC reading and writing are Python's own xmlrpc modules, so the client under test shares no code with
it. The test drives it through standard input and output, which are one connected socket: every message is a
count line followed by that many fields, each a length line and the field's bytes.

Commands (the reply is "ok" unless said otherwise):
  script METHOD KIND ARGUMENT CLOSE   how to answer METHOD ("*" for every unscripted one); CLOSE "now" closes
                                      the connection right after the reply, "later" a while after it, "no"
                                      keeps it open. KIND is one of
                                        value  ARGUMENT is a Python literal: bytes become base64 values, a tuple
                                               ("dateTime.iso8601", text) a date, lists and tuples arrays
                                        fault  ARGUMENT is "code text"
                                        echo   the first parameter is answered back
                                        raw    ARGUMENT is written to the connection as the whole reply
                                        stall  nothing is ever answered
                                        method the service method of that name (SERVICE_METHODS) answers
  requests                            replies with every request recorded so far, 11 fields each (RECORD_FIELDS)
  reset                               forgets the scripts and the recorded requests
  quit                                ends the double

Later parts of the service add their methods to SERVICE_METHODS, with their state in Service.
"""

import ast
import http.server
import struct
import sys
import threading
import time
import xmlrpc.client

CLOSE_LATER_SECONDS = 0.3
RECORD_FIELDS = ("connection", "request_line", "headers", "raw", "mode", "kind", "xml", "payload", "method",
                 "params", "error")


class Service:
    """In-memory state of the service methods."""

    def __init__(self):
        self.lock = threading.Lock()


# name -> function(service, params) returning the answer value or raising xmlrpc.client.Fault
SERVICE_METHODS = {}


class Script:
    def __init__(self, kind, argument, close):
        self.kind = kind
        self.argument = argument
        self.close = close


def to_xmlrpc(value):
    """A Python literal of the test as the value xmlrpc.client writes."""
    if isinstance(value, bytes):
        return xmlrpc.client.Binary(value)
    if isinstance(value, tuple) and len(value) == 2 and value[0] == "dateTime.iso8601":
        return xmlrpc.client.DateTime(value[1])
    if isinstance(value, (list, tuple)):
        return [to_xmlrpc(v) for v in value]
    if isinstance(value, dict):
        return {k: to_xmlrpc(v) for k, v in value.items()}
    return value


def describe(value):
    """A canonical text of a received value, in the same literal notation."""
    if isinstance(value, xmlrpc.client.Binary):
        return repr(value.data)
    if isinstance(value, xmlrpc.client.DateTime):
        return repr(("dateTime.iso8601", value.value))
    if isinstance(value, (list, tuple)):
        return "[" + ", ".join(describe(v) for v in value) + "]"
    if isinstance(value, dict):
        return "{" + ", ".join(repr(k) + ": " + describe(v) for k, v in value.items()) + "}"
    return repr(value)


class State:
    def __init__(self):
        self.lock = threading.Lock()
        self.scripts = {}
        self.records = []
        self.connections = 0
        self.service = Service()
        self.never = threading.Event()

    def script_for(self, method):
        with self.lock:
            return self.scripts.get(method) or self.scripts.get("*")

    def next_connection(self):
        with self.lock:
            self.connections += 1
            return self.connections

    def record(self, fields):
        with self.lock:
            self.records.append(fields)


STATE = State()


class RecordingReader:
    """Keeps every byte the request parser reads, so that the record holds the request exactly as sent."""

    def __init__(self, stream):
        self.stream = stream
        self.taken = bytearray()

    def readline(self, *args):
        line = self.stream.readline(*args)
        self.taken += line
        return line

    def read(self, *args):
        data = self.stream.read(*args)
        self.taken += data
        return data

    def close(self):
        self.stream.close()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # The header and the body leave in separate writes: without this a kept-alive client waits for the
    # delayed acknowledgement of the first before the second is sent.
    disable_nagle_algorithm = True

    def setup(self):
        super().setup()
        self.rfile = RecordingReader(self.rfile)
        self.connection_id = STATE.next_connection()

    def log_message(self, format, *args):
        pass

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        raw = bytes(self.rfile.taken)
        self.rfile.taken.clear()
        mode, kind, xml, payload = "text", 0, body, b""
        if self.headers.get("Content-Type") == "application/octet-stream":
            mode = "binary"
            kind, xml_length, payload_length, _ = struct.unpack(">IIII", body[:16])
            xml = body[16:16 + xml_length]
            payload = body[16 + xml_length:16 + xml_length + payload_length]
        method, params, error = "", (), ""
        try:
            params, method = xmlrpc.client.loads(xml, use_builtin_types=False)
        except Exception as exception:  # the record tells the test what could not be read
            error = "%s: %s" % (type(exception).__name__, exception)
        headers = "".join("%s: %s\n" % item for item in self.headers.items())
        STATE.record([str(self.connection_id), self.requestline, headers, raw, mode, str(kind), xml, payload,
                      method or "", describe(list(params)), error])
        self.answer(STATE.script_for(method), method, params, error)

    def answer(self, script, method, params, error):
        if script is not None and script.kind == "stall":
            STATE.never.wait()
            return
        if script is not None and script.kind == "raw":
            self.wfile.write(script.argument)
            self.wfile.flush()
            self.after_reply(script)
            return
        if error:
            text = xmlrpc.client.dumps(xmlrpc.client.Fault(-32700, error))
        else:
            text = self.reply_text(script, method, params)
        data = text.encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Type", "text/xml")
        self.send_header("Content-Length", str(len(data)))
        if script is not None and script.close == "now":
            self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(data)
        self.wfile.flush()
        self.after_reply(script)

    def after_reply(self, script):
        if script is None or script.close == "no":
            return
        if script.close == "later":
            # Long enough for the client to have taken the whole reply without seeing the connection end.
            time.sleep(CLOSE_LATER_SECONDS)
        self.close_connection = True

    def reply_text(self, script, method, params):
        try:
            if script is None:
                raise xmlrpc.client.Fault(-32601, "method not found: " + method)
            if script.kind == "fault":
                code, _, text = script.argument.decode("utf-8").partition(" ")
                raise xmlrpc.client.Fault(int(code), text)
            if script.kind == "echo":
                value = params[0]
            elif script.kind == "method":
                value = SERVICE_METHODS[script.argument.decode("utf-8")](STATE.service, params)
            else:
                value = to_xmlrpc(ast.literal_eval(script.argument.decode("utf-8")))
            return xmlrpc.client.dumps((value,), methodresponse=True)
        except xmlrpc.client.Fault as fault:
            return xmlrpc.client.dumps(fault)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


class Channel:
    def __init__(self):
        self.input = sys.stdin.buffer
        self.output = sys.stdout.buffer

    def receive(self):
        count = self.input.readline()
        if not count:
            return None
        fields = []
        for _ in range(int(count)):
            length = int(self.input.readline())
            fields.append(self.input.read(length))
        return fields

    def send(self, fields):
        message = bytearray(b"%d\n" % len(fields))
        for field in fields:
            data = field if isinstance(field, bytes) else field.encode("utf-8")
            message += b"%d\n" % len(data) + data
        self.output.write(message)
        self.output.flush()


def main():
    server = Server(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    channel = Channel()
    channel.send([str(server.server_address[1])])
    while True:
        fields = channel.receive()
        if fields is None or fields[0] == b"quit":
            break
        command = fields[0].decode("utf-8")
        if command == "script":
            method, kind, argument, close = fields[1].decode("utf-8"), fields[2].decode("utf-8"), fields[3], fields[4]
            with STATE.lock:
                STATE.scripts[method] = Script(kind, argument, close.decode("utf-8"))
            channel.send(["ok"])
        elif command == "requests":
            with STATE.lock:
                records = list(STATE.records)
            channel.send([str(len(records))] + [field for record in records for field in record])
        elif command == "reset":
            with STATE.lock:
                STATE.scripts.clear()
                STATE.records.clear()
            channel.send(["ok"])
        else:
            channel.send(["unknown command " + command])
    server.server_close()


if __name__ == "__main__":
    main()

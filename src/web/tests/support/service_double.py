#!/usr/bin/env python3
"""The web service double: a real HTTP/1.1 server on two loopback ports, speaking XML-RPC in text mode and in the
binary request mode (a 16-byte block of four big-endian words, the XML text, a raw payload).

The RPC port plays the service's RPC host, the upload port its upload host and upload server; both also answer
GET requests for the files a test puts there (the update's version file). Every service method the client calls
is implemented over in-memory state (accounts, sessions, albums, pictures, friends, messages, face vectors,
persons, recognition, capacity and points), and it checks each request's members the way a strict service
would. Its XML-RPC reading and writing are Python's own xmlrpc modules, so the client under test shares no code
with it.

The test drives it through standard input and output, which are one connected socket: every message is a count
line followed by that many fields, each a length line and the field's bytes.

Commands (the reply is "ok" unless said otherwise):
  script METHOD KIND ARGUMENT CLOSE   how to answer METHOD instead of the service ("*" for every method without
                                      a script of its own); CLOSE "now" closes the connection right after the
                                      reply, "later" a while after it, "no" keeps it open. KIND is one of
                                        value  ARGUMENT is a Python literal: bytes become base64 values, a tuple
                                               ("dateTime.iso8601", text) a date, lists and tuples arrays
                                        fault  ARGUMENT is "code text"
                                        echo   the first parameter is answered back
                                        raw    ARGUMENT is written to the connection as the whole reply
                                        stall  nothing is ever answered
  file PATH STATUS BODY HEADERS TICK  GET PATH answers with that status and body; STATUS "stall" never answers,
                                      STATUS "cut:N" announces the whole body, sends N bytes of it and closes;
                                      "drop:N" answers N with the whole body, then closes the connection without
                                      having said so, as a server does with a kept connection it lets go;
                                      "unsized" answers 200 with the body and no length, then ends the
                                      connection as it should (over TLS with close_notify); "unsized-cut:N"
                                      sends N bytes of such a body and closes the connection bare, with no
                                      close_notify over TLS.
                                      HEADERS are "Name: value\r\n" lines sent before Content-Length; TICK bytes
                                      of the body are sent every 100 ms ("0": the whole body at once)
  tls CERTIFICATE KEY                 opens another port that speaks TLS with the certificate and key files and
                                      answers as the RPC port does; replies "ok" and the port
  slow BYTES_PER_SECOND               request bodies are read at that rate from now on, those under way too
                                      (0: at once)
  hold KEY                            every request for KEY (a method, or a file's path) waits from now on
                                      until the test releases it: its reply begins with the status line of 200
                                      and a header line that grows by a byte every second, so that no silence
                                      limit of the client ends the wait; only the release does, or the client
                                      hanging up
  release KEY                         the held requests for KEY get the rest of their reply, as the double
                                      answers them now; later ones are answered at once
  held KEY                            replies with the number of requests for KEY held now, and the number
                                      whose client hung up while held
  record ON                           "0" stops recording requests (a benchmark's thousands), "1" goes on
  service CALL LITERAL                calls the set-up or inspection function CALL of the service (SETUP_CALLS)
                                      with the keyword arguments of the dict LITERAL; replies with the result
                                      as a literal (describe)
  requests                            replies with every request recorded so far, RECORD_FIELDS each
  reset                               forgets the scripts, files, recorded requests and the service's state
  quit                                ends the double

Methods without a script and without a service function answer the fault -32601.

Every port also plays a proxy's part for https: CONNECT to a loopback port opens a tunnel to it.
"""

import ast
import hashlib
import http.server
import select
import socket
import ssl
import struct
import sys
import threading
import time
import xml.parsers.expat
import xmlrpc.client

CLOSE_LATER_SECONDS = 0.3
# A held reply's header grows by a byte this often: far more often than any client's silence limit, and its
# 16 KiB of header last hours.
HOLD_TICK_SECONDS = 1.0
# How often a held request looks for its release and for its client hanging up.
HOLD_POLL_SECONDS = 0.02
RECORD_FIELDS = ("connection", "port", "request_line", "headers", "raw", "mode", "kind", "xml", "payload",
                 "method", "params", "error")
PREFIX = "mirelto.client."
# The protocol versions the service speaks: the program's and the upload control's.
PROTOCOL_VERSIONS = {"2.8.0.0", "2.6.0.0"}

# Faults the client knows by code.
UNKNOWN_USER = 10002
WRONG_PASSWORD = 10003
BACKEND_ERROR = 10006
ALBUM_NAME_TAKEN = 10115
TOO_MANY_ALBUMS = 10116
EMPTY_SUBJECT = 10118
NO_TRAFFIC_LEFT = 10130
ALBUM_NAME_TAKEN_ON_EDIT = 10133
NO_UPLOAD_RIGHT = 10134
# Faults of the double's own choosing, where the service's code is not known to the client.
NOT_SIGNED_IN = 10001
NO_SUCH_ITEM = 10120
BAD_PARAMS = -32602
NO_SUCH_METHOD = -32601


def fault(code, text):
    return xmlrpc.client.Fault(code, text)


class Params:
    """The single struct parameter of a call, checked member by member."""

    def __init__(self, method, params, listener):
        self.method = method
        self.listener = listener
        if len(params) == 0:
            self.members = None
        elif len(params) == 1 and isinstance(params[0], dict):
            self.members = dict(params[0])
        else:
            raise fault(BAD_PARAMS, "%s takes one struct" % method)
        self.read = set()

    def none(self):
        if self.members is not None:
            raise fault(BAD_PARAMS, "%s takes no parameter" % self.method)

    def get(self, name, kind, required=True):
        if self.members is None or name not in self.members:
            if required:
                raise fault(BAD_PARAMS, "%s: member %s missing" % (self.method, name))
            return None
        value = self.members[name]
        # bool is an int to Python: tell them apart.
        if not isinstance(value, kind) or (kind is int and isinstance(value, bool)):
            raise fault(BAD_PARAMS, "%s: member %s is not %s" % (self.method, name, kind.__name__))
        self.read.add(name)
        return value

    def text(self, name, required=True):
        return self.get(name, str, required)

    def number(self, name, required=True):
        return self.get(name, int, required)

    def flag(self, name, required=True):
        return self.get(name, bool, required)

    def binary(self, name, required=True):
        value = self.get(name, xmlrpc.client.Binary, required)
        return None if value is None else value.data

    def array(self, name):
        """An array member; the client leaves it out when it would be empty."""
        value = self.get(name, list, required=False)
        return [] if value is None else value

    def done(self):
        """No member the method does not know."""
        unknown = set(self.members or ()) - self.read
        if unknown:
            raise fault(BAD_PARAMS, "%s: unknown members %s" % (self.method, sorted(unknown)))


def element_struct(method, element, members):
    """One struct element of an array member, checked like the parameter."""
    if not isinstance(element, dict):
        raise fault(BAD_PARAMS, "%s: element is not a struct" % method)
    checked = Params(method, [element], None)
    values = {name: checked.get(name, kind) for name, kind in members.items()}
    checked.done()
    return values


def cut(text, length):
    return text[:length]


class Service:
    """In-memory state of the service, and its methods."""

    def __init__(self):
        self.lock = threading.Lock()
        self.accounts = {}  # name -> account dict
        self.sessions = {}  # authstring -> name
        self.next_number = 1
        self.next_gid = 1000000
        self.albums = {}  # album id -> album dict
        self.pictures = {}  # web id -> picture dict
        self.messages = []
        self.vectors = {}  # vector id -> vector dict
        self.persons = {}  # (owner, name) -> person id
        self.person_names = {}  # person id -> (owner, name)
        self.notices = []
        self.upload_port = 0
        self.searched_faces = {}  # md5 token -> face id
        self.searches = []  # search ids, in order

    def number(self):
        self.next_number += 1
        return self.next_number

    # Set-up and inspection, called by the tests through the "service" command.

    def add_account(self, name, password, **settings):
        account = {"name": name, "password": password, "uid": self.number(), "friends": [], "capacity": 100 << 20,
                   "points": 10, "upload_right": True, "training": False, "album_limit": 20, "results": [],
                   "queue": [], "delivered": 0}
        account.update(settings)
        self.accounts[name] = account
        return account["uid"]

    def sign_in(self, name, token=None):
        """An authentication string for the account, as the login would give it; or the one given, as the upload
        control makes it of the cookies of the service's pages."""
        token = token or "S%d-%s" % (self.number(), hashlib.md5(name.encode("utf-8")).hexdigest()[:8])
        self.sessions[token] = name
        return token

    def make_friends(self, name, other):
        self.accounts[name]["friends"].append(other)
        self.accounts[other]["friends"].append(name)

    def set_account(self, name, **settings):
        self.accounts[name].update(settings)

    def add_album(self, owner, name, description="", webids=()):
        album_id = "A%d" % self.number()
        self.albums[album_id] = {"id": album_id, "owner": owner, "name": name, "description": description,
                                 "webids": list(webids)}
        return album_id

    def add_picture(self, owner, title="", sharemode=8, ext="jpg", image=b"", gid=0, album=""):
        webid = "W%016d" % self.number()
        self.pictures[webid] = {"webid": webid, "owner": owner, "gid": gid, "fsid": self.number(), "suffix": ext,
                                "osuffix": ext, "pictime": 1190000000, "tagtime": 1190000000, "title": title,
                                "ext": ext, "note": "", "place": "", "tags": "", "time": 1180000000,
                                "imgtime": 1190000000, "txttime": 1190000000, "classify": 0,
                                "sharemode": sharemode, "image": image}
        if album:
            self.albums[album]["webids"].append(webid)
        return webid

    def state(self, what):
        """A part of the state for the test to look at."""
        if what == "albums":
            return list(self.albums.values())
        if what == "pictures":
            return [dict(picture, image=len(picture["image"])) for picture in self.pictures.values()]
        return getattr(self, what)

    def image(self, webid):
        """The bytes the service holds for a picture."""
        return bytes(self.pictures[webid]["image"])

    # Helpers of the methods.

    def account_of(self, params, with_version=True):
        if with_version and params.text("ver") not in PROTOCOL_VERSIONS:
            raise fault(BAD_PARAMS, "unknown protocol version")
        name = self.sessions.get(params.text("authstring"))
        if name is None:
            raise fault(NOT_SIGNED_IN, "not signed in")
        return self.accounts[name]

    def own_album(self, account, album_id):
        album = self.albums.get(album_id)
        if album is None or album["owner"] != account["name"]:
            raise fault(NO_SUCH_ITEM, "no such album")
        return album

    def friend(self, account, friend_id):
        for name in account["friends"]:
            if self.accounts[name]["uid"] == friend_id:
                return self.accounts[name]
        raise fault(NO_SUCH_ITEM, "no such friend")

    @staticmethod
    def page(items, page, perpage):
        if page < 1 or perpage < 1:
            raise fault(BAD_PARAMS, "page and perpage count from 1")
        return items[(page - 1) * perpage:page * perpage]

    def pictures_of(self, owner, shared_only=False):
        return [picture for picture in self.pictures.values()
                if picture["owner"] == owner and (not shared_only or picture["sharemode"] in (6, 8))]

    @staticmethod
    def picture_entry(picture):
        return {key: picture[key] for key in ("gid", "webid", "fsid", "suffix", "osuffix", "pictime", "tagtime",
                                              "title")}

    # The service's methods: each takes its checked parameter and the listener the request came to.

    def login(self, params):
        params.text("ver")
        name = params.text("name")
        digest = params.text("password")
        params.done()
        account = self.accounts.get(name)
        if account is None:
            raise fault(UNKNOWN_USER, "unknown user")
        if hashlib.md5(account["password"].encode("utf-8")).hexdigest() != digest:
            raise fault(WRONG_PASSWORD, "wrong password")
        return {"authstring": self.sign_in(name)}

    def getuploadservers(self, params):
        params.none()
        if params.listener != "upload":
            raise fault(NO_SUCH_METHOD, "the upload host answers this")
        return {"ip": "127.0.0.1", "port": self.upload_port}

    def getuploadcapacity(self, params):
        account = self.account_of(params)
        params.done()
        return account["capacity"]

    def picupload(self, params, payload):
        if params.listener != "upload":
            raise fault(NO_SUCH_METHOD, "the upload server answers this")
        account = self.account_of(params)
        members = {name: params.text(name) for name in ("pic_albumid", "pic_webid", "pic_title", "pic_ext",
                                                         "pic_note", "pic_place", "pic_tags")}
        members.update({name: params.number(name) for name in ("pic_classify", "pic_sharemode", "pic_stsize",
                                                                "pic_gid", "pic_imgtime", "pic_txttime",
                                                                "pic_time")})
        # Only the upload control says where a picture comes from, and only one origin is known.
        if params.number("fromtype", required=False) not in (None, 1):
            raise fault(BAD_PARAMS, "unknown origin")
        params.done()
        if members["pic_stsize"] != len(payload):
            raise fault(BAD_PARAMS, "pic_stsize differs from the payload")
        if not account["upload_right"]:
            raise fault(NO_UPLOAD_RIGHT, "no upload right")
        if len(payload) > account["capacity"]:
            raise fault(NO_TRAFFIC_LEFT, "no capacity left")
        if members["pic_sharemode"] not in (1, 6, 8):
            raise fault(BAD_PARAMS, "unknown share mode")
        album = self.own_album(account, members["pic_albumid"]) if members["pic_albumid"] else None
        webid = members["pic_webid"]
        if webid:
            picture = self.pictures.get(webid)
            if picture is None or picture["owner"] != account["name"]:
                raise fault(NO_SUCH_ITEM, "no such picture")
        else:
            webid = self.add_picture(account["name"])
            picture = self.pictures[webid]
        account["capacity"] -= len(payload)
        gid = members["pic_gid"] or self.next_gid_range(1)[0]
        picture.update({"gid": gid, "title": members["pic_title"], "ext": members["pic_ext"],
                        "suffix": members["pic_ext"], "osuffix": members["pic_ext"], "note": members["pic_note"],
                        "place": members["pic_place"], "tags": members["pic_tags"], "time": members["pic_time"],
                        "imgtime": members["pic_imgtime"], "txttime": members["pic_txttime"],
                        "pictime": members["pic_imgtime"], "tagtime": members["pic_txttime"],
                        "classify": members["pic_classify"], "sharemode": members["pic_sharemode"],
                        # A view of the request's body, which it keeps: no copy of a large picture.
                        "image": payload})
        if album is not None and webid not in album["webids"]:
            album["webids"].append(webid)
        return {"gid": gid, "fsid": picture["fsid"], "suffix": picture["suffix"], "webid": webid}

    def picdownload(self, params):
        account = self.account_of(params)
        webid = params.text("webid")
        params.done()
        picture = self.pictures.get(webid)
        if picture is None:
            raise fault(NO_SUCH_ITEM, "no such picture")
        if picture["owner"] != account["name"]:
            if picture["owner"] not in account["friends"] and picture["sharemode"] != 8:
                raise fault(NO_SUCH_ITEM, "no such picture")
            if account["points"] <= 0:
                raise fault(NO_TRAFFIC_LEFT, "no points left")
            account["points"] -= 1
        faces = [{"xpos": v["xpos"], "ypos": v["ypos"], "xpos2": v["xpos2"], "ypos2": v["ypos2"], "vid": vid,
                  "personid": v["person"]}
                 for vid, v in sorted(self.vectors.items()) if v["gid"] == picture["gid"] and picture["gid"]]
        info = {"gid": picture["gid"], "pictime": picture["imgtime"], "tagtime": picture["txttime"],
                "time": picture["time"], "ext": picture["ext"], "note": picture["note"], "place": picture["place"],
                "tags": picture["tags"], "title": picture["title"]}
        return {"picinfo": info, "picimage": xmlrpc.client.Binary(bytes(picture["image"])), "traininfo": faces}

    def getscorenumber(self, params):
        account = self.account_of(params)
        params.done()
        return account["points"]

    def getgidscope(self, params):
        self.account_of(params)
        count = params.number("num")
        params.done()
        if count < 1:
            raise fault(BAD_PARAMS, "num counts from 1")
        first, last = self.next_gid_range(count)
        return {"from": first, "to": last}

    def next_gid_range(self, count):
        first = self.next_gid
        self.next_gid += count
        return first, self.next_gid - 1

    def runnotify(self, params):
        version = params.text("v")
        machine = params.text("i")
        marks = [element_struct("runnotify", mark, {"k": int, "t": int}) for mark in params.array("h")]
        params.done()
        self.notices.append({"v": version, "i": machine, "h": marks})
        return True

    def getalbums(self, params):
        account = self.account_of(params)
        params.done()
        return [{"id": a["id"], "name": a["name"], "description": a["description"], "webids": list(a["webids"])}
                for a in self.state("albums") if a["owner"] == account["name"]]

    def check_album_name(self, account, name, code, except_id=None):
        for album in self.albums.values():
            if album["owner"] == account["name"] and album["name"] == name and album["id"] != except_id:
                raise fault(code, "an album of that name exists")

    def newalbum(self, params):
        account = self.account_of(params)
        name = params.text("name")
        description = params.text("description")
        params.done()
        self.check_album_name(account, name, ALBUM_NAME_TAKEN)
        if sum(album["owner"] == account["name"] for album in self.albums.values()) >= account["album_limit"]:
            raise fault(TOO_MANY_ALBUMS, "too many albums")
        return self.add_album(account["name"], name, description)

    def editalbum(self, params):
        account = self.account_of(params)
        album = self.own_album(account, params.text("id"))
        name = params.text("name")
        description = params.text("description")
        params.done()
        self.check_album_name(account, name, ALBUM_NAME_TAKEN_ON_EDIT, album["id"])
        album.update({"name": name, "description": description})
        return True

    def delalbum(self, params):
        account = self.account_of(params)
        album = self.own_album(account, params.text("id"))
        params.done()
        del self.albums[album["id"]]
        return True

    def picture_ids(self, account, params, name):
        ids = params.array(name)
        for webid in ids:
            picture = self.pictures.get(webid) if isinstance(webid, str) else None
            if picture is None or picture["owner"] != account["name"]:
                raise fault(NO_SUCH_ITEM, "no such picture")
        return ids

    def addpicstoalbum(self, params):
        account = self.account_of(params)
        album = self.own_album(account, params.text("albumid"))
        ids = self.picture_ids(account, params, "picids")
        params.done()
        album["webids"] += [webid for webid in ids if webid not in album["webids"]]
        return True

    def delpicsfromalbum(self, params):
        account = self.account_of(params)
        album = self.own_album(account, params.text("albumid"))
        ids = self.picture_ids(account, params, "picids")
        params.done()
        album["webids"] = [webid for webid in album["webids"] if webid not in ids]
        return True

    def getwebpics(self, params):
        account = self.account_of(params)
        page, perpage = params.number("page"), params.number("perpage")
        params.done()
        pictures = self.pictures_of(account["name"])
        listed = self.page(pictures, page, perpage)
        # A test may have the service claim another total than its pages hold, and answer some pages, or those
        # past its last picture, with a fault in place of their pictures.
        if page in account.get("faulted_pages", ()) or (
                not listed and page > 1 and account.get("fault_past_last_page")):
            raise fault(BACKEND_ERROR, "no such page")
        return {"allcount": account.get("claimed_picture_count", len(pictures)),
                "piclist": [self.picture_entry(p) for p in listed]}

    def delwebpics(self, params):
        account = self.account_of(params)
        doomed = [element_struct("delwebpics", entry, {"fsid": int, "picid": str})
                  for entry in params.array("webids")]
        params.done()
        for entry in doomed:
            picture = self.pictures.get(entry["picid"])
            if picture is None or picture["owner"] != account["name"] or picture["fsid"] != entry["fsid"]:
                raise fault(NO_SUCH_ITEM, "no such picture")
        for entry in doomed:
            del self.pictures[entry["picid"]]
            for album in self.albums.values():
                if entry["picid"] in album["webids"]:
                    album["webids"].remove(entry["picid"])
        return True

    def getfriendlist(self, params):
        account = self.account_of(params)
        params.done()
        return [{"friendId": self.accounts[name]["uid"], "name": name} for name in account["friends"]]

    def getfriendalbums(self, params):
        account = self.account_of(params)
        friend = self.friend(account, params.number("friendid"))
        params.done()
        return [{"id": a["id"], "name": a["name"], "piccount": len(a["webids"])}
                for a in self.state("albums") if a["owner"] == friend["name"]]

    def getfriendwebpics(self, params):
        account = self.account_of(params)
        page, perpage = params.number("page"), params.number("perpage")
        friend = self.friend(account, params.number("friendid"))
        params.done()
        pictures = self.pictures_of(friend["name"], shared_only=True)
        return {"allcount": friend.get("claimed_picture_count", len(pictures)),
                "piclist": [self.picture_entry(p) for p in self.page(pictures, page, perpage)]}

    def getfriendalbumpics(self, params):
        account = self.account_of(params)
        album = self.albums.get(params.text("albumid"))
        page, perpage = params.number("page"), params.number("perpage")
        params.done()
        if album is None or album["owner"] not in account["friends"]:
            raise fault(NO_SUCH_ITEM, "no such album")
        pictures = [self.pictures[webid] for webid in album["webids"] if webid in self.pictures]
        return {"allcount": len(pictures),
                "piclist": [{"webid": p["webid"], "fsid": p["fsid"], "suffix": p["suffix"], "title": p["title"]}
                            for p in self.page(pictures, page, perpage)]}

    def sendfriendmessage(self, params):
        account = self.account_of(params)
        subject = params.text("subject")
        content = params.text("content")
        addressees = params.array("friendlist")
        params.done()
        if not subject:
            raise fault(EMPTY_SUBJECT, "the subject is empty")
        names = [self.friend(account, uid)["name"] if isinstance(uid, int) else None for uid in addressees]
        self.messages.append({"from": account["name"], "to": names, "subject": subject, "content": content})
        return True

    def uploadpvector(self, params):
        account = self.account_of(params)
        train = params.flag("trainflg")
        vectors = [element_struct("uploadpvector", v, {"gid": int, "xpos": int, "ypos": int,
                                                       "piclastchangetime": int, "xpos2": int, "ypos2": int,
                                                       "vector": xmlrpc.client.Binary})
                   for v in params.array("vectors")]
        params.done()
        answer = []
        for v in vectors:
            vid = "V%d" % self.number()
            self.vectors[vid] = {"owner": account["name"], "gid": v["gid"], "xpos": v["xpos"], "ypos": v["ypos"],
                                 "xpos2": v["xpos2"], "ypos2": v["ypos2"], "time": v["piclastchangetime"],
                                 "vector": v["vector"].data, "person": 0, "face": b"", "train": train,
                                 "confirmed": None}
            account["queue"].append(vid)
            answer.append({"vid": vid, "gid": v["gid"], "xpos": v["xpos"], "ypos": v["ypos"],
                           "piclastchangetime": v["piclastchangetime"]})
        return answer

    def own_vector(self, account, vid):
        vector = self.vectors.get(vid)
        if vector is None or vector["owner"] != account["name"]:
            raise fault(NO_SUCH_ITEM, "no such vector")
        return vector

    def trainpvector(self, params):
        account = self.account_of(params)
        trains = [element_struct("trainpvector", t, {"vid": str, "personname": str}) for t in params.array("trains")]
        params.done()
        answer = []
        for train in trains:
            vector = self.own_vector(account, train["vid"])
            key = (account["name"], train["personname"])
            if key not in self.persons:
                self.persons[key] = self.number()
                self.person_names[self.persons[key]] = key
            vector["person"] = self.persons[key]
            answer.append({"personname": train["personname"], "personid": vector["person"]})
        self.recognise_again(account)
        return answer

    def recognise_again(self, account):
        """What the service learnt may name the faces it could not: every unnamed vector of the account that the
        user did not reject goes back into the recognition queue."""
        for vid, vector in sorted(self.vectors.items()):
            if (vector["owner"] == account["name"] and not vector["person"] and vector["confirmed"] is not False
                    and vid not in account["queue"]):
                account["queue"].append(vid)

    def getrecog(self, params):
        """Works through one queued vector per call: a vector whose features equal those of a named one is
        recognised as that person. "running" tells whether vectors are still queued. Training queues the unnamed
        vectors again."""
        account = self.account_of(params)
        everything = params.flag("getall")
        params.done()
        if account["queue"]:
            vid = account["queue"].pop(0)
            vector = self.vectors.get(vid)
            for other_id, other in sorted(self.vectors.items()):
                if (vector is not None and other_id != vid and other["owner"] == account["name"]
                        and other["person"] and other["vector"] == vector["vector"]):
                    vector["person"] = other["person"]
                    account["results"].append(vid)
                    break
        results = account["results"] if everything else account["results"][account["delivered"]:]
        account["delivered"] = len(account["results"])
        answer = []
        for vid in results:
            vector = self.vectors.get(vid)
            if vector is not None and vector["person"] in self.person_names:
                answer.append({"vid": vid, "personid": vector["person"],
                               "personname": self.person_names[vector["person"]][1]})
        return {"resultlist": answer, "running": bool(account["queue"])}

    def istrain(self, params):
        account = self.account_of(params)
        params.done()
        return account["training"]

    def confirmrecog(self, params):
        account = self.account_of(params)
        checks = [element_struct("confirmrecog", c, {"vid": str, "check": bool}) for c in params.array("vids")]
        params.done()
        for check in checks:
            vector = self.own_vector(account, check["vid"])
            vector["confirmed"] = check["check"]
            if not check["check"]:
                vector["person"] = 0
        return True

    def uploadface(self, params):
        account = self.account_of(params)
        faces = [element_struct("uploadface", f, {"vid": str, "faceimage": xmlrpc.client.Binary})
                 for f in params.array("faces")]
        params.done()
        for face in faces:
            self.own_vector(account, face["vid"])["face"] = face["faceimage"].data
        return True

    def delvector(self, params):
        account = self.account_of(params)
        vids = params.array("vids")
        params.done()
        for vid in vids:
            if not isinstance(vid, str):
                raise fault(BAD_PARAMS, "delvector: vector ids are strings")
            self.own_vector(account, vid)
        for vid in vids:
            del self.vectors[vid]
        return True

    def deletefacename(self, params):
        account = self.account_of(params)
        person = params.number("id")
        params.done()
        owner_and_name = self.person_names.get(person)
        if owner_and_name is None or owner_and_name[0] != account["name"]:
            raise fault(NO_SUCH_ITEM, "no such person")
        del self.person_names[person]
        del self.persons[owner_and_name]
        for vector in self.vectors.values():
            if vector["person"] == person:
                vector["person"] = 0
        return True

    def search(self, params):
        """The face search of the face search library and the program's star search: a session id for the search and an id per face, the same
        id for a face (md5 token) that was searched before."""
        search_id = params.text("searchid")
        for name in ("htmlurl", "imgurl", "imgpath"):
            params.text(name)
        # The page's address comes from the face search library; the program's star search has no page.
        params.text("mlturl", required=False)
        faces = [element_struct(SEARCH_METHOD, v, {"point1": str, "vector": xmlrpc.client.Binary,
                                                   "face": xmlrpc.client.Binary, "md5": str})
                 for v in params.array("vectors")]
        params.done()
        answer = []
        for face in faces:
            known = face["md5"] in self.searched_faces
            face_id = self.searched_faces.setdefault(face["md5"], self.number())
            answer.append({"md5": face["md5"], "new": 0 if known else 1, "id": face_id})
        self.searches.append(search_id)
        return {"sid": "S%d" % self.number(), "vecid": answer}

    def call(self, method, params, listener, payload):
        name = method[len(PREFIX):] if method.startswith(PREFIX) else None
        function = getattr(self, name, None) if name in SERVICE_METHODS else None
        if method == SEARCH_METHOD:
            function = self.search
        if function is None:
            raise fault(NO_SUCH_METHOD, "method not found: " + method)
        checked = Params(method, params, listener)
        with self.lock:
            return function(checked, payload) if name == "picupload" else function(checked)


SERVICE_METHODS = {"login", "getuploadservers", "getuploadcapacity", "picupload", "picdownload", "getscorenumber",
                   "getgidscope", "runnotify", "getalbums", "newalbum", "editalbum", "delalbum", "addpicstoalbum",
                   "delpicsfromalbum", "getwebpics", "delwebpics", "getfriendlist", "getfriendalbums",
                   "getfriendwebpics", "getfriendalbumpics", "sendfriendmessage", "uploadpvector", "trainpvector",
                   "getrecog", "istrain", "confirmrecog", "uploadface", "delvector", "deletefacename"}
# The face search library's one method.
SEARCH_METHOD = "mirelto.bar.search"
SETUP_CALLS = {"add_account", "sign_in", "make_friends", "set_account", "add_album", "add_picture", "state",
               "image"}


class Script:
    def __init__(self, kind, argument, close):
        self.kind = kind
        self.argument = argument
        self.close = close
        # A value is read once, when the test sets it: a benchmark's answer of thousands of entries would
        # otherwise be parsed again for each reply. A literal that cannot be read refuses the command.
        self.value = to_xmlrpc(ast.literal_eval(argument.decode("utf-8"))) if kind == "value" else None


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


def read_call(text):
    """The parameters and the method name of a call, as xmlrpc.client.loads gives them. The parser hands over
    character data in large pieces instead of line by line: a base64 member of a feature record is hundreds of
    lines."""
    unmarshaller = xmlrpc.client.Unmarshaller(use_builtin_types=False)
    parser = xml.parsers.expat.ParserCreate()
    parser.buffer_text = True
    parser.buffer_size = 1 << 20
    parser.StartElementHandler = unmarshaller.start
    parser.EndElementHandler = unmarshaller.end
    parser.CharacterDataHandler = unmarshaller.data
    unmarshaller.xml(None, None)  # expat hands over text, not bytes
    parser.Parse(text, True)
    return unmarshaller.close(), unmarshaller.getmethodname()


def describe(value):
    """A canonical text of a value, in the same literal notation."""
    if isinstance(value, xmlrpc.client.Binary):
        return repr(value.data)
    if isinstance(value, xmlrpc.client.DateTime):
        return repr(("dateTime.iso8601", value.value))
    if isinstance(value, (list, tuple)):
        return "[" + ", ".join(describe(v) for v in value) + "]"
    if isinstance(value, dict):
        return "{" + ", ".join(describe(k) + ": " + describe(v) for k, v in value.items()) + "}"
    return repr(value)


class Hold:
    """The requests for one method or file path that the test keeps waiting; counted under the state's lock."""

    def __init__(self):
        self.released = threading.Event()
        self.dropped = False  # released by a reset: the held requests end without an answer
        self.waiting = 0
        self.hung_up = 0

    def release(self, dropped=False):
        self.dropped = dropped
        self.released.set()


class State:
    def __init__(self):
        self.lock = threading.Lock()
        self.scripts = {}
        self.files = {}
        self.holds = {}  # method or file path -> Hold
        self.released = {}  # the last released Hold of each, for its counts
        self.records = []
        self.connections = 0
        self.closed = set()  # the numbers of the connections the double has closed
        self.bytes_per_second = 0
        self.recording = True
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
            if self.recording:
                self.records.append(fields)


STATE = State()


class RecordingReader:
    """Keeps every header byte the request parser reads, so that the record holds the request exactly as sent.
    Bodies are read past it, whole, without another copy of a large picture."""

    def __init__(self, stream):
        self.stream = stream
        self.taken = bytearray()

    def readline(self, *args):
        line = self.stream.readline(*args)
        self.taken += line
        return line

    def read(self, *args):
        return self.stream.read(*args)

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
        self.server.connection_ids[self.request] = self.connection_id
        self.status_sent = False  # by a held reply, before the wait

    def send_response_only(self, code, message=None):
        if self.status_sent:
            self.status_sent = False
            return
        super().send_response_only(code, message)

    def wait_while_held(self, key):
        """Keeps the request waiting while its method or path is held; the reply's status line and a growing
        header line keep the connection busy meanwhile. True when the reply is to go on."""
        with STATE.lock:
            hold = STATE.holds.get(key)
            if hold is None:
                return True
            hold.waiting += 1
        hung_up = False
        try:
            self.wfile.write(b"HTTP/1.1 200 OK\r\nX-Held: ")
            ticked = time.monotonic()
            while not hold.released.wait(HOLD_POLL_SECONDS):
                if self.client_hung_up():
                    raise ConnectionResetError()
                if time.monotonic() - ticked >= HOLD_TICK_SECONDS:
                    self.wfile.write(b".")
                    ticked = time.monotonic()
            if not hold.dropped:
                self.wfile.write(b"\r\n")
        except OSError:
            hung_up = True
        with STATE.lock:
            hold.waiting -= 1
            hold.hung_up += hung_up
        if hung_up or hold.dropped:
            self.close_connection = True
            return False
        self.status_sent = True
        return True

    def client_hung_up(self):
        """Whether the client has closed the connection: it sends nothing while it waits for a reply."""
        if isinstance(self.connection, ssl.SSLSocket):
            return False  # its closing shows when a byte of the reply cannot be written
        readable, _, _ = select.select([self.connection], [], [], 0)
        return bool(readable) and self.connection.recv(1, socket.MSG_PEEK) == b""

    def log_message(self, format, *args):
        pass

    def read_body(self, length):
        """The body, at the rate the test asks for while it is read; shorter when the client gave up half-way,
        with reset_by_client set when it reset the connection instead of ending it."""
        body = bytearray()
        self.reset_by_client = False
        while len(body) < length:
            rate = STATE.bytes_per_second
            try:
                data = self.rfile.read(min(max(1, rate // 100), length - len(body)) if rate else length - len(body))
            except ConnectionResetError:
                self.reset_by_client = True
                break
            if not data:
                break
            body += data
            if rate:
                time.sleep(len(data) / rate)
        return bytes(body)

    def take_head(self):
        head = bytes(self.rfile.taken)
        self.rfile.taken.clear()
        return head

    def do_GET(self):
        STATE.record([str(self.connection_id), self.listener(), self.requestline, self.header_text(),
                      self.take_head(), "get", "0", "", "", "", "", ""])
        if not self.wait_while_held(self.path):
            return
        with STATE.lock:
            answer = STATE.files.get(self.path)
        self.send_file(answer)

    def send_file(self, answer):
        if answer is not None and answer[0] == "stall":
            STATE.never.wait()
            return
        if answer is None:
            answer = ("404", b"not found", "Content-Type: application/octet-stream\r\n", 0)
        status, body, headers, tick = answer
        if status.startswith("cut:"):
            # The whole body is announced, a part of it sent, and the connection closed.
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body[:int(status[4:])])
            self.wfile.flush()
            self.close_connection = True
            return
        if status == "unsized" or status.startswith("unsized-cut:"):
            self.send_unsized(body, len(body) if status == "unsized" else int(status[len("unsized-cut:"):]))
            return
        drops = status.startswith("drop:")
        self.send_response(int(status[5:] if drops else status))
        for line in headers.split("\r\n"):
            if line:
                name, _, value = line.partition(":")
                self.send_header(name, value.strip())
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        step = tick or max(1, len(body))
        try:
            for sent in range(0, len(body), step):
                if sent:
                    time.sleep(0.1)
                self.wfile.write(body[sent:sent + step])
                self.wfile.flush()
        except OSError:  # the client gave up on a body sent slowly
            self.close_connection = True
        if drops:
            self.close_connection = True

    def send_unsized(self, body, sent):
        """A body whose end only the end of the connection tells: said properly when all of it went, else cut."""
        self.send_response(200)
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body[:sent])
        self.wfile.flush()
        self.close_connection = True
        if not isinstance(self.connection, ssl.SSLSocket):
            return
        try:
            if sent == len(body):
                self.connection.unwrap()
            else:
                self.connection.shutdown(socket.SHUT_RDWR)
        except (OSError, ValueError):  # the client went first
            pass

    def do_CONNECT(self):
        STATE.record([str(self.connection_id), self.listener(), self.requestline, self.header_text(),
                      self.take_head(), "connect", "0", "", "", "", "", ""])
        host, _, port = self.path.rpartition(":")
        if host not in ("127.0.0.1", "localhost") or not port.isdigit():
            self.send_error(403)
            return
        upstream = socket.create_connection(("127.0.0.1", int(port)))
        self.wfile.write(b"HTTP/1.1 200 Connection established\r\n\r\n")
        self.wfile.flush()
        ends = [self.connection, upstream]
        try:
            while True:
                readable, _, _ = select.select(ends, [], [])
                for end in readable:
                    data = end.recv(65536)
                    if not data:
                        return
                    (upstream if end is self.connection else self.connection).sendall(data)
        except OSError:
            pass
        finally:
            upstream.close()
            self.close_connection = True

    def listener(self):
        return str(self.server.server_address[1])

    def header_text(self):
        return "".join("%s: %s\n" % item for item in self.headers.items())

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        head = self.take_head()
        body = self.read_body(length)
        with STATE.lock:
            page = STATE.files.get(self.path.partition("?")[0])
        if page is not None:
            # A form posted to a page of the web host, as a browser signs in: recorded with its body.
            STATE.record([str(self.connection_id), self.listener(), self.requestline, self.header_text(),
                          head + body, "form", "0", "", body, "", "", ""])
            self.send_file(page)
            return
        mode, kind, xml, payload = "text", 0, body, b""
        method, params, error = "", (), ""
        if len(body) < length:
            error = "incomplete body: %d of %d bytes%s" % (len(body), length,
                                                           ", connection reset" if self.reset_by_client else "")
        elif self.headers.get("Content-Type") == "application/octet-stream":
            mode = "binary"
            kind, xml_length, payload_length, _ = struct.unpack(">IIII", body[:16])
            xml = body[16:16 + xml_length]
            payload = memoryview(body)[16 + xml_length:16 + xml_length + payload_length]
        if not error:
            try:
                params, method = read_call(xml)
            except Exception as exception:  # the record tells the test what could not be read
                error = "%s: %s" % (type(exception).__name__, exception)
        # A benchmark's thousands of requests are not described: the text of their parameters costs more than
        # reading them.
        if STATE.recording:
            STATE.record([str(self.connection_id), self.listener(), self.requestline, self.header_text(),
                          head + body, mode, str(kind), xml, bytes(payload), method or "", describe(list(params)),
                          error])
        if len(body) < length:
            self.close_connection = True
            return
        listener = "upload" if self.server.server_address[1] == STATE.service.upload_port else "rpc"
        if self.wait_while_held(method):
            self.answer(STATE.script_for(method), method, params, error, listener, payload)

    def answer(self, script, method, params, error, listener, payload):
        if script is not None and script.kind == "stall":
            STATE.never.wait()
            return
        if script is not None and script.kind == "trickle":
            try:
                for at in range(len(script.argument)):
                    self.wfile.write(script.argument[at:at + 1])
                    self.wfile.flush()
                    time.sleep(0.1)
            except OSError:  # the client gave up
                self.close_connection = True
            return
        if script is not None and script.kind == "raw":
            self.wfile.write(script.argument)
            self.wfile.flush()
            self.after_reply(script)
            return
        if error:
            text = xmlrpc.client.dumps(xmlrpc.client.Fault(-32700, error))
        else:
            text = self.reply_text(script, method, params, listener, payload)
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

    @staticmethod
    def reply_text(script, method, params, listener, payload):
        try:
            if script is None:
                value = STATE.service.call(method, params, listener, payload)
            elif script.kind == "fault":
                code, _, text = script.argument.decode("utf-8").partition(" ")
                raise xmlrpc.client.Fault(int(code), text)
            elif script.kind == "echo":
                value = params[0]
            else:
                value = script.value
            return xmlrpc.client.dumps((value,), methodresponse=True, allow_none=False)
        except xmlrpc.client.Fault as raised:
            return xmlrpc.client.dumps(raised)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, *args):
        super().__init__(*args)
        self.connection_ids = {}  # socket -> its connection's number, while it is open

    def shutdown_request(self, request):
        """Closes the connection, and counts it closed only then."""
        connection = self.connection_ids.pop(request, None)
        super().shutdown_request(request)
        if connection is not None:
            with STATE.lock:
                STATE.closed.add(connection)

    def handle_error(self, request, client_address):
        """A client that refuses the certificate, or goes away, is no error of the double's."""
        if not isinstance(sys.exc_info()[1], OSError):
            super().handle_error(request, client_address)


def secure_server(certificate, key):
    """A server whose connections speak TLS; each shakes hands in its own thread, on its first read."""
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(certificate, key)
    server = Server(("127.0.0.1", 0), Handler)
    server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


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


def run_command(fields, upload_port):
    """The reply fields of one command of the test."""
    command = fields[0].decode("utf-8")
    if command == "script":
        method, kind, argument, close = fields[1].decode("utf-8"), fields[2].decode("utf-8"), fields[3], fields[4]
        try:
            script = Script(kind, argument, close.decode("utf-8"))
        except (ValueError, SyntaxError) as error:
            return ["unreadable value: %s" % error]
        with STATE.lock:
            STATE.scripts[method] = script
    elif command == "file":
        with STATE.lock:
            STATE.files[fields[1].decode("utf-8")] = (fields[2].decode("utf-8"), fields[3],
                                                      fields[4].decode("utf-8"), int(fields[5]))
    elif command == "tls":
        server = secure_server(fields[1].decode("utf-8"), fields[2].decode("utf-8"))
        return ["ok", str(server.server_address[1])]
    elif command == "slow":
        STATE.bytes_per_second = int(fields[1])
    elif command == "record":
        STATE.recording = fields[1] == b"1"
    elif command in ("hold", "release", "held"):
        key = fields[1].decode("utf-8")
        with STATE.lock:
            hold = STATE.holds.get(key)
            if command == "hold" and hold is None:
                STATE.holds[key] = Hold()
            elif command == "release" and hold is not None:
                hold.release()
                del STATE.holds[key]
                STATE.released[key] = hold
            elif command == "held":
                hold = hold or STATE.released.get(key)
                return ["ok", str(hold.waiting if hold else 0), str(hold.hung_up if hold else 0)]
    elif command == "service":
        call = fields[1].decode("utf-8")
        if call not in SETUP_CALLS:
            return ["unknown service call " + call]
        with STATE.service.lock:
            return ["ok", describe(getattr(STATE.service, call)(**ast.literal_eval(fields[2].decode("utf-8"))))]
    elif command == "closed":
        with STATE.lock:
            return ["ok", "1" if int(fields[1]) in STATE.closed else "0"]
    elif command == "requests":
        with STATE.lock:
            records = list(STATE.records)
        return [str(len(records))] + [field for record in records for field in record]
    elif command == "reset":
        with STATE.lock:
            for hold in STATE.holds.values():
                hold.release(dropped=True)
            STATE.holds.clear()
            STATE.released.clear()
            STATE.scripts.clear()
            STATE.files.clear()
            STATE.records.clear()
            STATE.bytes_per_second = 0
            STATE.recording = True
            STATE.service = Service()
            STATE.service.upload_port = upload_port
    else:
        return ["unknown command " + command]
    return ["ok"]


def main():
    # Each connection is served by a thread of its own, which waits for the interpreter lock before it reads the
    # request: with the default switch interval that wait is up to 5 ms a connection.
    sys.setswitchinterval(0.0002)
    servers = [Server(("127.0.0.1", 0), Handler) for _ in range(2)]
    for server in servers:
        threading.Thread(target=server.serve_forever, daemon=True).start()
    rpc_port, upload_port = (server.server_address[1] for server in servers)
    STATE.service.upload_port = upload_port
    channel = Channel()
    channel.send([str(rpc_port), str(upload_port)])
    while True:
        fields = channel.receive()
        if fields is None or fields[0] == b"quit":
            break
        channel.send(run_command(fields, upload_port))
    for server in servers:
        server.server_close()


if __name__ == "__main__":
    main()

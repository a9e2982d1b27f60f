#pragma once
// The records of the upload control: an upload server, a queued picture, one picture's upload request and its
// answer, a web album, one handled picture's outcome, and the thumbnail list's view of a picture. Text fields
// hold at most the characters their comments give; the code that fills them cuts longer texts.

#include "CString.h"
#include "WinTypes.h"

#include <string>
#include <vector>

// View permissions of an uploaded picture.
constexpr int kSharePublic = 8;
constexpr int kShareFriends = 6;
constexpr int kSharePrivate = 1;

// Size options of a queued picture.
constexpr int kSizeOriginal = 0;
constexpr int kSizeLimit1024 = 1;

// One answer of getuploadservers.
struct UploadServerRecord {
    std::string ip; // at most 260 bytes
    int port = 0;
};

// One picture chosen for upload.
struct UploadItem {
    CString path; // 260
    int pictureId = 0; // PIC_ID in the main program's catalogue, 0 when not catalogued
    int sizeOption = kSizeLimit1024;
    CString albumId; // 20
    int category = 0; // 0..7
    int shareMode = kSharePublic;
    CString tags; // 255, as typed
    int rotation = 0; // 0 none, 1 a quarter turn right, 2 a half turn, 3 a quarter turn left
    int height = 0; // measured by the thumbnail loader, 0 when not measured
    int width = 0;

    void Clear() { *this = UploadItem(); }
};

// One picture for picupload.
struct UploadRequest {
    CString albumId; // 20
    int gid = 0; // sent as "pic_gid"; never set
    CString extension; // 3: "jpg", "bmp", "gif" or "png"
    CString title; // 60
    int time = 0; // shooting date: local midnight, seconds since 1970; 0 without a date
    CString place; // 60
    CString tags; // 255, blank-separated
    CString note; // 255
    int imageTime = 0; // "pic_imgtime"
    int textTime = 0; // "pic_txttime"
    CString webId; // 18; "pic_webid", never set
    int pictureId = 0;
    CString path; // 260
    int width = 0; // size used for the 1024 limit
    int height = 0;
    std::vector<BYTE> bytes; // what is sent: the file itself or its re-encoded copy
    int category = 0;
    int shareMode = kSharePublic;
};

// One answer of picupload.
struct UploadResult {
    int gid = 0;
    CString webId; // 18
    int fsid = 0;
    CString suffix; // 255
    CString title; // the first 20 characters of the request's title
    int pictureId = 0;
};

struct UploadAlbumRecord {
    CString id; // 20, as the service sends it
    CString name; // 20
    CString description; // 1024
    CString password; // 20; kept by the new-album dialog, never sent
};

// Outcome statuses and codes of one handled picture.
constexpr int kOutcomeQueued = 0;
constexpr int kOutcomeUploaded = 100;
constexpr int kOutcomeFailed = -1;
constexpr int kOutcomeInitial = -2;
constexpr int kOutcomeFileMissing = 1100;
constexpr int kOutcomeCannotConvert = 1101;
constexpr int kOutcomeCannotOpen = 1103;
constexpr int kOutcomeNoServiceResult = 1304;

struct UploadOutcome {
    int pictureId = 0;
    CString path;
    int status = kOutcomeInitial;
    int code = 0;
};

// One picture of a thumbnail list.
struct ThumbItem {
    int inListMark = 0; // 1 while the picture is in the upload list or queued: the check badge
    int secondMark = 0; // set with the first when the picture is chosen
    int uploadMark = 0; // 0 none, 1 uploaded by the control, 2 by the program, 3 by both
    int pictureId = 0; // PIC_ID in the program's catalogue, 0 when not catalogued
    int rotation = 0; // quarter turns right: 0..3
    int width = 0; // measured by the loader, 0 until then or when the picture cannot be read
    int height = 0;
    CString name; // the file's name, the item's label
    CString path; // the folder joined with the name
};

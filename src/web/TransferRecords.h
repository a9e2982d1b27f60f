#pragma once
// What the sign-in finds out about the upload servers, what one picture upload sends, and what one picture
// download brings.

#include "CString.h"

#include <cstdint>
#include <string>
#include <vector>

struct UploadServerInfo {
    static constexpr std::size_t kAddressLength = 260;

    std::string address; // as the service wrote it, byte for byte
    std::int32_t port = 0;
};

// Everything one picture upload sends. The catalogue fills the picture's own fields; the upload worker the
// bytes, the type and the choices of the job.
struct PictureUploadInfo {
    static constexpr int kExtensionLength = 3;
    static constexpr int kWebTitleLength = 60;
    static constexpr int kPlaceLength = 60;
    static constexpr int kTagsLength = 255;
    static constexpr int kNoteLength = 255;

    std::int32_t gid = 0; // the picture's web id number, from the catalogue's id range when it had none
    CString extension; // the first three characters of the file's extension ("jpeg" goes as "jpe")
    CString webTitle;
    std::int32_t pictureTime = 0; // the picture's date
    CString place;
    CString tags; // the name of its tag
    CString note;
    std::int32_t webChangeTime = 0;
    std::int32_t webTagTime = 0;
    CString webId; // of the copy already on the service; empty for a new picture
    std::int32_t pictureId = 0; // the catalogue's PIC_ID; not sent, it tells the answers apart
    CString path;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> data; // the bytes to send
    bool dataFromEncoder = false; // re-encoded by the image library rather than read from the file
    std::int32_t category = 0;
    std::int32_t shareMode = 0; // 1 private, 6 friends, 8 public

    // Empties the catalogue's fields, gid to width; the rest is filled anew for every picture.
    void Clear();
};

// One picture handed to the upload, with the album it goes to (empty: none).
struct UploadSendItem {
    static constexpr int kAlbumIdLength = 20;

    CString albumId;
    PictureUploadInfo picture;
};

// One face box of a downloaded picture, as the service knows it.
struct DownloadedFace {
    std::int32_t xpos = 0;
    std::int32_t ypos = 0;
    std::int32_t xpos2 = 0;
    std::int32_t ypos2 = 0;
    CString text; // empty: the download gives no name
    std::int32_t personId = 0;
    CString vid;
};

// One downloaded picture: the download worker makes it, the download fills it and the catalogue's import
// takes it. The texts have the widths of the same fields of PictureUploadInfo.
struct DownloadedPicture {
    std::uint8_t jobFlag = 0; // from the download job
    std::vector<std::uint8_t> bytes; // the picture file as the service sent it
    std::int32_t gid = 0;
    CString extension;
    CString webTitle;
    std::int32_t pictureTime = 0;
    CString place;
    CString tags;
    CString note;
    std::int32_t webChangeTime = 0;
    std::int32_t webTagTime = 0;
    CString webId; // the web id the download was made for
    std::int32_t pictureId = 0;
    CString path;
    std::int32_t width = 0;
    std::vector<DownloadedFace> faces;
};

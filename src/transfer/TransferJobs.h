#pragma once
// The queued pictures of the transfer manager and the progress records its workers leave for the transfer
// window.

#include "CString.h"

#include <cstdint>

// One picture of the catalogue to send to the user's web space.
struct UploadJob {
    static constexpr int kAlbumIdLength = 20;
    static constexpr int kTagLength = 60;

    std::int32_t pictureId = 0; // PICTURE_INFO.PIC_ID
    std::int32_t sizeOption = 1; // 1: reduced to 1024 pixels on its longer side when longer; 0: kept
    std::int32_t keepAnswer = 0; // 0: forget the answer about pictures already on the service before this job
    CString albumId; // the web album to put the picture in; empty: none
    std::int32_t category = 0;
    std::int32_t shareMode = 8; // 1 private, 6 friends, 8 public
    CString tag; // added to the picture's tag before it is sent
};

// One web picture to bring into the catalogue.
struct DownloadJob {
    static constexpr int kWebIdLength = 18;
    static constexpr int kAlbumNameLength = 64;
    static constexpr int kTitleLength = 260;

    CString webId;
    CString targetFolder; // the disk folder the picture is stored in
    CString albumName; // the local album to add it to
    std::int32_t addToAlbum = 0;
    std::int32_t keepAnswer = 0; // 0: forget the answer about pictures already in the folder before this job
    std::uint8_t costsPoints = 0; // 1: a friend's picture, whose download spends a point
    CString title; // shown in the transfer window
};

// Progress of a transfer row: waiting, 0 to 99 under way, done, failed.
constexpr std::int32_t kTransferWaiting = -2;
constexpr std::int32_t kTransferFailed = -1;
constexpr std::int32_t kTransferStarted = 0;
constexpr std::int32_t kTransferDone = 100;

// Codes of the progress records and of the early ends of a run (message WM_TRANSFER_STOPPED).
constexpr std::int32_t kTransferCodeNone = 0;
constexpr std::int32_t kTransferTransportFailed = 1000;
constexpr std::int32_t kTransferServiceFault = 1002;
constexpr std::int32_t kUploadFileMissing = 1100;
constexpr std::int32_t kUploadFileUnusable = 1101;
constexpr std::int32_t kTransferCatalogueFailed = 1102;
constexpr std::int32_t kUploadFileUnreadable = 1103;
constexpr std::int32_t kUploadCapacityUsedUp = 1300;
constexpr std::int32_t kUploadAlreadyOnService = 1301;
constexpr std::int32_t kDownloadPointsUsedUp = 1302;
constexpr std::int32_t kDownloadPictureCode = 1303;
constexpr std::int32_t kUploadNotAccepted = 1304;
constexpr std::int32_t kDownloadsCancelled = 1305;
constexpr std::int32_t kUploadsCancelled = 1306;
// A downloaded picture that could not be stored: no file, no row.
constexpr std::int32_t kDownloadNotStored = 1307;

struct UploadStatus {
    std::int32_t pictureId = 0;
    CString pictureName; // left empty by the worker
    std::int32_t progress = kTransferWaiting;
    std::int32_t code = kTransferCodeNone;
    UploadJob job; // cleared in the worker's records
};

struct DownloadStatus {
    CString webId;
    CString title; // empty in the worker's records
    CString secondText; // always empty
    std::int32_t progress = kTransferWaiting;
    std::int32_t code = kTransferCodeNone;
    DownloadJob job; // cleared in the worker's records
};

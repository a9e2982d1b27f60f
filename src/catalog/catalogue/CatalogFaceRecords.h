#pragma once
// What the face operations of the catalogue take and give: the faces of one picture on their way in and out,
// the selection a face search is asked for, and the records exchanged with the web service's face jobs. They
// only travel inside the program, so texts are strings and byte runs are vectors or borrowed spans.

#include "CString.h"
#include "WinTypes.h"

#include <span>
#include <vector>

// One face to store: its box in pixels of the full-size picture, its JPEG crop and its feature record. The
// bytes are borrowed for the call. A face is stored only when it has both.
struct FaceToStore {
    RECT box;
    std::span<const BYTE> crop;
    std::span<const BYTE> feature;
};

// One stored face read back: its box and the bytes of its crop and feature record (empty when its range could
// not be read).
struct StoredFace {
    RECT box;
    std::vector<BYTE> crop;
    std::vector<BYTE> feature;
};

// The stored faces of one picture, as the main window and the picture editor draw them.
struct PictureFaces {
    int pictureId = 0;
    std::vector<StoredFace> faces;
};

// One element of the selection whose faces are to be searched: a disk folder (kind 0, with its path as
// catalogued, ending with a separator) or a picture (any other kind).
struct FaceSearchSelectionItem {
    static constexpr int kFolder = 0;
    static constexpr int kPicture = 1;
    int id = 0;
    int kind = kPicture;
    CString path;
};

// --- The web service's face jobs. A face's TRAIN_INFO row says where it stands with the service: its vector id
// (V_ID), whether its crop was sent (V_FUP), the action still to send (V_ACT) and the last outcome (V_STATUS).

// V_ID of a face whose feature record the service does not hold yet.
inline constexpr char16_t kNoVectorId[] = u"NULL";

// V_ACT.
constexpr int kFaceActionNone = 0;
constexpr int kFaceActionTrain = 1;
constexpr int kFaceActionReject = 2;
constexpr int kFaceActionConfirm = 3;
constexpr int kFaceActionDeleted = 4;

// V_STATUS.
constexpr int kFaceStatusNew = 0;
constexpr int kFaceStatusTrained = 1;
constexpr int kFaceStatusRejected = 2;
constexpr int kFaceStatusConfirmed = 3;
// The service recognised the face as a person; the user has yet to confirm or reject it.
constexpr int kFaceStatusRecognised = 5;

// One face whose feature record can be sent: its picture's web id and the face box in ten-thousandths of the
// picture's width and height.
struct FaceUploadRecord {
    int faceId = 0;
    int pictureWebId = 0;
    int x1 = 0;
    int y1 = 0;
    // PIC_MODYTIME of the picture's web row.
    int pictureChangeTime = 0;
    int x2 = 0;
    int y2 = 0;
    int reserved = 0;
    // The range of the feature record in the face-feature blob file.
    int featureOffset = 0;
    int featureLength = 0;
};

// One face whose crop can be sent; the caller reads the crop from the face blob file.
struct FaceImageRecord {
    int faceId = 0;
    CString vectorId;
    int cropLength = 0;
    int cropOffset = 0;
};

// The person to train the service's vector with; empty for a face without a cached person.
struct VectorTrainingRecord {
    CString vectorId;
    CString personName;
};

// The service accepted the action sent for a vector; the face takes this status.
struct VectorActionResult {
    CString vectorId;
    int status = 0;
};

struct PersonWebIdRecord {
    int personWebId = 0;
    CString personName;
};

// The service recognised the face of a vector as a person it knows.
struct RecognitionRecord {
    CString vectorId;
    int personWebId = 0;
    CString personName;
};

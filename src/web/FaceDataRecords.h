#pragma once
// What the face data methods send and what they read back. Recognition is the service's work: the program
// uploads each face's feature record and crop, names faces, confirms or rejects what the service recognised
// and fetches its results.

#include "CString.h"

#include <cstdint>
#include <string>
#include <vector>

// The service's id text of one uploaded face, at most this long as the program keeps it.
constexpr int kVectorIdLength = 20;
constexpr int kPersonNameLength = 20;

// One face to upload. The box is in ten-thousandths of the picture's width and height.
struct FaceVectorItem {
    std::int32_t faceId = 0;
    std::int32_t gid = 0;
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;
    std::int32_t changeTime = 0;
    std::int32_t x2 = 0;
    std::int32_t y2 = 0;
    std::vector<std::uint8_t> features; // the face's stored feature record
    std::int32_t featureOffset = 0; // where the catalogue keeps it
};

// One face of a star search: where its box begins ("%04d,%04d" in ten-thousandths of the picture's width and
// height, empty when the picture's size is unknown), its feature record and its JPEG crop.
struct StarSearchFace {
    CString corner;
    std::vector<std::uint8_t> features;
    std::vector<std::uint8_t> crop;
};

// A star search: the search's id (32 lower-case hexadecimal digits), the picture's full path and its faces.
struct StarSearchRequest {
    std::string searchId;
    CString picturePath;
    std::vector<StarSearchFace> faces;
};

// One face crop to upload: the face's 128 x 128 JPEG.
struct FaceImageItem {
    std::int32_t faceId = 0;
    CString vectorId;
    std::vector<std::uint8_t> image;
    std::int32_t imageOffset = 0; // where the catalogue keeps it
};

// Names the person a face shows.
struct TrainRequestItem {
    CString vectorId;
    CString personName;
};

// Confirms (check true) or rejects what the service recognised on a face.
struct ConfirmItem {
    CString vectorId;
    bool check = false;
};

// The service's id of an uploaded face; the caller matches it to its face by gid, box corner and time.
struct FaceVectorIdRecord {
    CString vectorId;
    std::int32_t gid = 0;
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;
    std::int32_t changeTime = 0;
};

// The service's number of a named person.
struct PersonIdRecord {
    std::int32_t personId = 0;
    CString personName;
};

struct RecognitionResult {
    CString vectorId;
    std::int32_t personId = 0;
    CString personName;
};

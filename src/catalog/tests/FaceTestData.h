#pragma once
// Faces of the tests' own: a box and crop and record bytes that carry the face's seed, so that the bytes read
// back from a range show whose they are.

#include "CatalogFaceRecords.h"
#include "WinTypes.h"

#include <vector>

// The length of a face-feature record of the program's face model.
constexpr int kTestFeatureLength = 10870;

// Bytes of the length that begin with the seed (four bytes, little-endian) and go on with bytes made from it.
inline std::vector<BYTE> SeededBytes(int seed, int length)
{
    std::vector<BYTE> bytes(static_cast<size_t>(length));
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = i < 4 ? static_cast<BYTE>(static_cast<unsigned>(seed) >> (8 * i))
                         : static_cast<BYTE>(seed * 31 + static_cast<int>(i) * 7);
    return bytes;
}

struct TestFace {
    RECT box;
    std::vector<BYTE> crop;
    std::vector<BYTE> feature;

    FaceToStore ToStore() const { return {box, crop, feature}; }
};

// The face of the seed at x = 10 * seed; its crop is a little longer for every seed, so that the ranges of
// different faces differ.
inline TestFace MakeTestFace(int seed, int cropLength = 0, int featureLength = kTestFeatureLength)
{
    if (cropLength == 0)
        cropLength = 500 + seed;
    return {RECT{10 * seed, 20, 10 * seed + 40, 70}, SeededBytes(seed, cropLength), SeededBytes(-seed, featureLength)};
}

inline std::vector<FaceToStore> ToStore(const std::vector<TestFace>& faces)
{
    std::vector<FaceToStore> views;
    views.reserve(faces.size());
    for (const TestFace& face : faces)
        views.push_back(face.ToStore());
    return views;
}

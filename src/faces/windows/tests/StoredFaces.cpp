/*
 * Makes solid-colour JPEG crops, stores them through g_mainCatalog in groups of up to three faces
 * per picture, and reads the ids back from the table. g_mainCatalog must point to a catalogue
 * before StoreTestFaces runs.
 */
#include "StoredFaces.h"

#include "CatalogFaceRecords.h"
#include "JpegCodec.h"
#include "PictureCatalog.h"

#include <algorithm>

namespace {

constexpr int kCropSide = 128;
constexpr int kFacesPerPicture = 3;

} // namespace

// For numbers from 0 up each channel lies in 40 to 239 and fits a BYTE; number 1 gives 107, 171,
// 69.
std::array<BYTE, 3> TestFaceCropColour(int number)
{
    // Colours far apart for neighbouring numbers.
    return {static_cast<BYTE>(40 + (number * 67) % 200), static_cast<BYTE>(40 + (number * 131) % 200),
        static_cast<BYTE>(40 + (number * 29) % 200)};
}

std::vector<BYTE> TestFaceCrop(int number)
{
    const std::array<BYTE, 3> pixel = TestFaceCropColour(number);
    std::vector<BYTE> row(kCropSide * 3);
    for (int x = 0; x < kCropSide; ++x)
        std::copy(pixel.begin(), pixel.end(), row.begin() + x * 3);
    EncodedBytes jpeg;
    // The picture has one colour, so the callback returns the same row for every line.
    CompressJpeg(
        kCropSide, kCropSide, 3, [&row](int) { return row.data(); }, kJpegQuality, jpeg);
    return jpeg;
}

std::vector<int> StoreTestFaces(int count)
{
    const std::vector<BYTE> feature(64, 0x21);
    std::vector<std::vector<BYTE>> crops;
    for (int i = 0; i < count; ++i)
        crops.push_back(TestFaceCrop(i));
    std::vector<int> ids;
    // Seven faces give pictures 1, 2 and 3 with three, three and one.
    for (int first = 0; first < count; first += kFacesPerPicture) {
        std::vector<FaceToStore> faces;
        for (int i = first; i < std::min(count, first + kFacesPerPicture); ++i)
            faces.push_back({RECT{100 * (i - first), 50, 100 * (i - first) + 80, 130}, crops[i], feature});
        const int pictureId = first / kFacesPerPicture + 1;
        if (g_mainCatalog->StoreFaces(pictureId, faces) != 1)
            return {};
    }
    // The query has no filter, so rows stored before this call are returned too.
    CSQLite3Cursor rows = g_mainCatalog->QueryText(u"select ID from PIC_PER_RELATION order by ID");
    for (; !rows.AtEnd(); rows.Step())
        ids.push_back(rows.FieldInt(0));
    return ids;
}

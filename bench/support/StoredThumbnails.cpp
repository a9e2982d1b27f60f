/*
 * Encodes 32 small JPEGs once, then gives each catalogued picture one of them by its id. The bytes
 * are appended through the catalogue's blob writer, and the picture's row records where they lie,
 * their length and the source size. All the row updates share one transaction, which counts only
 * once Commit is reached.
 */
#include "StoredThumbnails.h"

#include "CameraPictures.h"
#include "CatalogTransaction.h"
#include "PictureCatalog.h"

#include <vector>

namespace {

// Distinct thumbnails; each picture stores a copy of its own in the blob file.
constexpr int kThumbnailVariants = 32;
constexpr int kThumbnailWidth = 160;
constexpr int kThumbnailHeight = 120;
constexpr int kSourceWidth = 1600;
constexpr int kSourceHeight = 1200;

} // namespace

void StoreThumbnails()
{
    std::vector<std::vector<BYTE>> thumbnails;
    thumbnails.reserve(kThumbnailVariants);
    for (int variant = 0; variant < kThumbnailVariants; ++variant) {
        // Heights as different as the shapes of photographs.
        thumbnails.push_back(EncodedJpeg(CameraLikePicture(kThumbnailWidth, kThumbnailHeight - variant)));
    }
    std::vector<int> pictureIds;
    // The ids are collected first, so that the cursor is closed before the updates to the same
    // table begin.
    for (CSQLite3Cursor rows = g_mainCatalog->QueryText(u"select PIC_ID from PICTURE_INFO order by PIC_ID");
         !rows.AtEnd(); rows.Step())
        pictureIds.push_back(rows.FieldInt(0));
    CCatalogTransaction transaction(*g_mainCatalog);
    for (int pictureId : pictureIds) {
        // Picture 70 takes variant 6, which is 160 × 114. Ids must not be negative, as the
        // remainder is used as an index.
        const std::vector<BYTE>& thumbnail = thumbnails[static_cast<size_t>(pictureId % kThumbnailVariants)];
        const int length = static_cast<int>(thumbnail.size());
        const int offset = g_mainCatalog->WriteThumbnailBlob(thumbnail.data(), length);
        g_mainCatalog->Execute(u"update PICTURE_INFO set PIC_OFFSET = ?, PIC_LENGTH = ?, PIC_NWIDTH = ?, "
                               u"PIC_NHIGTH = ? where PIC_ID = ?",
            {offset, length, kSourceWidth, kSourceHeight, pictureId});
    }
    transaction.Commit();
}

/*
 * Keeps a picture's catalogue entry, with its id and faces, when its file has been converted,
 * perhaps under a new name. The id is found by the old path; the file name, thumbnail, size and
 * face rectangles then change in one transaction, and caches and windows follow the commit. It
 * returns the picture's id, 0 when the old path gives none, and -1 on failure.
 */
#include "CacheEditor.h"
#include "CatalogTransaction.h"
#include "CatalogWindows.h"
#include "PictureCatalog.h"

int CPictureCatalog::RecordConvertedPicture(const CString& oldPath, const CString& newPath)
{
    try {
        const int pictureId = GetPictureIdByPath(oldPath);
        if (pictureId <= 0)
            return 0;
        // Read before the transaction begins, so that the write lock is not held meanwhile.
        // Without a thumbnail the row keeps its old thumbnail and size, but a new name is still
        // recorded.
        const std::optional<ThumbnailOfFile> thumbnail = ReadThumbnailOfFile(newPath, FALSE);
        CCatalogTransaction transaction(*this);
        if (newPath != oldPath)
            WritePictureFileName(pictureId, oldPath, newPath);
        if (thumbnail) {
            // The blob's range is taken inside this transaction; returning -1 skips the commit, so
            // the new name is not kept either.
            const int offset = WriteThumbnailBlob(thumbnail->data, thumbnail->length);
            if (offset < 0)
                return -1;
            // The faces stay where they were on the picture: their rectangles scale with it.
            const int oldWidth = TableInt(u"select PIC_NWIDTH from PICTURE_INFO where PIC_ID = ?", {pictureId});
            // The old size has to be read before the update further down overwrites it.
            const int oldHeight = TableInt(u"select PIC_NHIGTH from PICTURE_INFO where PIC_ID = ?", {pictureId});
            // An unknown old size of 0 cannot be a divisor. Multiplying first keeps whole numbers
            // exact enough: x = 300 on a width of 4000 shrunk to 2000 gives 300 * 2000 / 4000 =
            // 150, whereas 2000 / 4000 alone would be 0.
            if (oldWidth > 0 && oldHeight > 0)
                Execute(u"update PIC_PER_RELATION set PIC_PER_POSX1 = PIC_PER_POSX1 * ?1 / ?2, "
                        u"PIC_PER_POSX2 = PIC_PER_POSX2 * ?1 / ?2, PIC_PER_POSY1 = PIC_PER_POSY1 * ?3 / ?4, "
                        u"PIC_PER_POSY2 = PIC_PER_POSY2 * ?3 / ?4 where PIC_ID = ?5",
                    {thumbnail->width, oldWidth, thumbnail->height, oldHeight, pictureId});
            const CString modifyText = GetFileModifyTimeText(newPath);
            Execute(u"update PICTURE_INFO set PIC_OFFSET = ?, PIC_LENGTH = ?, PIC_NWIDTH = ?, PIC_NHIGTH = ?, "
                    u"PIC_MODY_TIME = ? where PIC_ID = ?",
                {offset, thumbnail->length, thumbnail->width, thumbnail->height, modifyText, pictureId});
            AfterCommit([pictureId, offset, length = thumbnail->length, width = thumbnail->width,
                            height = thumbnail->height, modifyText] {
                CCacheEditor().SetConvertedPictureThumbnail(pictureId, offset, length, width, height, modifyText);
            });
        }
        // Outside the condition above, because a change of name alone must reach the windows too.
        AfterCommit([pictureId] {
            if (ICatalogMainWindow* mainWindow = GetCatalogMainWindow())
                mainWindow->RefreshPicturePath(pictureId);
            if (ICatalogThumbnailPanel* panel = GetCatalogThumbnailPanel())
                panel->RefreshPictureCell(pictureId, FALSE, TRUE);
        });
        transaction.Commit();
        return pictureId;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

#include "CacheEditor.h"
#include "CatalogPaths.h"
#include "CatalogStopFlags.h"
#include "CatalogTransaction.h"
#include "CatalogWindows.h"
#include "PictureCatalog.h"
#include "PictureFile.h"

#include <mutex>

namespace {

// The thumbnail workers' stores take turns here rather than at the database's write lock: a store is short, but
// a connection that finds the database busy sleeps for up to a third of a second before it retries, and with
// a worker on every processor that sleep, not the decoding, would set the pace.
std::mutex& ThumbnailStoreTurn()
{
    static std::mutex turn;
    return turn;
}

} // namespace

std::vector<FaceRecord> CPictureCatalog::FacesOfPicture(int pictureId)
{
    std::vector<FaceRecord> faces;
    for (CSQLite3Cursor rows = QueryText(u"Select ID from PIC_PER_RELATION where PIC_ID = ?", {pictureId});
         !rows.AtEnd(); rows.Step())
        faces.push_back({rows.FieldInt(0), pictureId});
    return faces;
}

std::optional<CPictureCatalog::ThumbnailOfFile> CPictureCatalog::ReadThumbnailOfFile(
    const CString& fullPath, BOOL applyMinSize)
{
    ThumbnailOfFile thumbnail;
    m_pictureFile->SetPath(fullPath);
    m_pictureFile->LoadThumbnail(&thumbnail.width, &thumbnail.height, applyMinSize);
    thumbnail.length = m_pictureFile->GetThumbnailLength();
    thumbnail.data = m_pictureFile->GetThumbnailData();
    if (thumbnail.length <= 0 || thumbnail.width <= 0 || thumbnail.height <= 0)
        return std::nullopt;
    return thumbnail;
}

// The blob range and the row that addresses it are committed together, in one commit rather than two; inside
// an import the refresh is a step of the import's transaction that a failure undoes alone.
int CPictureCatalog::StoreNewThumbnail(
    int pictureId, const ThumbnailOfFile& thumbnail, const CString& modifyText, bool keepWebFaces)
{
    CCatalogTransaction transaction(*this);
    const int offset = WriteThumbnailBlob(thumbnail.data, thumbnail.length);
    if (offset < 0)
        return -1;
    const int faceState = TableInt(u"Select PIC_SEAR_FAC from PICTURE_INFO where PIC_ID =?", {pictureId});
    Execute(u"Update PICTURE_INFO set PIC_OFFSET=?, PIC_LENGTH=?, PIC_NWIDTH=?, \t\t\t"
            u"PIC_NHIGTH=?,PIC_SEAR_FAC=0,PIC_MODY_TIME =? where PIC_ID = ?",
        {offset, thumbnail.length, thumbnail.width, thumbnail.height, modifyText, pictureId});
    // Faces that came from the web service with the picture may stay; any other no longer match the new file.
    if ((!keepWebFaces || faceState != 2) && DeleteFaces(FacesOfPicture(pictureId)) != 1)
        return -1;
    AfterCommit(
        [pictureId, offset, length = thumbnail.length, width = thumbnail.width, height = thumbnail.height, modifyText] {
            CCacheEditor().SetPictureThumbnail(pictureId, offset, length, width, height, modifyText);
            if (ICatalogThumbnailPanel* panel = GetCatalogThumbnailPanel())
                panel->RefreshPictureCell(pictureId, FALSE, TRUE);
        });
    transaction.Commit();
    return 1;
}

int CPictureCatalog::UpdatePictureThumbnail(const CString& fullPath, const CString& modifyText)
{
    try {
        const int pictureId = FindPictureOfPath(fullPath);
        if (pictureId <= 0)
            return 0;
        const auto thumbnail = ReadThumbnailOfFile(fullPath, TRUE);
        if (!thumbnail)
            return 0;
        CCatalogTransaction transaction(*this);
        if (StoreNewThumbnail(pictureId, *thumbnail, modifyText, true) != 1)
            return -1;
        AfterCommit([] {
            if (ICatalogMainWindow* mainWindow = GetCatalogMainWindow())
                mainWindow->Invalidate();
        });
        transaction.Commit();
        return 1;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

int CPictureCatalog::ReplacePictureThumbnail(const CString& fullPath, int applyMinSize)
{
    try {
        const int pictureId = FindPictureOfPath(fullPath);
        if (pictureId <= 0)
            return 0;
        const auto thumbnail = ReadThumbnailOfFile(fullPath, applyMinSize);
        if (!thumbnail)
            return 1;
        return StoreNewThumbnail(pictureId, *thumbnail, GetFileModifyTimeText(fullPath), false);
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

int CPictureCatalog::UpdateThumbnailBlob(int force)
{
    try {
        if (g_thumbnailUpdateQueue.GetCount() != 1 && force == 0 && m_queuedThumbnailUpdate == 0)
            return 1;
        ThumbnailRecord record;
        if (g_thumbnailStop || g_scanNowRunning || !g_thumbnailUpdateQueue.Take(record))
            return 1;
        // A record whose file gives no thumbnail is dropped.
        const auto thumbnail = ReadThumbnailOfFile(record.fullPath, TRUE);
        if (!thumbnail)
            return 1;
        std::lock_guard turn(ThumbnailStoreTurn());
        CCatalogTransaction transaction(*this);
        const int offset = WriteThumbnailBlob(thumbnail->data, thumbnail->length);
        if (offset < 0)
            return -1;
        Execute(u"Update PICTURE_INFO set PIC_OFFSET=?, PIC_LENGTH=?, PIC_NWIDTH=?, \t\t\t\t\t\t"
                u"PIC_NHIGTH=? where PIC_ID =?",
            {offset, thumbnail->length, thumbnail->width, thumbnail->height, record.pictureId});
        AfterCommit([pictureId = record.pictureId, offset, length = thumbnail->length, width = thumbnail->width,
                        height = thumbnail->height] {
            CCacheEditor().SetPictureThumbnailRange(pictureId, offset, length, width, height);
            if (ICatalogThumbnailPanel* panel = GetCatalogThumbnailPanel())
                panel->RefreshPictureCell(pictureId, FALSE, FALSE);
        });
        transaction.Commit();
        return 1;
    } catch (const CSQLite3Exception&) {
        // The transaction has been rolled back on its way out.
        return -1;
    }
}

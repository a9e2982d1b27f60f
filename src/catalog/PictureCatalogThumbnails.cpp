/*
 * Refreshes a catalogued picture after its file changed. The picture is found by folder and file
 * name, its thumbnail is made anew and written to the blob file, and then the row, the faces, the
 * cache and the open windows follow in that order.
 */
#include "CacheEditor.h"
#include "CatalogPaths.h"
#include "CatalogWindows.h"
#include "PictureCatalog.h"
#include "PictureFile.h"

int CPictureCatalog::FindPictureOfPath(const CString& fullPath)
{
    // Folder names are matched with exactly one trailing separator, so the path is brought to that
    // form first.
    const int folderId = TableInt(u"Select F_ID from FOLDER_INFO where F_KIND = 0 and F_NAME =?",
        {WithOneTrailingSeparator(FolderOfPath(fullPath))});
    return TableInt(u"Select PIC_ID from PICTURE_INFO where PIC_DIR_ID = ? and PIC_FILENAME =?",
        {folderId, FileNamePartOf(fullPath)});
}

std::vector<FaceRecord> CPictureCatalog::FacesOfPicture(int pictureId)
{
    std::vector<FaceRecord> faces;
    for (CSQLite3Cursor rows = QueryText(u"Select ID from PIC_PER_RELATION where PIC_ID = ?", {pictureId});
         !rows.AtEnd(); rows.Step())
        faces.push_back({rows.FieldInt(0), pictureId});
    return faces;
}

int CPictureCatalog::UpdatePictureThumbnail(const CString& fullPath, const CString& modifyText)
{
    try {
        const int pictureId = FindPictureOfPath(fullPath);
        if (pictureId <= 0)
            return 0;
        int width = 0;
        int height = 0;
        m_pictureFile->SetPath(fullPath);
        m_pictureFile->LoadThumbnail(&width, &height, TRUE);
        const int length = m_pictureFile->GetThumbnailLength();
        // Tested before anything is written, so an unreadable file leaves the old thumbnail and
        // faces in place.
        if (length <= 0 || width <= 0 || height <= 0)
            return 0;
        // Written before the row is updated, so the row never addresses bytes that are not there
        // yet.
        const int offset = WriteThumbnailBlob(m_pictureFile->GetThumbnailData(), length);
        if (offset < 0)
            return -1;
        // Must be read before the update below, which resets PIC_SEAR_FAC to 0.
        const int faceState = TableInt(u"Select PIC_SEAR_FAC from PICTURE_INFO where PIC_ID =?", {pictureId});
        Execute(u"Update PICTURE_INFO set PIC_OFFSET=?, PIC_LENGTH=?, PIC_NWIDTH=?, \t\t\t"
                u"PIC_NHIGTH=?,PIC_SEAR_FAC=0,PIC_MODY_TIME =? where PIC_ID = ?",
            {offset, length, width, height, modifyText, pictureId});
        // Faces that came from the web service with the picture stay; any other no longer match the new file.
        if (faceState != 2)
            DeleteFaces(FacesOfPicture(pictureId));
        CCacheEditor().SetPictureThumbnail(pictureId, offset, length, width, height, modifyText);

        if (ICatalogThumbnailPanel* panel = GetCatalogThumbnailPanel())
            panel->RefreshPictureCell(pictureId, FALSE, TRUE);
        if (ICatalogMainWindow* mainWindow = GetCatalogMainWindow())
            mainWindow->Invalidate();
        return 1;
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

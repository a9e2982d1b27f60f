// Filling g_faceSearchQueue with the pictures whose faces were not searched yet, from the user's selection or
// from a folder, as far as the face folder settings let them be searched. Runs on the user-interface thread while
// the face-search thread may be taking records.

#include "CatalogPaths.h"
#include "CatalogText.h"
#include "FaceSearchFolders.h"
#include "FaceSearchState.h"
#include "FileSystem.h"
#include "IdListParam.h"
#include "PictureCatalog.h"

void CPictureCatalog::QueuePicturesForFaceSearch(const std::vector<FaceSearchSelectionItem>& items)
{
    g_faceQueueStopPictures = 0;
    g_faceQueueStopFolders = 0;
    g_faceSearchPictureIds.clear();
    g_faceSearchQueue.RemoveAll();
    // The pictures of the folders come first, then the single pictures.
    std::vector<int> pictureIds;
    for (const FaceSearchSelectionItem& item : items) {
        if (g_faceQueueStopPictures)
            break;
        if (item.kind == FaceSearchSelectionItem::kFolder) {
            QueueFolderForFaceSearch(item.path, 1);
        } else {
            pictureIds.push_back(item.id);
            g_faceSearchPictureIds.push_back(item.id);
        }
    }
    try {
        QueueUnsearchedPictures(pictureIds, g_faceQueueStopPictures);
    } catch (const CSQLite3Exception&) {
        // What was queued stays queued.
    }
}

void CPictureCatalog::QueueFolderForFaceSearch(const CString& folderPath, int append)
{
    if (append == 0) {
        g_faceSearchQueue.RemoveAll();
        g_faceQueueStopFolders = 0;
        g_faceSearchPictureIds.clear();
    }
    try {
        std::vector<int> pictureIds;
        SplitIdList(TableText(u"Select F_PICLIST from FOLDER_INFO where F_KIND = 0 and F_NAME = ?",
                        {PathWithTrailingSeparator(folderPath)}),
            pictureIds);
        g_faceSearchPictureIds.insert(g_faceSearchPictureIds.end(), pictureIds.begin(), pictureIds.end());
        QueueUnsearchedPictures(pictureIds, g_faceQueueStopFolders);
    } catch (const CSQLite3Exception&) {
        // What was queued stays queued.
    }
}

// Each record is queued at once, so that a running face search can take it while the rest are read. A picture
// in a folder the face folder settings keep out stays unsearched.
void CPictureCatalog::QueueUnsearchedPictures(const std::vector<int>& pictureIds, const std::atomic<int>& stop)
{
    for (CSQLite3Cursor rows = QueryText(u"select PIC_ID, F_NAME, PIC_FILENAME from PICTURE_INFO,FOLDER_INFO \t\t"
                                         u"where PIC_ID in (select value from json_each(?)) and PIC_SEAR_FAC = 0 and "
                                         u"PIC_DIR_ID = F_ID ",
             {IdListParam(pictureIds)});
         !rows.AtEnd() && stop == 0; rows.Step()) {
        const CString path = PathWithTrailingSeparator(rows.FieldString(1)) + rows.FieldString(2);
        if (g_faceSearchFolders.AllowsPicture(path))
            g_faceSearchQueue.Append({rows.FieldInt(0), path});
    }
}

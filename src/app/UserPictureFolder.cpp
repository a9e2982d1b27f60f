/*
 * Joins the documents folder with a name from the string table and notes whether that folder
 * exists; without a documents folder both globals stay unchanged.
 */
#include "UserPictureFolder.h"

#include "FileSystem.h"
#include "UserDirectories.h"
#include "StatusSettings.h"
#include "StringTable.h"

namespace {

constexpr UINT kPictureFolderName = 42314;

} // namespace

void FindUserPictureFolder()
{
    const CString documents = GetDocumentsFolder();
    if (documents.IsEmpty())
        return;
    g_userPictureFolder = PathJoin(documents, LoadStringResource(kPictureFolderName));
    g_userPictureFolderMissing = IsFolder(g_userPictureFolder) ? 0 : 1;
}

/*
 * Fills the folder tree, with its pictures attached first, and passes each selection change on to
 * the parent window.
 */
#include "UploadFolderTree.h"

namespace {

constexpr UINT kFolderPictures = 30002;
constexpr int kFolderPictureSide = 16;

} // namespace

BEGIN_MESSAGE_MAP(CUploadFolderTree, CFolderTreeCtrl)
ON_NOTIFY_REFLECT(TVN_SELCHANGED, &CUploadFolderTree::OnSelChanged)
END_MESSAGE_MAP()

void CUploadFolderTree::Populate()
{
    m_pictures.Create(kFolderPictures, kFolderPictureSide, 0, RGB(255, 255, 255));
    SetImageList(&m_pictures, TVSIL_NORMAL);
    FillComputer();
}

void CUploadFolderTree::OnSelChanged(NMHDR* header, LRESULT* result)
{
    m_selectedPath = GetItemPath(reinterpret_cast<NMTREEVIEW*>(header)->itemNew.hItem);
    // Sent, not posted: the parent has finished with the path before the next selection overwrites
    // it.
    GetParent()->SendMessage(WM_FOLDER_SELECTED, 0, reinterpret_cast<LPARAM>(&m_selectedPath));
    *result = 0;
}

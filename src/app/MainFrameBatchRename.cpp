// The batch rename of the selected pictures: the dialog chooses and checks the new names, then the files and
// their catalogue rows are renamed one by one behind the progress popup. When a rename fails on the way (the
// catalogue tells why, file by file), one message says how many took their new names and which did not.

#include "MainFrame.h"

#include "BatchRenameDlg.h"
#include "BrowseState.h"
#include "CatalogLookups.h"
#include "CmdUI.h"
#include "FileTransferPopup.h"
#include "MessageDlg.h"
#include "PictureCatalog.h"
#include "StringTable.h"

#include <algorithm>

namespace {

constexpr UINT kBatchRenameStartRenameTitle = 41424;
constexpr UINT kBatchRenamePartlyRenamedText = 30490;
constexpr UINT kBatchRenameOkBox = 0;
// The message lists at most this many of the pictures left with their old names.
constexpr size_t kBatchRenameListedLeftOver = 20;

CString PartlyRenamedText(const std::vector<BatchRenameEntry>& entries, const std::vector<int>& renamedIds)
{
    std::vector<CString> leftOver;
    for (const BatchRenameEntry& entry : entries)
        if (std::find(renamedIds.begin(), renamedIds.end(), entry.pictureId) == renamedIds.end())
            leftOver.push_back(GetPicturePath(entry.pictureId));
    CString text;
    text.Format(LoadStringResource(kBatchRenamePartlyRenamedText), static_cast<int>(renamedIds.size()),
        static_cast<int>(leftOver.size()));
    for (size_t index = 0; index < leftOver.size() && index < kBatchRenameListedLeftOver; ++index)
        text += u"\n" + leftOver[index];
    if (leftOver.size() > kBatchRenameListedLeftOver)
        text += u"\n……";
    return text;
}

} // namespace

void CMainFrame::OnBatchRename()
{
    CBatchRenameDlg dialog(this);
    if (dialog.DoModal() != IDOK || dialog.Entries().empty())
        return;
    const std::vector<BatchRenameEntry>& entries = dialog.Entries();
    std::vector<int> renamedIds;
    RunFileTransferJob(LoadStringResource(kBatchRenameStartRenameTitle), static_cast<int>(entries.size()),
        [&](CPictureCatalog& catalog) {
            catalog.RenamePictureFile(entries, &renamedIds);
            return FileTransferResult{};
        });
    CRect grid;
    InvalidateRect(GetThumbnailRect(&grid), FALSE);
    ShowCurrentItemTitle();
    if (renamedIds.size() < entries.size())
        ShowMessageBox(PartlyRenamedText(entries, renamedIds), kBatchRenameOkBox, false);
}

void CMainFrame::OnUpdateBatchRename(CCmdUI* ui)
{
    ui->Enable(!g_selectedItems.empty());
}

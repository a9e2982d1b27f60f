/*
 * Runs a transfer job behind the progress popup and turns its failures into messages.
 * RunFileTransferJob prepares the title, total and cancel flag, then lets the popup run the job
 * with a catalogue of its own while an adapter passes steps and cancellation between them. The
 * message functions stay silent when nothing failed.
 */
#include "FileTransferPopup.h"

#include "CatalogWindows.h"
#include "FileErrorCause.h"
#include "MessageDlg.h"
#include "PictureCatalog.h"
#include "PictureScanner.h"
#include "ProgressPopupDlg.h"
#include "StringTable.h"

namespace {

// The popup as the catalogue's transfers see it, for as long as a job runs.
class CPopupTransferProgress : public ICatalogProgressPopup {
public:
    // The adapter is installed exactly as long as it lives, so the catalogue is not left with a
    // pointer to it even when the job throws. Copying is barred because a copy's destructor would
    // uninstall it too early.
    explicit CPopupTransferProgress(CProgressPopupDlg& popup) : m_popup(popup) { SetCatalogProgressPopup(this); }
    CPopupTransferProgress(const CPopupTransferProgress&) = delete;
    CPopupTransferProgress& operator=(const CPopupTransferProgress&) = delete;
    ~CPopupTransferProgress() override { SetCatalogProgressPopup(nullptr); }
    bool IsCancelled() override { return g_progressCancelled != 0; }
    void Step() override { m_popup.StepIt(); }

private:
    CProgressPopupDlg& m_popup;
};

} // namespace

FileTransferResult RunFileTransferJob(
    const CString& title, int total, const std::function<FileTransferResult(CPictureCatalog&)>& job)
{
    g_progressPopup.SetTitle(title);
    g_progressPopup.SetTotal(total);
    // SetTotal keeps the last total for 0; a job of no files starts from a clean cancel flag all the same.
    g_progressCancelled = 0;
    FileTransferResult result;
    // The lambda writes to `result` and uses `job` by reference, so RunJob must not return before
    // the job has ended.
    g_progressPopup.RunJob([&](CProgressPopupDlg& popup) {
        // Declared before the catalogue and so destroyed after it: the popup stays installed for
        // the catalogue's whole life.
        const CPopupTransferProgress progress(popup);
        CPictureCatalog catalog;
        result = job(catalog);
        return 0;
    });
    return result;
}

FileTransferResult DeleteItemsBehindPopup(const std::vector<MissingItem>& items)
{
    constexpr UINT kDeletingPicturesTitle = 61266;
    return RunFileTransferJob(
        LoadStringResource(kDeletingPicturesTitle), static_cast<int>(items.size()), [&items](CPictureCatalog& catalog) {
            return CPictureFileTransfer(catalog, g_pictureScanner).DeleteItems(items);
        });
}

void ShowCopyFailure(const FileTransferResult& result, const CString& folder)
{
    constexpr UINT kNotCopiedText = 30788;
    if (result.firstError == 0)
        return;
    CString text;
    text.Format(LoadStringResource(kNotCopiedText), folder.GetString(), result.firstFailedPath.GetString(),
        FileErrorCause(result.firstError).GetString());
    ShowMessageBox(text, MB_OK, false);
}

void ShowFileErrors(const std::vector<CString>& errors)
{
    if (errors.empty())
        return;
    CString text;
    for (const CString& error : errors) {
        // The line break goes between errors only: "a" and "b" become "a", a break and "b".
        if (!text.IsEmpty())
            text += u"\n";
        text += error;
    }
    ShowMessageBox(text, MB_OK, false);
}

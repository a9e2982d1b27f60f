#include "FileTransferPopup.h"

#include "CatalogWindows.h"
#include "MessageDlg.h"
#include "PictureCatalog.h"
#include "ProgressPopupDlg.h"
#include "StringTable.h"
#include "Unicode.h"

#include <cerrno>
#include <system_error>

namespace {

// The popup as the catalogue's transfers see it, for as long as a job runs.
class CPopupTransferProgress : public ICatalogProgressPopup {
public:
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
    g_progressPopup.RunJob([&](CProgressPopupDlg& popup) {
        const CPopupTransferProgress progress(popup);
        CPictureCatalog catalog;
        result = job(catalog);
        return 0;
    });
    return result;
}

CString FileErrorCause(int error)
{
    static constexpr struct {
        int error;
        UINT text;
    } kCauses[]
        = {{EEXIST, 30760}, {ENOTEMPTY, 30760}, {EROFS, 30761}, {EACCES, 30762}, {EPERM, 30762}, {ENOSPC, 30763},
            {EDQUOT, 30763}, {ENOENT, 30764}, {ENAMETOOLONG, 30765}, {EIO, 30766}, {EBUSY, 30767}, {ETXTBSY, 30767}};
    constexpr UINT kOtherCause = 30768;
    for (const auto& cause : kCauses) {
        if (cause.error == error)
            return LoadStringResource(cause.text);
    }
    CString text;
    text.Format(LoadStringResource(kOtherCause), Utf8ToCString(std::generic_category().message(error)).GetString());
    return text;
}

CString FileErrorText(int error, const CString& path)
{
    CString text = FileErrorCause(error);
    if (!path.IsEmpty())
        text = path + u"\n" + text;
    return text;
}

void ShowFileErrors(const std::vector<CString>& errors)
{
    if (errors.empty())
        return;
    CString text;
    for (const CString& error : errors) {
        if (!text.IsEmpty())
            text += u"\n";
        text += error;
    }
    ShowMessageBox(text, MB_OK, false);
}

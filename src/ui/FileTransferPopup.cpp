/*
 * Runs a picture copy, move or delete behind the shared progress popup and words its failures for
 * the user. RunFileTransferJob sets up the popup, then RunJob calls back with the popup, and the
 * callback opens a catalogue and passes it to the job. During that time an adapter stands in as
 * the catalogue's progress popup: steps go to the dialog, and the global cancel flag is read back
 * through it. FileErrorText words a single failure, and ShowFileErrors joins several such texts
 * into one message box.
 */
#include "FileTransferPopup.h"

#include "CatalogWindows.h"
#include "MessageDlg.h"
#include "PictureCatalog.h"
#include "ProgressPopupDlg.h"
#include "ShellFileOperation.h"
#include "StringTable.h"

#include <algorithm>
#include <cerrno>
#include <iterator>

namespace {

constexpr UINT kDiskFullText = 30731;
constexpr UINT kReadOnlyDiskText = 30732;
constexpr UINT kNoPermissionText = 30733;
constexpr UINT kNotThereText = 30734;
constexpr UINT kNameTakenText = 30735;
constexpr UINT kNameTooLongText = 30736;
constexpr UINT kDiskErrorText = 30737;
constexpr UINT kNotAFolderText = 30738;
constexpr UINT kIntoItselfText = 30739;
constexpr UINT kInUseText = 30740;
constexpr UINT kNoFileKindText = 30741;
constexpr UINT kLinkLoopText = 30742;
constexpr UINT kNoMemoryText = 30743;
constexpr UINT kTooManyOpenText = 30744;
constexpr UINT kNoPrivateTrashText = 30745;
constexpr UINT kOtherCauseText = 30746;

// The popup as the catalogue's transfers see it, for as long as a job runs.
class CPopupTransferProgress : public ICatalogProgressPopup {
public:
    // Installs itself for exactly its own lifetime, so it is also removed when the job throws. The
    // destructor sets null rather than a previous popup, so two of these must not overlap.
    explicit CPopupTransferProgress(CProgressPopupDlg& popup) : m_popup(popup) { SetCatalogProgressPopup(this); }
    // A copy's destructor would uninstall the popup while the original is still in use.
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
    // Title and total are set before RunJob, so the popup is ready when the job makes its first
    // step.
    g_progressPopup.SetTitle(title);
    g_progressPopup.SetTotal(total);
    // SetTotal keeps the last total for 0; a job of no files starts from a clean cancel flag all the same.
    g_progressCancelled = 0;
    FileTransferResult result;
    g_progressPopup.RunJob([&](CProgressPopupDlg& popup) {
        // Declared before the catalogue and therefore destroyed after it: the adapter stays
        // installed until the catalogue has closed.
        const CPopupTransferProgress progress(popup);
        CPictureCatalog catalog;
        // Written through a reference to the caller's local variable, so RunJob must not return
        // before the job has ended.
        result = job(catalog);
        return 0;
    });
    return result;
}

CString FileErrorText(int error, const CString& path)
{
    // Pairs an error number with the string resource that explains it. Several numbers may share a
    // text, such as ENOSPC and EDQUOT, which both report a full disk.
    struct Cause {
        int error;
        UINT text;
    };
    // A number listed here is shown without its value; to give another error its own text, add a
    // row. kNoPrivateTrash is the program's own code among the system's, so it must differ from
    // them, as the first match wins.
    static constexpr Cause kCauses[] = {{ENOSPC, kDiskFullText}, {EDQUOT, kDiskFullText}, {EROFS, kReadOnlyDiskText},
        {EACCES, kNoPermissionText}, {EPERM, kNoPermissionText}, {ENOENT, kNotThereText}, {EEXIST, kNameTakenText},
        {ENOTEMPTY, kNameTakenText}, {ENAMETOOLONG, kNameTooLongText}, {EIO, kDiskErrorText},
        {ENOTDIR, kNotAFolderText}, {EINVAL, kIntoItselfText}, {EBUSY, kInUseText}, {ETXTBSY, kInUseText},
        {EOPNOTSUPP, kNoFileKindText}, {ELOOP, kLinkLoopText}, {ENOMEM, kNoMemoryText}, {EMFILE, kTooManyOpenText},
        {ENFILE, kTooManyOpenText}, {kNoPrivateTrash, kNoPrivateTrashText}};
    const auto cause = std::find_if(
        std::begin(kCauses), std::end(kCauses), [error](const Cause& known) { return known.error == error; });
    CString text;
    // An unlisted error falls back to a general text into which the number itself is formatted.
    if (cause != std::end(kCauses))
        text = LoadStringResource(cause->text);
    else
        text.Format(LoadStringResource(kOtherCauseText), error);
    // With a path the result has two lines, the path first; without one it is the cause alone.
    return path.IsEmpty() ? text : path + u"\n" + text;
}

void ShowFileErrors(const std::vector<CString>& errors)
{
    // Without this, a job that had no errors would bring up an empty box.
    if (errors.empty())
        return;
    CString text;
    for (const CString& error : errors) {
        // The line break goes before each text but the first, so the message does not end in an
        // empty line.
        if (!text.IsEmpty())
            text += u"\n";
        text += error;
    }
    ShowMessageBox(text, MB_OK, false);
}

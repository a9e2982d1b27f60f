#pragma once
// What the transfer manager and its workers need of the windows above them: message boxes, the upload
// options dialog, the left panel's web space page and the recognition popup. The program's windows install an
// implementation (SetTransferWindows); tests install a recording one. Calls made from a worker must not block
// on the user-interface thread, except the message boxes, which wait for the user's answer.

#include "CString.h"
#include "TransferJobs.h"

#include <optional>
#include <vector>

struct WebPictureInfo;

// Kinds of the boxes, as the window layer's message box takes them.
enum class TransferBox : unsigned { Ok = 0, YesNo = 4 };

// The upload options in force for a queueing.
struct UploadChoices {
    std::int32_t sizeOption = 1;
    std::int32_t category = 0;
    std::int32_t shareMode = 8;
    // Set when the options were asked for this queueing: the tag then goes with every job.
    std::optional<CString> tag;
};

class ITransferWindows {
public:
    virtual ~ITransferWindows() = default;

    // The box with the string table's text; viaMainWindow from a worker. IDOK, IDYES or IDNO.
    virtual int ShowMessageBox(const CString& text, TransferBox kind, bool viaMainWindow) = 0;
    // Before a box of the queueing: the mouse may be captured by a drag.
    virtual void ReleaseMouseCapture() = 0;
    // The upload options for the jobs: asks with the dialog when the user wants to be asked and quiet is
    // false (the main window's drag flag is cleared first). Empty when the user cancelled. Clears the tag
    // that the dialog proposed, so that it goes with these jobs only.
    virtual std::optional<UploadChoices> ChooseUploadOptions(const std::vector<UploadJob>& jobs, bool quiet) = 0;

    // The web id of the user's web picture with this id number, when the web space page lists it.
    virtual std::optional<CString> FindWebPictureByGid(std::int32_t gid) = 0;
    // The id number of the user's web picture with this web id, when the web space page lists it.
    virtual std::optional<std::int32_t> FindWebPictureByWebId(const CString& webId) = 0;
    // The service accepted these pictures: the web space page shows them; with an album, the albums reload.
    virtual void AddUploadedPictures(const std::vector<WebPictureInfo>& pictures, bool hasAlbum) = 0;
    // A downloaded picture joined a local album: its thumbnail cell is refreshed when the panel shows that
    // album.
    virtual void DownloadedIntoAlbum(int pictureId, const CString& albumName) = 0;

    // The recognition popup counts the recognised faces that await the user's confirmation.
    virtual void ShowConfirmationCount() = 0;
};

// Installs the windows (null: none) and returns the ones in place before; callable from any thread, the
// caller keeps them alive while installed.
ITransferWindows* SetTransferWindows(ITransferWindows* windows);
// The installed windows; without any, boxes answer IDNO (an OK box IDOK), the upload options are the
// defaults, nothing is found on the web space page and nothing is shown.
ITransferWindows& TransferWindows();

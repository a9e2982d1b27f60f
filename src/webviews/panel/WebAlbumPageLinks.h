#pragma once
// What the album page needs of the windows around it, which live in libraries above or beside it: the left
// panel that holds it (the transfer queue, its messages, the web pictures page's table). The main window's drop
// targets come through IWebDropTargets.

#include "CString.h"
#include "TransferJobs.h"
#include "WebAlbumRecords.h"

#include <map>
#include <vector>

class IWebAlbumPageHost {
public:
    virtual ~IWebAlbumPageHost() = default;
    // Hands the jobs to the transfer queue: 1 when they were queued (signed in, not empty), else 0.
    virtual int QueueDownloads(std::vector<DownloadJob> jobs) = 0;
    // A service call got no answer (message 1524 with lParam -1 to the left panel).
    virtual void ConnectionLost() = 0;
    // The albums must be loaded again (message 1535 to the left panel).
    virtual void ReloadAlbums() = 0;
    // Copies of the records of these web ids among the user's web pictures, as the web pictures page holds
    // them now; web ids it does not hold are left out.
    virtual std::map<CString, WebPictureInfo> PictureRecords(const std::vector<CString>& webIds) const = 0;
    // The web pictures page's operations on pictures of an open album: downloads into the user's picture folder,
    // deletion from the service, and adding them to another album.
    virtual void DownloadPictures(const std::vector<CString>& webIds) = 0;
    virtual void DeletePictures(const std::vector<CString>& webIds) = 0;
    virtual void AddPicturesToAlbum(const CString& albumId, const std::vector<CString>& webIds) = 0;
};

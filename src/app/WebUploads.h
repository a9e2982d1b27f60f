#pragma once
// What the main window's upload commands ask of the web panel: the jobs queued for the transfer manager, the web
// album they go into, and whether a drop landed on one of its pages.

#include "CString.h"
#include "TransferJobs.h"

#include <vector>

class CPoint;

class IWebUploads {
public:
    // The web panel page under a point of the screen.
    enum DropTarget : int { kNoWebPage = 0, kWebSpacePage = 1, kWebAlbumPage = 2 };

    virtual ~IWebUploads() = default;

    // The jobs go to the transfer manager only while the user is signed in (1), else they are dropped (0).
    virtual int QueueUploads(std::vector<UploadJob> jobs) = 0;
    virtual int QueueUploadsToAlbum(std::vector<UploadJob> jobs, const CString& album) = 0;
    // The web album under the pointer in the album page; empty when there is none.
    virtual CString GetHoverAlbumId() = 0;
    // The album chooser opened with the name proposed: the chosen album, empty when the user cancelled.
    virtual CString ChooseAlbum(const CString& proposedName) = 0;
    virtual DropTarget DropTargetAt(CPoint screen) = 0;
};

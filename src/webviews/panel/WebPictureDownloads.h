#pragma once
// The transfer manager's download jobs for web pictures of the user's list: into a disk folder or into a local
// album. The transfer manager confines each file name to the job's folder; a job names only the picture.

#include "CString.h"
#include "TransferJobs.h"

#include <vector>

class CWebPictureList;

// One job per web id, in order; the first tells the transfer manager to forget earlier answers about the folder.
std::vector<DownloadJob> FolderDownloadJobs(
    const CWebPictureList& list, const std::vector<CString>& webIds, const CString& folder);
std::vector<DownloadJob> AlbumDownloadJobs(
    const CWebPictureList& list, const std::vector<CString>& webIds, const CString& albumName);

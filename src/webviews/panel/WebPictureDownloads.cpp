/*
 * Builds transfer jobs for pictures looked up in the shared list. One template makes the common
 * part of each job, and the two public functions pass it a lambda that fills in the folder or the
 * album.
 */
#include "WebPictureDownloads.h"

#include "WebPictureList.h"

namespace {

// One job per web id, in order, each finished by fill (the job, whether it is the first).
template <typename Fill>
std::vector<DownloadJob> WebPictureDownloadJobs(
    const CWebPictureList& list, const std::vector<CString>& webIds, Fill fill)
{
    std::vector<DownloadJob> jobs;
    for (const CString& webId : webIds) {
        DownloadJob job;
        job.webId = webId.Left(DownloadJob::kWebIdLength);
        // The list may change between two lookups, as each locks it separately. A picture no
        // longer listed still gets a job, without a title from here.
        if (const std::optional<WebPictureInfo> picture = list.FindByWebId(webId))
            job.title = picture->title.Left(WebPictureInfo::kTitleLength);
        // Has to run before the push: jobs is empty only while the first job is being filled.
        fill(job, jobs.empty());
        jobs.push_back(std::move(job));
    }
    return jobs;
}

} // namespace

std::vector<DownloadJob> FolderDownloadJobs(
    const CWebPictureList& list, const std::vector<CString>& webIds, const CString& folder)
{
    return WebPictureDownloadJobs(list, webIds, [&folder](DownloadJob& job, bool first) {
        job.targetFolder = folder;
        job.keepAnswer = first ? 0 : 1;
    });
}

std::vector<DownloadJob> AlbumDownloadJobs(
    const CWebPictureList& list, const std::vector<CString>& webIds, const CString& albumName)
{
    return WebPictureDownloadJobs(list, webIds, [&albumName](DownloadJob& job, bool) {
        job.albumName = albumName;
        job.addToAlbum = 1;
    });
}

#include "WebPictureDownloads.h"

#include "WebPictureList.h"

namespace {

DownloadJob WebPictureDownloadJob(const CWebPictureList& list, const CString& webId)
{
    DownloadJob job;
    job.webId = webId.Left(DownloadJob::kWebIdLength);
    if (const std::optional<WebPictureInfo> picture = list.FindByWebId(webId))
        job.title = picture->title.Left(WebPictureInfo::kTitleLength);
    return job;
}

} // namespace

std::vector<DownloadJob> FolderDownloadJobs(
    const CWebPictureList& list, const std::vector<CString>& webIds, const CString& folder)
{
    std::vector<DownloadJob> jobs;
    for (const CString& webId : webIds) {
        DownloadJob job = WebPictureDownloadJob(list, webId);
        job.targetFolder = folder;
        job.keepAnswer = jobs.empty() ? 0 : 1;
        jobs.push_back(std::move(job));
    }
    return jobs;
}

std::vector<DownloadJob> AlbumDownloadJobs(
    const CWebPictureList& list, const std::vector<CString>& webIds, const CString& albumName)
{
    std::vector<DownloadJob> jobs;
    for (const CString& webId : webIds) {
        DownloadJob job = WebPictureDownloadJob(list, webId);
        job.albumName = albumName;
        job.addToAlbum = 1;
        jobs.push_back(std::move(job));
    }
    return jobs;
}

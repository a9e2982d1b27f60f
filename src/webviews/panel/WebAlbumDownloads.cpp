/*
 * Turns a choice of web pictures and a destination into transfer jobs, and finds and creates the
 * folder an album is saved in. A drop target becomes a destination first, and the jobs then carry
 * either an album name or a folder. Choosing a folder name only looks at the disk; the folder
 * exists once CreateDownloadFolder has succeeded.
 */
#include "WebAlbumDownloads.h"

#include "DownloadedPictures.h"
#include "FileSystem.h"
#include "PictureCatalog.h"

#include <filesystem>

namespace {

// A name that stays one entry of its folder: no separator or forbidden character, not "." or "..", not empty.
bool IsPlainFolderName(const CString& name)
{
    return !name.IsEmpty() && name != u"." && name != u".." && CPictureCatalog::IsValidFileName(name);
}

} // namespace

DownloadDestination DropDestination(const WebDropTarget& target)
{
    // For a local album the target's path holds the album's name, so it goes into albumName and
    // the folder stays empty.
    if (target.kind == WebDropTarget::Kind::LocalAlbum)
        return {{}, target.path, true};
    return {target.path, {}, false};
}

std::vector<DownloadJob> MakeDownloadJobs(const std::vector<CString>& webIds, const DownloadDestination& destination,
    const std::map<CString, WebPictureInfo>& pictureTable, DownloadedPictures whose)
{
    std::vector<DownloadJob> jobs;
    jobs.reserve(webIds.size());
    for (const CString& webId : webIds) {
        DownloadJob job;
        job.webId = webId.Left(DownloadJob::kWebIdLength);
        if (destination.intoAlbum) {
            job.albumName = destination.albumName.Left(DownloadJob::kAlbumNameLength);
            job.addToAlbum = 1;
        } else {
            job.targetFolder = destination.folder;
        }
        // The batch is still empty only for the first job: three web ids give 0, 1, 1.
        job.keepAnswer = jobs.empty() ? 0 : 1;
        job.costsPoints = whose == DownloadedPictures::Friends ? 1 : 0;
        // Looked up by the full web id, not by the shortened one in the job.
        if (const auto found = pictureTable.find(webId); found != pictureTable.end())
            job.title = found->second.title.Left(WebPictureInfo::kTitleLength);
        jobs.push_back(std::move(job));
    }
    return jobs;
}

CString ChooseAlbumFolder(const CString& parentFolder, const CString& albumName, const CString& fallbackName)
{
    const CString parent = PathWithoutTrailingSeparator(parentFolder);
    // Unlike a name that merely exists, a name that could leave the parent is never used, numbered or not.
    const CString name = SafeDownloadName(IsPlainFolderName(albumName) ? albumName : fallbackName, fallbackName);
    CString candidate = PathJoin(parent, name);
    // With folders "Trip" and "Trip_1" present, the loop tries both and returns "Trip_2". The
    // number is always added to the plain name, so suffixes do not pile up.
    for (int number = 1; IsFolder(candidate); ++number) {
        CString numbered;
        numbered.Format(u"%s_%d", name.GetString(), number);
        candidate = PathJoin(parent, numbered);
    }
    return candidate;
}

std::optional<std::error_code> CreateDownloadFolder(const CString& folder)
{
    std::error_code error;
    // create_directory returns false without an error when the folder is there already, which
    // counts as success here. It makes one level only, so a missing parent is reported as an
    // error.
    if (std::filesystem::create_directory(ToFsPath(folder), error) || error.value() == 0)
        return std::nullopt;
    return error;
}

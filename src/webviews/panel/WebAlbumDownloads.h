#pragma once
// The download jobs of web albums and web pictures, and the folder an album is downloaded into. No window: the
// album page, the web pictures page and the friend views build their jobs here and hand them to the left panel's
// transfer queue.

#include "CString.h"
#include "TransferJobs.h"
#include "WebAlbumRecords.h"
#include "WebDropTargets.h"

#include <map>
#include <optional>
#include <system_error>
#include <vector>

// Where the pictures of one download go: a disk folder, or a local album of the catalogue.
struct DownloadDestination {
    CString folder;
    CString albumName;
    bool intoAlbum = false;
};

// Where pictures dropped on one of the main window's targets go: the local album, else the folder.
DownloadDestination DropDestination(const WebDropTarget& target);

// Whose pictures are downloaded: the user's own, or a friend's, whose every download spends a point.
enum class DownloadedPictures { Own, Friends };

// One job per web id, in order: the first job of the batch starts a new series, the others continue it; titles
// come from the picture table (empty for a web id it does not hold).
std::vector<DownloadJob> MakeDownloadJobs(const std::vector<CString>& webIds, const DownloadDestination& destination,
    const std::map<CString, WebPictureInfo>& pictureTable, DownloadedPictures whose = DownloadedPictures::Own);

// The folder an album's pictures go to under the parent folder: the album's name, or "name_1", "name_2" ... when
// a folder of that name is there already. A name that is no plain file name ("?", a separator, "." or "..") is
// replaced by the fallback, so that the folder always lies directly inside the parent; control characters become
// "_".
CString ChooseAlbumFolder(const CString& parentFolder, const CString& albumName, const CString& fallbackName);

// Creates the folder; the system's reason when that fails.
std::optional<std::error_code> CreateDownloadFolder(const CString& folder);

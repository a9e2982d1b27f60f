#pragma once
// What one catalogue operation does once the rows it has written are committed: the cache entries of those
// rows, the thumbnail jobs of new pictures, and the calls and messages that tell the windows. Inside a
// transaction they wait for its commit and are dropped when it rolls back, so that no thread ever sees an id
// whose row SQLite may take back and hand out again, and no window is called while the catalogue is locked.

#include "CatalogRecords.h"
#include "WorkQueues.h"

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class CCommitFollowUps {
public:
    void AddFolder(const FolderRecord& record);
    void AddDateNode(int dateId, const CString& text);
    void AddPicture(PictureRecord record, CString fullPath);
    void QueueThumbnail(int pictureId, const CString& fullPath);
    // Room for that many more new pictures and their thumbnail jobs, taken at once instead of grown into.
    void ReserveForPictures(size_t count);
    void TellDateTree(const CString& date);
    // Any other step, run after the additions above, in the order given.
    void Then(std::function<void()> step);
    // Takes over what a finished inner step of the same transaction gathered.
    void Absorb(CCommitFollowUps&& inner);

    // A date node the operation itself has added.
    std::optional<int> FindDateNode(const CString& text) const;

    // Puts the additions into the caches under one hold of the cache lock, tells the date tree, queues the
    // thumbnail jobs, then runs the other steps; afterwards nothing is held.
    void Apply();

private:
    std::vector<FolderRecord> m_folders;
    std::map<CString, int> m_dateIds;
    std::vector<std::pair<PictureRecord, CString>> m_pictures;
    std::vector<ThumbnailRecord> m_thumbnailJobs;
    std::vector<CString> m_dateTreeAdditions;
    std::vector<std::function<void()>> m_steps;
};

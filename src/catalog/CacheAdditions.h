#pragma once
// The cache entries and thumbnail jobs that one catalogue operation makes for the rows it has written. An
// operation outside a transaction applies them at once; inside one they wait until it commits and are dropped
// when it rolls back, so that no thread ever sees an id whose row SQLite may take back and hand out again.

#include "CatalogRecords.h"
#include "WorkQueues.h"

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class CCacheAdditions {
public:
    void AddFolder(const FolderRecord& record);
    void AddDateNode(int dateId, const CString& text);
    void AddPicture(const PictureRecord& record, const CString& fullPath);
    void QueueThumbnail(int pictureId, const CString& fullPath);
    void TellDateTree(const CString& date);

    // What the operation itself has added so far.
    std::optional<int> FindDateNode(const CString& text) const;
    bool HoldsPicture(const CString& pathKey) const;

    // Puts everything into the caches under one hold of the cache lock, then tells the date tree, then queues
    // the thumbnail jobs; afterwards nothing is held.
    void Apply();

private:
    std::vector<FolderRecord> m_folders;
    std::map<CString, int> m_dateIds;
    std::vector<std::pair<PictureRecord, CString>> m_pictures;
    std::set<CString> m_pictureKeys;
    std::vector<ThumbnailRecord> m_thumbnailJobs;
    std::vector<CString> m_dateTreeAdditions;
};

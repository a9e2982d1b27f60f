#pragma once
// The signed-in user's web pictures as the service lists them, with their index by web id. The web pictures
// page's workers change it while the window and the transfer workers read it, so every access takes the list's
// own lock and readers get copies. The list also knows whether a load is running: look-ups by id number wait
// for it to end, since the picture an upload asks about may be on a page not read yet.

#include "CString.h"
#include "Sync.h"
#include "WebAlbumRecords.h"

#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

class CWebPictureList {
public:
    CWebPictureList();

    // Appends in order; a web id listed before is indexed under its later record.
    void Append(const std::vector<WebPictureInfo>& pictures);
    // Puts the records whose web id is not listed at the front, each before the one added before it.
    void AddToFront(const std::vector<WebPictureInfo>& pictures);
    // Removes the indexed pictures of these web ids.
    void Remove(const std::vector<CString>& webIds);
    void Clear();

    std::optional<WebPictureInfo> FindByWebId(const CString& webId) const;
    // The first listed picture with this id number; waits while a load runs.
    std::optional<WebPictureInfo> FindByGid(std::int32_t gid) const;
    // The indexed records of these web ids, in their order; web ids not listed are passed over.
    std::vector<WebPictureInfo> RecordsOf(const std::vector<CString>& webIds) const;
    // The same records by web id.
    std::map<CString, WebPictureInfo> TableOf(const std::vector<CString>& webIds) const;
    std::vector<WebPictureInfo> Snapshot() const;
    std::size_t Size() const;

    // A load marks itself running until it has ended, whether it read every page or not.
    void BeginLoading();
    void EndLoading();
    bool IsLoading() const;
    void WaitUntilLoaded() const;

private:
    using Node = std::list<WebPictureInfo>::iterator;

    mutable std::mutex m_mutex;
    std::list<WebPictureInfo> m_pictures;
    std::map<CString, Node> m_index;
    // Set while no load runs.
    mutable CEvent m_loaded{true, true};
};

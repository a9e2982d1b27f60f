#pragma once
// A file system of folders in memory for the folder trees' tests; listing a folder marked slow, or asking
// whether it is one, waits until the test releases it, as a stale network mount would.

#include "FolderListing.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>

namespace mlt::test {

class CStandInFolderSource : public IFolderSource {
public:
    // Adds the folder and every folder above it ("/a/b/c" adds "/a" and "/a/b").
    void AddFolder(const CString& path);
    void MarkUnreadable(const CString& path);
    void MarkSlow(const CString& path);
    void MarkLink(const CString& path);
    void Release();
    // Whether a question about a slow folder gave up waiting for the release: whoever asked it waited for the
    // file system all that while.
    bool HangGaveUp();
    std::vector<CString> drives{u"/"};

    FolderListing List(const CString& folder, bool fileContent, const std::atomic<bool>& stop) override;
    bool HasContent(const CString& folder, bool fileContent, const std::atomic<bool>& stop) override;
    std::optional<std::vector<CString>> FixedDrives() override { return drives; }
    std::vector<CString> ComputerDrives() override { return drives; }
    bool CreateFolder(const CString& path) override;
    bool RenameFolder(const CString& from, const CString& to) override;
    bool IsFolder(const CString& path) override;

private:
    std::vector<CString> ChildrenOf(const CString& folder);

    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_isReleased = false;
    bool m_hangGaveUp = false;
    std::set<CString> m_folders;
    std::set<CString> m_unreadable;
    std::set<CString> m_slow;
    std::set<CString> m_links;
};

} // namespace mlt::test

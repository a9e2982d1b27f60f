// The worker that shows files in the desktop's file manager: requests are served in the order made, none waits on
// the caller, and a file manager that takes its time holds up neither a new request nor the locator's end.

#include "FileLocator.h"

#include "FileManagerItems.h"
#include "FileSystem.h"
#include "TestSupport.h"
#include "Unicode.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

// A file manager that notes what it is asked and answers only once the test lets it.
class CHeldFileManager final : public IFileManager {
public:
    CHeldFileManager() { SetFileManager(this); }
    CHeldFileManager(const CHeldFileManager&) = delete;
    CHeldFileManager& operator=(const CHeldFileManager&) = delete;
    // Once no worker is inside it any more.
    ~CHeldFileManager() override
    {
        Release();
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_answering == 0; });
        SetFileManager(nullptr);
    }

    bool ShowItems(const std::vector<CString>& paths, DWORD) override
    {
        std::unique_lock lock(m_mutex);
        ++m_answering;
        for (const CString& path : paths)
            m_shown.push_back(WideToUtf8(path));
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_released; });
        --m_answering;
        m_changed.notify_all();
        return true;
    }

    void Release()
    {
        const std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    // Until the file manager has been asked that many times.
    void WaitForRequests(size_t count)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_shown.size() >= count; });
    }
    std::vector<std::string> Shown()
    {
        const std::lock_guard lock(m_mutex);
        return m_shown;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_shown;
    int m_answering = 0;
    bool m_released = false;
};

class FileLocatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char16_t* name : {u"a.jpg", u"b.jpg", u"c.jpg"})
            mlt::test::WriteFileBytes(m_folder.File(name), "jpeg");
    }

    std::string File(const char16_t* name) const { return WideToUtf8(m_folder.File(name)); }

    mlt::test::CTempFolder m_folder;
};

TEST_F(FileLocatorTest, RequestsMadeWhileTheFileManagerTakesItsTimeAreServedInTurn)
{
    CHeldFileManager fileManager;
    CFileLocator locator;
    locator.Locate(m_folder.File(u"a.jpg"));
    fileManager.WaitForRequests(1);
    // The caller goes on while the file manager has not answered.
    locator.Locate(m_folder.File(u"b.jpg"));
    locator.Locate(m_folder.File(u"gone.jpg"));
    locator.Locate(m_folder.File(u"c.jpg"));
    EXPECT_FALSE(locator.WaitUntilServed(0));
    fileManager.Release();
    ASSERT_TRUE(locator.WaitUntilServed(mlt::test::kWaitPatience));
    EXPECT_EQ((std::vector<std::string>{File(u"a.jpg"), File(u"b.jpg"), File(u"c.jpg")}), fileManager.Shown())
        << "a file gone by its turn is passed over";
}

TEST_F(FileLocatorTest, ALocatorEndsWithoutWaitingForTheFileManager)
{
    CHeldFileManager fileManager;
    {
        CFileLocator locator;
        locator.Locate(m_folder.File(u"a.jpg"));
        locator.Locate(m_folder.File(u"b.jpg"));
        fileManager.WaitForRequests(1);
    }
    // The worker ends on its own once the file manager answers, and takes no request after the end.
    fileManager.Release();
    EXPECT_EQ(std::vector<std::string>{File(u"a.jpg")}, fileManager.Shown());
}

} // namespace

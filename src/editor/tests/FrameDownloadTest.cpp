// Frame downloads against the service double: a good frame lands in the frame folder under its confined name;
// an answer too large, of another type, cut off or stalled leaves nothing behind.

#include "FrameDownload.h"
#include "FrameDownloadDlg.h"

#include "ComboBox.h"

#include "FileSystem.h"
#include "GuiTestSupport.h"
#include "ProgramFolder.h"
#include "ProxySettings.h"
#include "ServiceDouble.h"
#include "SocketWait.h"
#include "StringTable.h"
#include "TestSupport.h"
#include "Unicode.h"
#include "ViewPhotoFrame.h"
#include "WebServiceEndpoints.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>

namespace {

// A black square picture of that side, encoded in that type.
std::string PictureBytes(int side, DWORD type = kImageTypeJpg)
{
    const CxImage picture(static_cast<DWORD>(side), static_cast<DWORD>(side), 24, type);
    BYTE* buffer = nullptr;
    long size = 0;
    EXPECT_TRUE(picture.Encode(buffer, size, type));
    std::string bytes(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(size));
    CxImage::FreeMemory(buffer);
    return bytes;
}

class FrameDownloadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_double = std::make_unique<mlt::test::CServiceDouble>(); }
    static void TearDownTestSuite() { s_double.reset(); }

    void SetUp() override
    {
        s_double->Reset();
        ::setenv("MIRELTO_DATA_DIR", WideToUtf8(m_folder.File(u"data")).c_str(), 1);
        RecomputeProgramFolder();
        m_previousEndpoint = g_rpcEndpoint;
        g_rpcEndpoint = {"127.0.0.1", s_double->Port()};
    }
    void TearDown() override
    {
        g_rpcEndpoint = m_previousEndpoint;
        ::unsetenv("MIRELTO_DATA_DIR");
        RecomputeProgramFolder();
    }

    static FramePhotoRecord Frame(const std::string& path, const CString& name)
    {
        FramePhotoRecord frame;
        frame.name = name;
        frame.pictureUrl = Utf8ToCString(s_double->FileAddress(path));
        frame.previewUrl = frame.pictureUrl;
        return frame;
    }
    // Every file of the frame folder, temporary ones included.
    static std::vector<std::filesystem::path> FolderFiles()
    {
        std::vector<std::filesystem::path> files;
        std::error_code error;
        for (std::filesystem::recursive_directory_iterator entry(ToFsPath(CViewPhotoFrame::FrameFolder()), error), end;
             !error && entry != end; entry.increment(error))
            files.push_back(entry->path());
        return files;
    }

    static inline std::unique_ptr<mlt::test::CServiceDouble> s_double;
    mlt::test::CTempFolder m_folder;
    const ProxySettingsCopy m_direct{};
    WebServiceEndpoint m_previousEndpoint;
};

TEST_F(FrameDownloadTest, AWholeJpegBecomesAFrameUnderItsConfinedName)
{
    const std::string jpeg = PictureBytes(24);
    s_double->ServeFile("/frames/rose.jpg", 200, jpeg, "Content-Type: image/jpeg\r\n");
    EXPECT_EQ(FrameDownloadResult::Done, DownloadFrame(Frame("/frames/rose.jpg", u"玫瑰"), m_direct, nullptr));
    std::string written;
    ASSERT_TRUE(ReadWholeFile(CViewPhotoFrame::FrameFolder() + u"/玫瑰.jpg", written));
    EXPECT_EQ(jpeg, written);
    // A name that climbs out of the folder stays inside it.
    EXPECT_EQ(FrameDownloadResult::Done, DownloadFrame(Frame("/frames/rose.jpg", u"../../escape"), m_direct, nullptr));
    EXPECT_TRUE(IsRegularFile(CViewPhotoFrame::FrameFolder() + u"/.._.._escape.jpg"));
    EXPECT_FALSE(std::filesystem::exists(ToFsPath(m_folder.File(u"escape.jpg"))));
    EXPECT_EQ(2U, FolderFiles().size());
    ASSERT_TRUE(DownloadFramePreview(Frame("/frames/rose.jpg", u"p"), m_direct, nullptr).has_value());
}

TEST_F(FrameDownloadTest, AFailedDownloadLeavesNothingBehindNorReplacesAFrame)
{
    const std::string jpeg = PictureBytes(24);
    const std::string pngBytes = PictureBytes(8, kImageTypePng);
    UrlDownloadLimits limits = FrameDownloadLimits();
    limits.maxBytes = 4096;
    limits.silenceMilliseconds = 500;
    limits.totalMilliseconds = 3000;
    s_double->ServeFile("/big.jpg", 200, jpeg + std::string(8192, '\0'));
    s_double->ServeFile("/other.jpg", 200, pngBytes);
    s_double->ServeFile("/text.jpg", 200, "<html>no frame here</html>", "Content-Type: text/html\r\n");
    s_double->ServeFile("/half.jpg", 200, jpeg.substr(0, jpeg.size() / 2));
    s_double->CutFile("/cut.jpg", jpeg, jpeg.size() / 2);
    s_double->ServeFile("/missing.jpg", 404, "gone");
    s_double->StallFile("/stalled.jpg");
    struct Case {
        const char* path;
        FrameDownloadResult result;
    };
    const Case cases[] = {
        {"/big.jpg", FrameDownloadResult::Failed},
        {"/other.jpg", FrameDownloadResult::NotAPicture},
        {"/text.jpg", FrameDownloadResult::NotAPicture},
        {"/half.jpg", FrameDownloadResult::NotAPicture},
        {"/cut.jpg", FrameDownloadResult::Failed},
        {"/missing.jpg", FrameDownloadResult::Failed},
        {"/stalled.jpg", FrameDownloadResult::Failed},
    };
    // A frame of that name is there already: no failure touches it.
    std::filesystem::create_directories(ToFsPath(CViewPhotoFrame::FrameFolder()));
    ASSERT_TRUE(WriteWholeFileAtomically(FrameFilePath(u"rose"), jpeg));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.result, DownloadFrame(Frame(c.path, u"rose"), m_direct, nullptr, limits));
        EXPECT_EQ(1U, FolderFiles().size());
        std::string kept;
        ASSERT_TRUE(ReadWholeFile(FrameFilePath(u"rose"), kept));
        EXPECT_EQ(jpeg, kept);
        EXPECT_FALSE(DownloadFramePreview(Frame(c.path, u"rose"), m_direct, nullptr, limits).has_value());
    }
}

// A reply may name any address: one on the user's own machine or network is never asked, unless it is the
// service's own host.
TEST_F(FrameDownloadTest, NoFrameIsFetchedFromTheUsersOwnNetwork)
{
    s_double->ServeFile("/frames/rose.jpg", 200, PictureBytes(24));
    UrlDownloadLimits limits = FrameDownloadLimits();
    limits.totalMilliseconds = 3000;
    const std::string port = std::to_string(s_double->Port());
    for (const std::string& host : {"localhost:" + port, "127.0.0.2:" + port, std::string("10.0.0.1"),
             std::string("172.16.0.1"), std::string("192.168.1.1"), std::string("169.254.169.254")}) {
        SCOPED_TRACE(host);
        FramePhotoRecord frame = Frame("/frames/rose.jpg", u"rose");
        frame.pictureUrl = Utf8ToCString("http://" + host + "/frames/rose.jpg");
        frame.previewUrl = frame.pictureUrl;
        EXPECT_EQ(FrameDownloadResult::Failed, DownloadFrame(frame, m_direct, nullptr, limits));
        EXPECT_FALSE(DownloadFramePreview(frame, m_direct, nullptr, limits).has_value());
    }
    EXPECT_TRUE(s_double->FileRequests().empty());
    EXPECT_TRUE(FolderFiles().empty());
}

TEST_F(FrameDownloadTest, AStopCutsTheDownloadUnderWay)
{
    // Held, the download ends only by the stop (or the release): never by its silence limit.
    s_double->ServeFile("/held.jpg", 200, PictureBytes(24));
    s_double->Hold("/held.jpg");
    CSocketInterrupt stop;
    auto download
        = std::async(std::launch::async, [&] { return DownloadFrame(Frame("/held.jpg", u"rose"), m_direct, &stop); });
    const bool asked = mlt::test::PumpUntil([] { return s_double->Held("/held.jpg").waiting == 1; });
    stop.Raise();
    const bool stopped = mlt::test::EndsWithinPatience(download);
    if (!stopped)
        s_double->Release("/held.jpg"); // else the test would wait for the download on its way out
    EXPECT_TRUE(asked);
    ASSERT_TRUE(stopped) << "the download waits for its answer after the stop";
    EXPECT_EQ(FrameDownloadResult::Failed, download.get());
    EXPECT_TRUE(mlt::test::PumpUntil([] { return s_double->Held("/held.jpg").hungUp == 1; })) << "the stop cut it";
    EXPECT_TRUE(FolderFiles().empty());
}

CComboBox& GroupList(CFrameDownloadDlg& dialog)
{
    return *static_cast<CComboBox*>(dialog.GetDlgItem(1196));
}

// Opens the dialog on the service's one group, "flowers", of three frames: one whole, one broken, one without a
// preview; returns once the group list holds its prompt and the group.
void OpenOnFlowersGroup(CFrameDownloadDlg& dialog, mlt::test::CServiceDouble& service)
{
    g_rpcEndpoint = {"127.0.0.1", service.Port()};
    const std::string jpeg = PictureBytes(24);
    service.ServeFile("/p/1.jpg", 200, jpeg);
    service.ServeFile("/f/1.jpg", 200, jpeg);
    service.ServeFile("/p/2.jpg", 200, jpeg);
    service.ServeFile("/f/2.jpg", 200, "broken");
    const std::string address = service.FileAddress("");
    service.AnswerValue("mirelto.client.getframelist", "[{'frmname': 'flowers', 'frmid': 4.0}]");
    service.AnswerValue("mirelto.client.getframephotos",
        "[{'frmpid': 2.0, 'fpname': 'two', 'fppvurl': '" + address + "/p/2.jpg', 'fpurl': '" + address
            + "/f/2.jpg'}, {'frmpid': 1.0, 'fpname': 'one', 'fppvurl': '" + address + "/p/1.jpg', 'fpurl': '" + address
            + "/f/1.jpg'}, {'frmpid': 3.0, 'fpname': 'three', 'fppvurl': '" + address + "/p/none.jpg', 'fpurl': '"
            + address + "/f/1.jpg'}]");
    ASSERT_TRUE(dialog.Create(CFrameDownloadDlg::IDD, nullptr));
    dialog.ShowWindow(SW_SHOW);
    ASSERT_TRUE(mlt::test::PumpUntil([&] { return GroupList(dialog).GetCount() == 2; }));
}

// Waits until the dialog says the group's previews are shown.
bool PreviewsShown(CFrameDownloadDlg& dialog)
{
    CString status;
    return mlt::test::PumpUntil([&] {
        dialog.GetDlgItem(1772)->GetWindowText(status);
        return status == LoadStringResource(61253);
    });
}

TEST_F(FrameDownloadTest, TheDialogListsTheGroupsShowsPreviewsAndDownloadsTheListedFrames)
{
    CFrameDownloadDlg dialog(nullptr, [] { return true; });
    ASSERT_NO_FATAL_FAILURE(OpenOnFlowersGroup(dialog, *s_double));
    CComboBox& groups = GroupList(dialog);
    groups.SetCurSel(1);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(1196, CBN_SELCHANGE), reinterpret_cast<LPARAM>(groups.GetSafeHwnd()));
    auto& previews = *static_cast<CListCtrl*>(dialog.GetDlgItem(1136));
    auto& downloads = *static_cast<CListCtrl*>(dialog.GetDlgItem(1767));
    CString status;
    ASSERT_TRUE(PreviewsShown(dialog));
    // Sorted by frame id; the frame whose preview never came cannot be listed.
    ASSERT_EQ(3, previews.GetItemCount());
    EXPECT_EQ(CString(u"one"), previews.GetItemText(0, 0));
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(1786, BN_CLICKED), 0);
    ASSERT_EQ(2, downloads.GetItemCount());
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(1786, BN_CLICKED), 0);
    EXPECT_EQ(2, downloads.GetItemCount());
    mlt::test::PumpFor(100);
    mlt::test::SaveScreenshot(dialog.GetSafeHwnd(), "frame_download_dialog");
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(1773, BN_CLICKED), 0);
    ASSERT_TRUE(mlt::test::PumpUntil([&] {
        dialog.GetDlgItem(1772)->GetWindowText(status);
        return status == LoadStringResource(61256);
    }));
    EXPECT_TRUE(dialog.GetDlgItem(1773)->IsWindowVisible());
    // The good frame arrived; the broken one left nothing.
    EXPECT_TRUE(IsRegularFile(FrameFilePath(u"one")));
    EXPECT_EQ(1U, FolderFiles().size());
    // The list stays; "<<" empties it.
    EXPECT_EQ(2, downloads.GetItemCount());
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(1771, BN_CLICKED), 0);
    EXPECT_EQ(0, downloads.GetItemCount());
    dialog.DestroyWindow();
}

// The list opened on its prompt offers the first group, and closing it, with no choice or with the offered group
// chosen, shows that group; choosing nothing on a list that shows a group already changes nothing.
TEST_F(FrameDownloadTest, TheGroupListOpenedOnItsPromptOffersTheFirstGroup)
{
    CFrameDownloadDlg dialog(nullptr, [] { return true; });
    ASSERT_NO_FATAL_FAILURE(OpenOnFlowersGroup(dialog, *s_double));
    CComboBox& groups = GroupList(dialog);
    const auto notify = [&](WORD code) {
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(1196, code), reinterpret_cast<LPARAM>(groups.GetSafeHwnd()));
    };
    auto& previews = *static_cast<CListCtrl*>(dialog.GetDlgItem(1136));
    for (const WORD closing : {CBN_SELENDCANCEL, CBN_SELENDOK}) {
        SCOPED_TRACE(closing == CBN_SELENDOK ? "the offered group chosen" : "closed without a choice");
        groups.SetCurSel(0);
        previews.DeleteAllItems();
        notify(CBN_DROPDOWN);
        EXPECT_EQ(1, groups.GetCurSel());
        notify(closing);
        ASSERT_TRUE(PreviewsShown(dialog));
        EXPECT_EQ(3, previews.GetItemCount());
        dialog.GetDlgItem(1772)->SetWindowText(u"");
    }

    // Opened on a group, the list offers nothing: closing it loads nothing again.
    notify(CBN_DROPDOWN);
    notify(CBN_SELENDCANCEL);
    mlt::test::PumpFor(200);
    CString status;
    dialog.GetDlgItem(1772)->GetWindowText(status);
    EXPECT_TRUE(status.IsEmpty()) << WideToUtf8(status);
    dialog.DestroyWindow();
}

} // namespace

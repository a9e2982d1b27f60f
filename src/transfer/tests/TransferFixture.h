#pragma once
// A fresh catalogue, the service double with a signed-in account, and recording stand-ins for the windows the
// transfer manager reaches: the messages posted and sent to the owner and the main window, and the boxes,
// questions and panel calls of ITransferWindows.

#include "CatalogFixture.h"
#include "ConfigSettings.h"
#include "DialogResults.h"
#include "DownloadedPictures.h"
#include "FileSystem.h"
#include "GifPalette.h"
#include "ImageTypes.h"
#include "LogCapture.h"
#include "ProfileFile.h"
#include "ServiceDouble.h"
#include "SignInState.h"
#include "StringTable.h"
#include "TestSupport.h"
#include "TransferManager.h"
#include "TransferWindows.h"
#include "WebAlbumRecords.h"
#include "WebServiceEndpoints.h"
#include "xImage.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

namespace mlt::test {

inline const HWND kTransferOwner = reinterpret_cast<HWND>(0x601);
inline const HWND kTransferMainWindow = reinterpret_cast<HWND>(0x602);

struct CTransferMessage {
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    bool operator==(const CTransferMessage&) const = default;
};

inline void PrintTo(const CTransferMessage& m, std::ostream* os)
{
    *os << (m.window == kTransferOwner ? "owner" : "main") << " WM_USER+" << (m.message - WM_USER) << "(" << m.wParam
        << ", " << m.lParam << ")";
}

// Everything posted or sent, in order. A sent list of queued jobs is recorded with its size as lParam.
class CRecordingMessenger : public IWindowMessenger {
public:
    BOOL Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        return Record({window, message, wParam, lParam});
    }
    LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_UPLOADS_QUEUED)
            lParam = static_cast<LPARAM>(reinterpret_cast<const std::vector<UploadJob>*>(lParam)->size());
        if (message == WM_DOWNLOADS_QUEUED)
            lParam = static_cast<LPARAM>(reinterpret_cast<const std::vector<DownloadJob>*>(lParam)->size());
        Record({window, message, wParam, lParam});
        return 0;
    }
    BOOL Exists(HWND window) override { return window == kTransferOwner || window == kTransferMainWindow; }

    std::vector<CTransferMessage> Messages()
    {
        std::lock_guard lock(m_mutex);
        return m_messages;
    }
    // The messages of that number, in order.
    std::vector<CTransferMessage> Messages(UINT message)
    {
        std::vector<CTransferMessage> found;
        for (const CTransferMessage& m : Messages())
            if (m.message == message)
                found.push_back(m);
        return found;
    }
    // Waits until a message of that number has come; false after the time.
    bool WaitFor(UINT message)
    {
        std::unique_lock lock(m_mutex);
        return m_arrived.wait_for(lock, std::chrono::milliseconds(mlt::test::kWaitPatience), [&] {
            return std::ranges::any_of(m_messages, [&](const CTransferMessage& m) { return m.message == message; });
        });
    }
    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_messages.clear();
    }

private:
    BOOL Record(const CTransferMessage& message)
    {
        if (!Exists(message.window))
            return FALSE;
        {
            std::lock_guard lock(m_mutex);
            m_messages.push_back(message);
        }
        m_arrived.notify_all();
        return TRUE;
    }

    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<CTransferMessage> m_messages;
};

struct CShownBox {
    CString text;
    TransferBox kind = TransferBox::Ok;
    bool viaMainWindow = false;
};

class CRecordingTransferWindows : public ITransferWindows {
public:
    int ShowMessageBox(const CString& text, TransferBox kind, bool viaMainWindow) override
    {
        std::lock_guard lock(m_mutex);
        m_boxes.push_back({text, kind, viaMainWindow});
        return kind == TransferBox::YesNo ? answer : IDOK;
    }
    void ReleaseMouseCapture() override {}
    std::optional<UploadChoices> ChooseUploadOptions(const std::vector<UploadJob>&, bool) override { return choices; }
    std::optional<CString> FindWebPictureByGid(std::int32_t gid) override
    {
        std::lock_guard lock(m_mutex);
        const auto found = webIdOfGid.find(gid);
        return found == webIdOfGid.end() ? std::nullopt : std::optional(found->second);
    }
    std::optional<std::int32_t> FindWebPictureByWebId(const CString& webId) override
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [gid, id] : webIdOfGid)
            if (id == webId)
                return gid;
        return std::nullopt;
    }
    void AddUploadedPictures(const std::vector<WebPictureInfo>& pictures, bool) override
    {
        std::lock_guard lock(m_mutex);
        for (const WebPictureInfo& picture : pictures)
            uploaded.push_back(picture.pictureId);
    }
    void DownloadedIntoAlbum(int pictureId, const CString& albumName) override
    {
        std::lock_guard lock(m_mutex);
        intoAlbum.emplace_back(pictureId, albumName);
    }
    void ShowConfirmationCount() override { ++confirmationCounts; }

    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_boxes.clear();
        uploaded.clear();
        intoAlbum.clear();
    }
    std::vector<CShownBox> Boxes()
    {
        std::lock_guard lock(m_mutex);
        return m_boxes;
    }
    // The texts of the boxes, as string table ids where the table has the text.
    std::vector<UINT> BoxIds()
    {
        std::vector<UINT> ids;
        for (const CShownBox& box : Boxes())
            for (const UINT id : {41236u, 41237u, 41306u, 42264u, 42401u, 61240u, 61241u})
                if (box.text == LoadStringResource(id))
                    ids.push_back(id);
        return ids;
    }

    // What the stand-in answers: the answer to questions, the upload options, the web space page.
    int answer = IDNO;
    std::optional<UploadChoices> choices = UploadChoices{};
    std::map<std::int32_t, CString> webIdOfGid;
    std::atomic<int> confirmationCounts{0};
    std::vector<std::int32_t> uploaded;
    std::vector<std::pair<int, CString>> intoAlbum;

private:
    std::mutex m_mutex;
    std::vector<CShownBox> m_boxes;
};

class TransferFixture : public CatalogFixture {
protected:
    static void SetUpTestSuite()
    {
        if (!s_double)
            s_double = std::make_unique<CServiceDouble>();
    }

    void SetUp() override
    {
        CatalogFixture::SetUp();
        s_double->Reset();
        SetWindowMessenger(&messenger);
        m_previousWindows = SetTransferWindows(&transferWindows);
        g_downloadSettings = {Folder() + u"/downloads", ConfigIniPath()};
        g_webIdRangeEnd = 100000;
        WritePrivateProfileString(u"GID_SCOPE", u"FROM", u"1000", ConfigIniPath());
        g_rpcEndpoint = {"127.0.0.1", s_double->Port()};
        g_uploadEndpoint = {"127.0.0.1", s_double->UploadPort()};
        g_uploadServerDomain = "127.0.0.1";
        g_uploadServerHost = "127.0.0.1";
        g_uploadServerPort = s_double->UploadPort();
        g_uploadAvailable = 1;
        g_reuploadAsked = false;
        g_redownloadAsked = false;
        NewSignedInManager();
    }

    // A manager as the sign-in leaves it, for the account "ann" on a double without other state.
    void NewSignedInManager()
    {
        manager = std::make_unique<CTransferManager>(kTransferOwner);
        manager->SetMainWindow(kTransferMainWindow);
        manager->StartFaceSync();
        for (const int kind : {KindFaceVectors, KindFaceImages, KindTraining, KindRecognition, KindTrainingVectors})
            EXPECT_TRUE(WaitUntil([&] { return !manager->IsRunning(kind); }, kWaitPatience));
        messenger.Clear();
        transferWindows.Clear();
        s_double->Reset();
        SignIn("ann");
    }

    void TearDown() override
    {
        manager.reset();
        SetTransferWindows(m_previousWindows);
        g_authString.clear();
        g_uploadAvailable = 0;
        g_webIdRangeEnd = 0;
        g_downloadSettings = {};
        CatalogFixture::TearDown();
    }

    // A signed-in account; settings are more members of its Python dict, e.g. ", 'capacity': 10".
    void SignIn(const std::string& name, const std::string& settings = "")
    {
        Double().Service("add_account", "{'name': '" + name + "', 'password': 'pw'" + settings + "}");
        const std::string token = Double().Service("sign_in", "{'name': '" + name + "'}");
        g_authString = token.substr(1, token.size() - 2);
    }

    CServiceDouble& Double() { return *s_double; }

    // A picture of the owner's on the service; its web id.
    CString AddWebPicture(const std::string& owner = "ann", const std::string& title = "hill");

    // Catalogues a picture written by the test, with its size as its thumbnail would have stored it; its id.
    int AddPicture(const char16_t* name, int width, int height);
    static UploadJob UploadJobOf(int pictureId, int sizeOption = 1)
    {
        UploadJob job;
        job.pictureId = pictureId;
        job.sizeOption = sizeOption;
        job.keepAnswer = 1;
        return job;
    }

    // Waits for the kind's worker to end, then for the end of what it did after it (the manager goes).
    void FinishRuns(int kind)
    {
        EXPECT_TRUE(WaitUntil([&] { return !manager->IsRunning(kind); }, kWaitPatience));
        manager.reset();
    }

    static inline std::unique_ptr<CServiceDouble> s_double;
    // The client's log lines stay out of the test's output.
    CLogCapture m_log{0};
    CRecordingMessenger messenger;
    CRecordingTransferWindows transferWindows;
    std::unique_ptr<CTransferManager> manager;

private:
    ITransferWindows* m_previousWindows = nullptr;
};

// A picture file written by the test: type by its extension (jpg, png, gif, tif, bmp); a gradient, so that
// re-encoding has colours to keep.
inline void WriteTestPicture(const CString& path, int width, int height)
{
    CxImage picture(static_cast<DWORD>(width), static_cast<DWORD>(height), 24);
    for (int y = 0; y < height; y += 7)
        for (int x = 0; x < width; x += 7)
            picture.SetPixelColor(x, y, RGB(x % 256, y % 256, (x + y) % 256));
    CString extension = PathExtension(path);
    extension.MakeLower();
    DWORD type = ImageTypeFromExtension(std::u16string_view(extension.GetString(), extension.GetLength()));
    if (type == kImageTypeNone)
        type = kImageTypeJpg;
    if (type == kImageTypeGif) {
        ASSERT_TRUE(ReduceToGifPalette(picture));
    }
    BYTE* buffer = nullptr;
    long size = 0;
    ASSERT_TRUE(picture.Encode(buffer, size, type)) << WideToUtf8(path);
    WriteFileBytes(path, std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(size)));
    CxImage::FreeMemory(buffer);
}

inline CString TransferFixture::AddWebPicture(const std::string& owner, const std::string& title)
{
    WriteTestPicture(Folder() + u"/source.jpg", 60, 40);
    std::string image;
    for (const unsigned char byte : ReadFileBytes(Folder() + u"/source.jpg")) {
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02x", byte);
        image += hex;
    }
    const std::string webId = Double().Service(
        "add_picture", "{'owner': '" + owner + "', 'title': '" + title + "', 'gid': 0, 'image': b'" + image + "'}");
    return Utf8ToCString(webId.substr(1, webId.size() - 2));
}

inline int TransferFixture::AddPicture(const char16_t* name, int width, int height)
{
    const CString path = Folder() + u"/" + name;
    WriteTestPicture(path, width, height);
    const int pictureId = Catalog().ImportPictureFiles(ScannedPicture(path), FALSE, FALSE);
    EXPECT_GT(pictureId, 0) << WideToUtf8(path);
    Catalog().Execute(
        u"update PICTURE_INFO set PIC_NWIDTH = ?, PIC_NHIGTH = ? where PIC_ID = ?", {width, height, pictureId});
    return pictureId;
}

} // namespace mlt::test

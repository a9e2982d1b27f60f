#include "ComTestSupport.h"
#include "LogCapture.h"
#include "MachineId.h"
#include "Registry.h"
#include "ServiceDouble.h"
#include "SharedHelpers.h"
#include "Unicode.h"
#include "UploadGlobals.h"
#include "UploadPageCheck.h"
#include "UploadQueue.h"
#include "UploadServiceClient.h"
#include "WindowMessages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

using mlt::test::CServiceDouble;

const HWND kPanel = reinterpret_cast<HWND>(0x1559);

// The upload panel: what it was posted and sent, with the texts of the message boxes it was asked for.
class CRecordingPanel : public IWindowMessenger {
public:
    BOOL Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        Record(window, message, wParam, lParam);
        return TRUE;
    }
    LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_UPLOAD_MESSAGE) {
            const std::lock_guard lock(m_lock);
            m_texts.push_back(WideToUtf8(*reinterpret_cast<const CString*>(wParam)));
        }
        Record(window, message, wParam, lParam);
        return 1;
    }
    BOOL Exists(HWND window) override { return window == kPanel; }

    std::vector<std::string> Texts()
    {
        const std::lock_guard lock(m_lock);
        return m_texts;
    }
    // "message:lParam" of every message, in order.
    std::vector<std::string> Messages()
    {
        const std::lock_guard lock(m_lock);
        return m_messages;
    }

private:
    void Record(HWND, UINT message, WPARAM wParam, LPARAM lParam)
    {
        const std::lock_guard lock(m_lock);
        const bool pointer = message == WM_UPLOAD_MESSAGE || message == WM_UPLOAD_QUEUED;
        m_messages.push_back(std::to_string(message) + ":" + (pointer ? "text" : std::to_string(wParam)) + ":"
            + (message == WM_UPLOAD_QUEUED ? "list" : std::to_string(lParam)));
    }

    std::mutex m_lock;
    std::vector<std::string> m_texts;
    std::vector<std::string> m_messages;
};

class ServiceTest : public testing::Test {
protected:
    static void SetUpTestSuite() { s_double = new CServiceDouble(); }
    static void TearDownTestSuite()
    {
        delete s_double;
        s_double = nullptr;
    }

    ServiceTest()
    {
        s_double->Reset();
        CRegKey key;
        EXPECT_EQ(key.Create(HKEY_CURRENT_USER, u"Software\\Mirelto\\MltWebUpload"), ERROR_SUCCESS);
        key.SetStringValue(u"RpcHost", u"127.0.0.1");
        key.SetDWORDValue(u"RpcPort", static_cast<DWORD>(s_double->Port()));
        key.SetStringValue(u"UploadHost", u"127.0.0.1");
        key.SetDWORDValue(u"UploadPort", static_cast<DWORD>(s_double->Port()));
        std::strcpy(g_uploadServerHost, "127.0.0.1");
        g_uploadServerPort = s_double->Port();
        g_authString = "timezone=8; uuid=7; domain=; nickName=; rHash=topsecret; wHash=";
        g_activePanel = kPanel;
        SetWindowMessenger(&m_panel);
    }
    ~ServiceTest() override
    {
        SetWindowMessenger(nullptr);
        g_activePanel = nullptr;
        g_uploadServers.clear();
    }

    static std::vector<mlt::test::CServiceRequest> RequestsOf(const std::string& method)
    {
        std::vector<mlt::test::CServiceRequest> found;
        for (mlt::test::CServiceRequest& request : s_double->Requests())
            if (request.method == method)
                found.push_back(std::move(request));
        return found;
    }

    static UploadRequest Picture(int pictureId, std::string bytes)
    {
        UploadRequest request;
        request.pictureId = pictureId;
        request.title = u"湖边的早晨 at dawn, a long title";
        request.extension = u"jpg";
        request.albumId = u"a1";
        request.tags = u"sea sun";
        request.time = 1150000000;
        request.bytes.assign(bytes.begin(), bytes.end());
        return request;
    }

    static inline CServiceDouble* s_double = nullptr;
    mlt::test::CTempRegistry m_registry;
    CRecordingPanel m_panel;
};

TEST_F(ServiceTest, TheUploadServerIsAskedOfTheBinaryUploadEndpoint)
{
    s_double->AnswerValue("mirelto.client.getuploadservers", "{'ip': '10.1.2.3', 'port': 4190}");
    std::vector<UploadServerRecord> servers;
    ASSERT_EQ(CUploadServiceClient(kBinaryRequests).GetUploadServers(servers), kServiceOk);
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers[0].ip, "10.1.2.3");
    EXPECT_EQ(servers[0].port, 4190);
    const auto requests = RequestsOf("mirelto.client.getuploadservers");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].mode, "binary");
    EXPECT_EQ(requests[0].kind, 3);
    EXPECT_EQ(requests[0].requestLine, "POST http://127.0.0.1:" + std::to_string(s_double->Port()) + " HTTP/1.1");
    EXPECT_EQ(requests[0].params, "[]");

    // An answer of the wrong shape is a fault of the library's own, shown with its code.
    s_double->AnswerValue("mirelto.client.getuploadservers", "[1, 2]");
    EXPECT_EQ(CUploadServiceClient(kBinaryRequests).GetUploadServers(servers), kServiceFault);
    EXPECT_EQ(servers.size(), 1u);
    EXPECT_EQ(m_panel.Texts(), (std::vector<std::string>{"服务器返回错误号:-1"}));
}

TEST_F(ServiceTest, TheCapacityIsAskedForTheUserWhoseAuthTextIsNeverLogged)
{
    const mlt::test::CLogCapture log(5);
    s_double->AnswerValue("mirelto.client.getuploadcapacity", "123456");
    int capacity = -1;
    ASSERT_EQ(CUploadServiceClient(kTextRequests).GetUploadCapacity(capacity), kServiceOk);
    EXPECT_EQ(capacity, 123456);
    const auto requests = RequestsOf("mirelto.client.getuploadcapacity");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].mode, "text");
    EXPECT_EQ(requests[0].params, "[{'authstring': '" + g_authString + "', 'ver': '2.6.0.0'}]");
    EXPECT_NE(log.All().find("getuploadcapacity"), std::string::npos) << "the request is logged";
    EXPECT_EQ(log.All().find("topsecret"), std::string::npos) << log.All();

    // Its faults are only logged.
    s_double->AnswerFault("mirelto.client.getuploadcapacity", 10130, "no capacity");
    EXPECT_EQ(CUploadServiceClient(kTextRequests).GetUploadCapacity(capacity), kServiceFault);
    EXPECT_EQ(capacity, 0);
    EXPECT_TRUE(m_panel.Texts().empty());
    EXPECT_NE(log.All().find("XmlRpcServerConnection::executeRequest: fault no capacity."), std::string::npos);
}

TEST_F(ServiceTest, APictureGoesAsPayloadWithEveryMember)
{
    s_double->AnswerValue("mirelto.client.picupload", "{'gid': 3, 'fsid': 9, 'suffix': 'jpg', 'webid': 'w1'}");
    UploadResult result;
    CUploadServiceClient client(kBinaryRequests);
    ASSERT_EQ(client.UploadPicture(Picture(5, std::string("\xFF\xD8 picture\0bytes", 17)), result), kServiceOk);
    EXPECT_EQ(result.webId, u"w1");
    EXPECT_EQ(result.gid, 3);
    EXPECT_EQ(result.fsid, 9);
    EXPECT_EQ(result.suffix, u"jpg");
    EXPECT_EQ(result.title, u"湖边的早晨 at dawn, a lon");
    EXPECT_EQ(result.pictureId, 5);
    EXPECT_GT(client.Client().uploadRate(), 0.0) << "the panel's speed display measures picture uploads";

    const auto requests = RequestsOf("mirelto.client.picupload");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, 2);
    EXPECT_EQ(requests[0].payload, std::string("\xFF\xD8 picture\0bytes", 17));
    EXPECT_EQ(requests[0].params,
        "[{'authstring': '" + g_authString
            + "', 'fromtype': 1, 'pic_albumid': 'a1', 'pic_classify': 0, 'pic_ext': 'jpg', 'pic_gid': 0, "
              "'pic_imgtime': 0, 'pic_note': '', 'pic_place': '', 'pic_sharemode': 8, 'pic_stsize': 17, "
              "'pic_tags': 'sea sun', 'pic_time': 1150000000, 'pic_title': '湖边的早晨 at dawn, a long title', "
              "'pic_txttime': 0, 'pic_webid': '', 'ver': '2.6.0.0'}]");
}

TEST_F(ServiceTest, ABatchSortsItsPicturesIntoSuccessesAndFailures)
{
    s_double->AnswerValue("mirelto.client.picupload", "{'gid': 0, 'fsid': 0, 'suffix': '', 'webid': ''}");
    std::vector<UploadResult> successes;
    std::vector<int> failures;
    EXPECT_EQ(CUploadServiceClient(kBinaryRequests).UploadBatch({Picture(1, "a")}, successes, failures), kServiceOk);
    s_double->AnswerFault("mirelto.client.picupload", 10134, "denied");
    EXPECT_EQ(CUploadServiceClient(kBinaryRequests).UploadBatch({Picture(2, "b")}, successes, failures), kServiceOk);
    s_double->AnswerValue("mirelto.client.picupload", "{'gid': 1, 'fsid': 1, 'suffix': 'png', 'webid': 'w3'}");
    EXPECT_EQ(CUploadServiceClient(kBinaryRequests).UploadBatch({Picture(3, "c")}, successes, failures), kServiceOk);
    ASSERT_EQ(successes.size(), 1u);
    EXPECT_EQ(successes[0].pictureId, 3);
    EXPECT_EQ(failures, (std::vector<int>{1, 2}));
    EXPECT_EQ(m_panel.Texts(), (std::vector<std::string>{"用户上传权限错误"}));
}

TEST_F(ServiceTest, FaultsAreToldInTheUsersWords)
{
    const std::pair<int, const char*> faults[]
        = {{10006, "服务器后台错误"}, {10007, "服务器后台错误"}, {10115, "同名相册已经存在"},
            {10133, "同名相册已经存在"}, {10116, "相册超过最大数量，您可以到主页上用积分换取更多的相册"},
            {10130, "流量不足,请到主页购买流量"}, {10134, "用户上传权限错误"}, {12345, "服务器返回错误号:12345"}};
    std::vector<std::string> expected;
    for (const auto& [code, text] : faults) {
        EXPECT_EQ(CUploadServiceClient::ReportFault(code), code);
        expected.emplace_back(text);
    }
    EXPECT_EQ(m_panel.Texts(), expected);
}

TEST_F(ServiceTest, NoticesAndAlbums)
{
    s_double->AnswerValue("*", "0");
    s_double->AnswerValue("mirelto.client.getalbums",
        "[{'id': 'a1', 'name': 'Trip'}, {'id': '123456789012345678901234', 'name': "
        "'很长的名字很长的名字很长的名字很长的名字很长'}]");
    s_double->AnswerValue("mirelto.client.newalbum", "'a9'");
    CUploadServiceClient client(kTextRequests);
    const auto before = static_cast<long>(std::time(nullptr));
    EXPECT_EQ(client.NotifyStart(), kServiceOk);
    EXPECT_EQ(client.NotifyStop(), kServiceOk);
    std::vector<UploadAlbumRecord> albums;
    EXPECT_EQ(client.GetAlbums(albums), kServiceOk);
    UploadAlbumRecord album;
    album.name = u"新相册";
    album.description = u"spring";
    album.password = u"never sent";
    EXPECT_EQ(client.NewAlbum(album), kServiceOk);

    ASSERT_EQ(albums.size(), 2u);
    EXPECT_EQ(albums[0].id, u"a1");
    EXPECT_EQ(albums[0].name, u"Trip");
    EXPECT_EQ(albums[1].id, u"12345678901234567890");
    EXPECT_EQ(albums[1].name.GetLength(), 20);
    EXPECT_EQ(album.id, u"a9");

    const std::string address = WideToUtf8(GetAdapterAddress());
    const std::string clientId = WideToUtf8(
        Md5HexString(reinterpret_cast<const unsigned char*>(address.c_str()), static_cast<int>(address.size() + 1)));
    EXPECT_EQ(GetClientId(), clientId);
    const auto notices = RequestsOf("mirelto.client.runnotify");
    ASSERT_EQ(notices.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        const std::string& params = notices[static_cast<size_t>(k)].params;
        EXPECT_NE(params.find("'h': [{'k': " + std::to_string(k) + ", 't': "), std::string::npos) << params;
        EXPECT_NE(params.find("'i': '" + clientId + "', 'v': '1.0.1.2'}"), std::string::npos) << params;
        EXPECT_EQ(params.find("authstring"), std::string::npos);
        const long sent = std::stol(params.substr(params.find("'t': ") + 5));
        EXPECT_GE(sent, before);
        EXPECT_LE(sent, before + 5);
    }
    const auto created = RequestsOf("mirelto.client.newalbum");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_NE(created[0].params.find("'description': 'spring', 'name': '新相册'"), std::string::npos);
    EXPECT_EQ(created[0].params.find("never sent"), std::string::npos);
}

TEST_F(ServiceTest, NoAnswerIsNotAFault)
{
    // A reply without a length is no answer.
    s_double->AnswerRaw(
        "mirelto.client.getuploadcapacity", "HTTP/1.1 200 OK\r\n\r\n", CServiceDouble::AfterReply::Close);
    int capacity = 5;
    EXPECT_EQ(CUploadServiceClient(kTextRequests).GetUploadCapacity(capacity), kServiceNoAnswer);
    EXPECT_EQ(capacity, 0);
    EXPECT_TRUE(m_panel.Texts().empty());
}

// The queue against the double, with picture files of the test's own.
class QueueTest : public ServiceTest {
protected:
    QueueTest()
    {
        SetUploadPageCheck([] { return true; });
        s_double->AnswerValue(
            "mirelto.client.getuploadservers", "{'ip': '127.0.0.1', 'port': " + std::to_string(s_double->Port()) + "}");
        s_double->AnswerValue("mirelto.client.runnotify", "0");
        s_double->AnswerValue("mirelto.client.getuploadcapacity", "1000000");
    }
    ~QueueTest() override { SetUploadPageCheck({}); }

    UploadItem File(const char16_t* name, const std::string& bytes)
    {
        UploadItem item;
        item.path = m_folder.File(name);
        mlt::test::WriteFileBytes(item.path, bytes);
        item.sizeOption = kSizeOriginal;
        return item;
    }

    static bool WaitUntilIdle(CUploadQueue& queue)
    {
        for (int i = 0; i < 1000 && queue.IsRunning(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return !queue.IsRunning();
    }

    mlt::test::CTempFolder m_folder;
};

TEST_F(QueueTest, AVisitUploadsTheQueuedPicturesAndSkipsMissingOnes)
{
    s_double->AnswerValue("mirelto.client.picupload", "{'gid': 1, 'fsid': 2, 'suffix': 'jpg', 'webid': 'w1'}");
    CUploadQueue queue(kPanel);
    EXPECT_EQ(queue.OpenVisit(), 1);
    EXPECT_EQ(g_uploadAvailable, 1);
    UploadItem missing;
    missing.path = m_folder.File(u"gone.jpg");
    missing.pictureId = 8;
    queue.AddItems({File(u"kept.jpg", "jpeg bytes as they are"), missing}, FALSE);
    ASSERT_TRUE(WaitUntilIdle(queue));
    queue.CloseVisit();

    const auto uploads = RequestsOf("mirelto.client.picupload");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].payload, "jpeg bytes as they are");
    EXPECT_NE(uploads[0].params.find("'pic_title': 'kept'"), std::string::npos);
    EXPECT_EQ(RequestsOf("mirelto.client.getuploadcapacity").size(), 2u) << "asked before every picture";
    EXPECT_EQ(RequestsOf("mirelto.client.runnotify").size(), 2u);

    const std::vector<UploadOutcome> outcomes = queue.Outcomes();
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].status, kOutcomeUploaded);
    EXPECT_EQ(outcomes[1].code, kOutcomeFileMissing);
    EXPECT_EQ(m_panel.Messages(),
        (std::vector<std::string>{"1555:2:2", "1560:text:list", "1555:2:1", "1555:2:0", "1555:2:0", "1559:text:0"}));
    EXPECT_EQ(m_panel.Texts(), (std::vector<std::string>{"\n上载完毕"}));
}

TEST_F(QueueTest, ARefusedUploadAndARunOutOfCapacity)
{
    s_double->AnswerFault("mirelto.client.picupload", 10134, "denied");
    CUploadQueue queue(kPanel);
    queue.OpenVisit();
    queue.AddItems({File(u"a.png", "png bytes")}, TRUE);
    ASSERT_TRUE(WaitUntilIdle(queue));
    ASSERT_EQ(queue.Outcomes().size(), 1u);
    EXPECT_EQ(queue.Outcomes()[0].status, kOutcomeFailed);
    EXPECT_EQ(queue.Outcomes()[0].code, kOutcomeNoServiceResult);

    // Capacity for the first picture only: the second is refused before it is sent.
    s_double->AnswerValue("mirelto.client.picupload", "{'gid': 1, 'fsid': 2, 'suffix': 'jpg', 'webid': 'w1'}");
    s_double->AnswerValue("mirelto.client.getuploadcapacity", "12");
    queue.AddItems({File(u"b.jpg", "ten bytes!"), File(u"c.jpg", "twenty bytes, really")}, TRUE);
    ASSERT_TRUE(WaitUntilIdle(queue));
    EXPECT_EQ(RequestsOf("mirelto.client.picupload").size(), 2u);
    EXPECT_EQ(m_panel.Texts(),
        (std::vector<std::string>{
            "用户上传权限错误", "\n上载完毕", "剩余流量不足,图片无法上传，可以到服务器购买流量", "\n上载完毕"}));
    const std::vector<std::string> messages = m_panel.Messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "1558:0:1300"), messages.end());
}

TEST_F(QueueTest, StoppingCutsOffTheUploadInFlight)
{
    s_double->Stall("mirelto.client.picupload");
    CUploadQueue queue(kPanel);
    queue.OpenVisit();
    queue.AddItems({File(u"a.jpg", "bytes"), File(u"b.jpg", "more bytes")}, TRUE);
    for (int i = 0; i < 500 && RequestsOf("mirelto.client.picupload").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(RequestsOf("mirelto.client.picupload").size(), 1u);

    const auto started = std::chrono::steady_clock::now();
    queue.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_FALSE(queue.IsRunning());
    EXPECT_EQ(RequestsOf("mirelto.client.picupload").size(), 1u) << "nothing more is sent";
    EXPECT_EQ(m_panel.Messages().back(), "1558:0:1306");
    EXPECT_TRUE(m_panel.Texts().empty()) << "a stop by the user is not announced as a finished upload";
}

TEST_F(QueueTest, WithoutAnUploadServerNothingIsQueued)
{
    s_double->AnswerFault("mirelto.client.getuploadservers", 10006, "down");
    CUploadQueue queue(kPanel);
    queue.OpenVisit();
    EXPECT_EQ(g_uploadAvailable, 0);
    queue.AddItems({File(u"a.jpg", "bytes")}, FALSE);
    EXPECT_FALSE(queue.IsRunning());
    EXPECT_EQ(m_panel.Texts(), (std::vector<std::string>{"服务器后台错误", "\n正在获取上载服务器地址，请稍候再试"}));
}

TEST(UploadImageTypeTest, ExtensionsMapToTheLibrarysTypes)
{
    const std::pair<const char16_t*, DWORD> types[] = {{u"bmp", 1}, {u"gif", 2}, {u"jpg", 3}, {u"jpeg", 3}, {u"png", 4},
        {u"tiff", 6}, {u"j2c", 12}, {u"ppm", 14}, {u"ras", 15}, {u"JPG", 0}, {u"webp", 0}, {u"", 0}};
    for (const auto& [extension, type] : types)
        EXPECT_EQ(UploadImageTypeFromPath(extension), type) << WideToUtf8(extension);
}

} // namespace

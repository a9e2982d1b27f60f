// Sign-in, the upload servers, pictures up and down, and the account methods against the service double.

#include "Md5.h"
#include "Sync.h"
#include "TestSupport.h"
#include "Unicode.h"
#include "UpdateChecker.h"
#include "UsageTimeLog.h"
#include "WebServiceClient.h"
#include "WebServiceTestSupport.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace mlt::test;

namespace {

std::string Md5Hex(const std::string& bytes)
{
    return Md5Digest().hexDigest(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

UploadSendItem Item(int pictureId, const std::string& bytes, const CString& albumId = u"")
{
    UploadSendItem item;
    item.albumId = albumId;
    PictureUploadInfo& picture = item.picture;
    picture.pictureId = pictureId;
    picture.gid = 5000 + pictureId;
    picture.extension = u"jpe";
    picture.webTitle = u"A title that is longer than twenty characters";
    picture.pictureTime = 1180000000;
    picture.place = u"海边";
    picture.tags = u"summer";
    picture.note = u"a & b";
    picture.webChangeTime = 1190000001;
    picture.webTagTime = 1190000002;
    picture.data.assign(bytes.begin(), bytes.end());
    picture.category = 3;
    picture.shareMode = 6;
    return item;
}

class WebTransferMethodsTest : public WebServiceTest {
protected:
    // The sign-in's upload server: the double's upload port.
    void UseUploadServer()
    {
        g_uploadServerHost = "127.0.0.1";
        g_uploadServerPort = m_double.UploadPort();
    }
};

TEST_F(WebTransferMethodsTest, LoginSendsTheDigestOfThePasswordsUtf8)
{
    const std::string password = "p\xc3\xa4sswort\xe5\xaf\x86";
    m_double.Service("add_account", "{'name': '\xe5\xae\x89', 'password': '" + password + "'}");
    CWebServiceClient client(true);
    ASSERT_EQ(kCallDone, client.LoginWithPassword(u"安", Utf8ToCString(password)));
    EXPECT_EQ(CString(u"安"), g_loginUserName);
    const std::string token = g_authString;
    EXPECT_FALSE(token.empty());

    const CServiceRequest request = OnlyRequest();
    const std::string digest = Md5Hex(password);
    EXPECT_EQ(CallXml("login", Struct(Member("name", Str("\xe5\xae\x89")) + Member("password", Str(digest)) + Ver())),
        request.xml);
    EXPECT_EQ(std::string::npos, request.raw.find("sswort"));
    // Neither the digest nor the authentication string reaches the log.
    const std::string log = m_log.All();
    EXPECT_NE(std::string::npos, log.find("mirelto.client.login"));
    EXPECT_EQ(std::string::npos, log.find(digest));
    EXPECT_EQ(std::string::npos, log.find(token));
    EXPECT_TRUE(Shown().empty());

    // The new sign-in is what the next call sends.
    std::int32_t points = 0;
    ASSERT_EQ(kCallDone, client.GetScoreNumber(points));
    EXPECT_EQ(10, points);
}

TEST_F(WebTransferMethodsTest, LoginFaultsKeepTheLastSignIn)
{
    m_double.Service("add_account", "{'name': 'ann', 'password': 'pw'}");
    g_authString = "earlier";
    CWebServiceClient client(true);
    EXPECT_EQ(kCallFault, client.LoginWithPassword(u"nobody", u"pw"));
    EXPECT_EQ(kCallFault, client.LoginWithPassword(u"ann", u"PW"));
    EXPECT_EQ("earlier", g_authString);
    const std::vector<CShownMessage> shown = Shown();
    ASSERT_EQ(2u, shown.size());
    EXPECT_EQ(CString(u"未知用户名"), shown[0].text);
    EXPECT_EQ(CString(u"用户不存在或者密码错误"), shown[1].text);
    EXPECT_TRUE(shown[0].viaMainWindow && shown[1].viaMainWindow);

    // An answer without the member signs in with an empty text.
    m_double.AnswerValue("mirelto.client.login", "{}");
    EXPECT_EQ(kCallDone, client.LoginWithPassword(u"ann", u"pw"));
    EXPECT_EQ("", g_authString);
}

TEST_F(WebTransferMethodsTest, UploadServersComeFromTheUploadHost)
{
    CWebServiceClient client(false);
    std::vector<UploadServerInfo> servers(2);
    ASSERT_EQ(kCallDone, client.GetUploadServers(servers));
    ASSERT_EQ(1u, servers.size());
    EXPECT_EQ("127.0.0.1", servers[0].address);
    EXPECT_EQ(m_double.UploadPort(), servers[0].port);

    const CServiceRequest request = OnlyRequest();
    EXPECT_EQ(m_double.UploadPort(), request.port);
    EXPECT_EQ("POST http://127.0.0.1:" + std::to_string(m_double.UploadPort()) + " HTTP/1.1", request.requestLine);
    EXPECT_EQ("binary", request.mode);
    EXPECT_EQ(kRequestUploadServers, request.kind);
    EXPECT_EQ(CallXml("getuploadservers", ""), request.xml);
    EXPECT_EQ("", request.payload);
}

TEST_F(WebTransferMethodsTest, UploadServersFailures)
{
    // A transport failure leaves the list.
    g_uploadEndpoint.port = 1;
    CWebServiceClient unreachable(false);
    std::vector<UploadServerInfo> servers(2);
    EXPECT_EQ(kCallFailed, unreachable.GetUploadServers(servers));
    EXPECT_EQ(2u, servers.size());

    g_uploadEndpoint.port = m_double.UploadPort();
    m_double.AnswerValue("mirelto.client.getuploadservers", "[{'ip': '10.0.0.1', 'port': 4190}]");
    CWebServiceClient client(false);
    EXPECT_EQ(kCallFault, client.GetUploadServers(servers));
    EXPECT_TRUE(servers.empty());
    const std::vector<CShownMessage> shown = Shown();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(CString(u"服务器返回错误号:-1"), shown[0].text);
    EXPECT_TRUE(shown[0].viaMainWindow);

    m_double.AnswerValue("mirelto.client.getuploadservers", "{'ip': '" + std::string(300, 'h') + "', 'port': 1}");
    ASSERT_EQ(kCallDone, client.GetUploadServers(servers));
    EXPECT_EQ(std::string(260, 'h'), servers.at(0).address);
}

TEST_F(WebTransferMethodsTest, CapacityPointsAndIdRange)
{
    const std::string token = SignIn("ann", ", 'capacity': 123456, 'points': 4");
    CWebServiceClient client(true);
    std::int32_t capacity = -1;
    std::int32_t points = -1;
    std::int32_t from = 0;
    std::int32_t to = 0;
    ASSERT_EQ(kCallDone, client.GetUploadCapacity(capacity));
    ASSERT_EQ(kCallDone, client.GetScoreNumber(points));
    ASSERT_EQ(kCallDone, client.GetGidScope(2000, from, to));
    EXPECT_EQ(123456, capacity);
    EXPECT_EQ(4, points);
    EXPECT_EQ(1999, to - from);
    ASSERT_EQ(kCallDone, client.GetGidScope(10, from, to));
    EXPECT_EQ(1000000 + 2000, from);

    const std::vector<CServiceRequest> requests = m_double.Requests();
    ASSERT_EQ(4u, requests.size());
    EXPECT_EQ(CallXml("getuploadcapacity", Struct(Auth(token) + Ver())), requests[0].xml);
    EXPECT_EQ(CallXml("getscorenumber", Struct(Auth(token) + Ver())), requests[1].xml);
    EXPECT_EQ(CallXml("getgidscope", Struct(Auth(token) + Member("num", Int(2000)) + Ver())), requests[2].xml);

    // Their faults are only logged; the numbers read 0 on any failure.
    m_double.AnswerValue("*", "{'capacity': 5}");
    EXPECT_EQ(kCallFault, client.GetUploadCapacity(capacity));
    EXPECT_EQ(kCallFault, client.GetScoreNumber(points));
    EXPECT_EQ(0, capacity);
    EXPECT_EQ(0, points);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(WebTransferMethodsTest, UploadPicturesSendsEachPictureRaw)
{
    const std::string token = SignIn();
    UseUploadServer();
    const std::string album = Unquote(m_double.Service("add_album", "{'owner': 'ann', 'name': 'a'}"));
    const std::string bytes("\xff\xd8 picture \x00 bytes \xff\xd9", 21);
    const std::vector<UploadSendItem> items
        = {Item(1, bytes, Utf8ToCString(album)), Item(2, "second", u"A-no-such-album"), Item(3, "third")};
    CWebServiceClient client(false);
    std::vector<WebPictureInfo> answers;
    std::vector<std::int32_t> failed;
    EXPECT_EQ(kCallDone, client.UploadPictures(items, answers, failed));
    ASSERT_EQ(2u, answers.size());
    EXPECT_EQ((std::vector<std::int32_t>{2}), failed);
    EXPECT_EQ(1, answers[0].pictureId);
    EXPECT_EQ(5001, answers[0].gid);
    EXPECT_NE(0, answers[0].fsid);
    EXPECT_EQ(CString(u"jpe"), answers[0].suffix);
    EXPECT_EQ(17, answers[0].webId.GetLength());
    EXPECT_EQ(CString(u"A title that is long"), answers[0].title);
    EXPECT_EQ(3, answers[1].pictureId);

    // The fault of the second picture was shown once, through the main window.
    const std::vector<CShownMessage> shown = Shown();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(CString(u"服务器返回错误号:10120"), shown[0].text);
    EXPECT_TRUE(shown[0].viaMainWindow);

    const std::vector<CServiceRequest> requests = m_double.Requests();
    ASSERT_EQ(3u, requests.size());
    const CServiceRequest& first = requests[0];
    EXPECT_EQ(m_double.UploadPort(), first.port);
    EXPECT_EQ("POST http://127.0.0.1:" + std::to_string(m_double.UploadPort()) + " HTTP/1.1", first.requestLine);
    EXPECT_EQ(kRequestPictureUpload, first.kind);
    EXPECT_EQ(bytes, first.payload);
    EXPECT_EQ(
        CallXml("picupload",
            Struct(Auth(token) + Member("pic_albumid", Str(album)) + Member("pic_classify", Int(3))
                + Member("pic_ext", Str("jpe")) + Member("pic_gid", Int(5001)) + Member("pic_imgtime", Int(1190000001))
                + Member("pic_note", Str("a &amp; b")) + Member("pic_place", Str("\xe6\xb5\xb7\xe8\xbe\xb9"))
                + Member("pic_sharemode", Int(6)) + Member("pic_stsize", Int(static_cast<int>(bytes.size())))
                + Member("pic_tags", Str("summer")) + Member("pic_time", Int(1180000000))
                + Member("pic_title", Str("A title that is longer than twenty characters"))
                + Member("pic_txttime", Int(1190000002)) + Member("pic_webid", Str("")) + Ver())),
        first.xml);
    EXPECT_NE(std::string::npos,
        m_double.Service("state", "{'what': 'albums'}").find("'webids': ['" + WideToUtf8(answers[0].webId) + "']"));
    // The rate is taken over the client's life, and is 0 while that is a millisecond or less: the uploads over
    // loopback may take no longer.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GT(client.UploadRate(), 0.0);
}

TEST_F(WebTransferMethodsTest, UploadFaultsAndAnswersWithoutWebId)
{
    SignIn("ann", ", 'capacity': 10");
    UseUploadServer();
    CWebServiceClient client(false);
    std::vector<WebPictureInfo> answers;
    std::vector<std::int32_t> failed;
    client.UploadPictures({Item(1, "more than ten bytes")}, answers, failed);
    m_double.Service("set_account", "{'name': 'ann', 'upload_right': False}");
    client.UploadPictures({Item(2, "small")}, answers, failed);
    m_double.AnswerValue("mirelto.client.picupload", "{'gid': 5, 'fsid': 6}");
    WebPictureInfo answer;
    EXPECT_EQ(kCallDone, client.UploadPicture(Item(3, "x"), answer));
    client.UploadPictures({Item(3, "x")}, answers, failed);

    EXPECT_TRUE(answers.empty());
    EXPECT_EQ((std::vector<std::int32_t>{1, 2, 3}), failed);
    const std::vector<CShownMessage> shown = Shown();
    ASSERT_EQ(2u, shown.size());
    EXPECT_EQ(CString(u"流量不足,请到主页购买流量"), shown[0].text);
    EXPECT_EQ(CString(u"用户上传权限错误"), shown[1].text);
}

// The web id of a picture already on the service replaces that picture.
TEST_F(WebTransferMethodsTest, UploadOfAPictureAlreadyThereReplacesIt)
{
    SignIn();
    UseUploadServer();
    CWebServiceClient client(false);
    WebPictureInfo first;
    ASSERT_EQ(kCallDone, client.UploadPicture(Item(1, "old"), first));
    UploadSendItem again = Item(1, "new bytes");
    again.picture.webId = first.webId;
    WebPictureInfo second;
    ASSERT_EQ(kCallDone, client.UploadPicture(again, second));
    EXPECT_EQ(first.webId, second.webId);
    const std::string pictures = m_double.Service("state", "{'what': 'pictures'}");
    EXPECT_NE(std::string::npos, pictures.find("'image': 9"));
    EXPECT_EQ(std::string::npos, pictures.find("'image': 3"));
}

// A binary client asks the upload host for the servers, then sends pictures to the server it was given:
// each call goes where the client is aimed at that moment.
TEST_F(WebTransferMethodsTest, ClientReaimedBetweenCalls)
{
    SignIn();
    g_uploadEndpoint.port = m_double.Port();
    m_double.AnswerValue("mirelto.client.getuploadservers",
        "{'ip': '127.0.0.1', 'port': " + std::to_string(m_double.UploadPort()) + "}");
    CWebServiceClient client(false);
    std::vector<UploadServerInfo> servers;
    ASSERT_EQ(kCallDone, client.GetUploadServers(servers));
    g_uploadServerHost = servers.at(0).address;
    g_uploadServerPort = servers.at(0).port;
    WebPictureInfo answer;
    ASSERT_EQ(kCallDone, client.UploadPicture(Item(1, "bytes"), answer));
    ASSERT_EQ(kCallDone, client.UploadPicture(Item(2, "bytes"), answer));

    const std::vector<CServiceRequest> requests = m_double.Requests();
    ASSERT_EQ(3u, requests.size());
    EXPECT_EQ(m_double.Port(), requests[0].port);
    EXPECT_EQ(m_double.UploadPort(), requests[1].port);
    EXPECT_NE(requests[0].connection, requests[1].connection);
    EXPECT_EQ(requests[1].connection, requests[2].connection) << "kept alive at the upload server";
    EXPECT_NE(std::string::npos, requests[1].headers.find("Host: 127.0.0.1:" + std::to_string(m_double.UploadPort())));
}

// The service's upload host travels over plain HTTP: one that could end the request line is refused.
TEST_F(WebTransferMethodsTest, UploadServersThatCouldInjectOrLieOutsideTheServiceAreRefused)
{
    SignIn();
    g_uploadServerPort = m_double.UploadPort();
    for (const char* host : {"127.0.0.1\r\nX-Injected: 1", "localhost", "127.0.0.1.evil.net"}) {
        g_uploadServerHost = host;
        CWebServiceClient client(false);
        std::vector<WebPictureInfo> answers;
        std::vector<std::int32_t> failed;
        client.UploadPictures({Item(1, "bytes")}, answers, failed);
        EXPECT_EQ((std::vector<std::int32_t>{1}), failed) << host;
    }
    EXPECT_TRUE(m_double.Requests().empty());
    EXPECT_NE(m_log.All().find("the upload server localhost is not under 127.0.0.1"), std::string::npos);
}

TEST_F(WebTransferMethodsTest, UploadStoppedMidwayLeavesNothingAndIsSentAgain)
{
    SignIn();
    UseUploadServer();
    // Read so slowly that the body would take several times the patience: only the stop can end the upload
    // within it.
    constexpr int kBodyBytes = 24 << 20;
    m_double.ReadSlowly(kBodyBytes / 4 / (kWaitPatience / 1000));
    const std::vector<UploadSendItem> items = {Item(1, std::string(kBodyBytes, 'p')), Item(2, "small")};
    CWebServiceClient client(false);
    std::vector<WebPictureInfo> answers;
    std::vector<std::int32_t> failed;
    auto upload = std::async(std::launch::async, [&] { return client.UploadPictures(items, answers, failed); });
    // The transfer window sees the rate grow; then the user stops the upload.
    const bool progressSeen = WaitUntil([&client] { return client.UploadRate() > 0.0; }, kWaitPatience);
    client.interrupt();
    const bool stopped = mlt::test::EndsWithinPatience(upload);
    if (!stopped)
        m_double.ReadSlowly(0); // else the test would wait for the whole body on its way out
    EXPECT_TRUE(progressSeen);
    ASSERT_TRUE(stopped) << "the stop ends the upload at once";
    EXPECT_EQ(kCallDone, upload.get());
    // The stopped client refuses the rest: both pictures are the caller's to record as not uploaded.
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ((std::vector<std::int32_t>{1, 2}), failed);
    EXPECT_TRUE(Shown().empty());

    // The service saw a body cut short and stored nothing.
    m_double.ReadSlowly(0);
    WaitUntil([this] { return !m_double.Requests().empty(); }, kWaitPatience);
    const std::vector<CServiceRequest> requests = m_double.Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_TRUE(requests[0].error.starts_with("incomplete body")) << requests[0].error;
    EXPECT_EQ("[]", m_double.Service("state", "{'what': 'pictures'}"));

    // A new run sends the pictures again, from their first byte.
    CWebServiceClient again(false);
    answers.clear();
    failed.clear();
    again.UploadPictures(items, answers, failed);
    EXPECT_EQ(2u, answers.size());
    EXPECT_TRUE(failed.empty());
}

class WebDownloadTest : public WebTransferMethodsTest {
protected:
    WebDownloadTest()
    {
        m_token = SignIn("ann", ", 'points': 1");
        m_double.Service("add_account", "{'name': 'bob', 'password': 'b'}");
        m_double.Service("make_friends", "{'name': 'ann', 'other': 'bob'}");
    }

    std::string AddPicture(const std::string& owner, int gid)
    {
        return Unquote(m_double.Service("add_picture",
            "{'owner': '" + owner + "', 'gid': " + std::to_string(gid)
                + ", 'title': 'Sunset', 'ext': 'png', 'image': b'\\x89PNG\\x00data'}"));
    }

    std::string m_token;
};

FaceVectorItem FaceOf(int gid, int x1, int y1)
{
    FaceVectorItem face;
    face.gid = gid;
    face.x1 = x1;
    face.y1 = y1;
    face.x2 = x1 + 100;
    face.y2 = y1 + 100;
    face.features = {1, 2, 3};
    return face;
}

TEST_F(WebDownloadTest, DownloadBringsFieldsBytesAndFaces)
{
    const std::string webId = AddPicture("ann", 77);
    CWebServiceClient client(true);
    std::vector<FaceVectorIdRecord> ids;
    ASSERT_EQ(kCallDone, client.UploadFaceVectors({FaceOf(77, 100, 200), FaceOf(77, 500, 600)}, ids));
    std::vector<PersonIdRecord> persons;
    ASSERT_EQ(kCallDone, client.TrainFaceVectors({{ids.at(1).vectorId, u"Ann"}}, persons));

    DownloadedPicture picture;
    picture.jobFlag = 3;
    picture.bytes = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    ASSERT_EQ(kCallDone, client.DownloadPicture(Utf8ToCString(webId), picture));
    EXPECT_EQ(3, picture.jobFlag);
    EXPECT_EQ(std::vector<std::uint8_t>({0x89, 'P', 'N', 'G', 0, 'd', 'a', 't', 'a'}), picture.bytes);
    EXPECT_EQ(77, picture.gid);
    EXPECT_EQ(CString(u"png"), picture.extension);
    EXPECT_EQ(CString(u"Sunset"), picture.webTitle);
    EXPECT_EQ(1180000000, picture.pictureTime);
    EXPECT_EQ(1190000000, picture.webChangeTime);
    EXPECT_EQ(1190000000, picture.webTagTime);
    EXPECT_EQ(Utf8ToCString(webId), picture.webId);
    EXPECT_EQ(0, picture.pictureId);
    ASSERT_EQ(2u, picture.faces.size());
    EXPECT_EQ(100, picture.faces[0].xpos);
    EXPECT_EQ(200, picture.faces[0].ypos);
    EXPECT_EQ(200, picture.faces[0].xpos2);
    EXPECT_EQ(300, picture.faces[0].ypos2);
    EXPECT_EQ(ids[0].vectorId, picture.faces[0].vid);
    EXPECT_EQ(0, picture.faces[0].personId);
    EXPECT_EQ(persons.at(0).personId, picture.faces[1].personId);
    // A download over in a millisecond measures no rate yet, so only its sign is certain here.
    EXPECT_GE(client.DownloadRate(), 0.0);
    EXPECT_EQ(CallXml("picdownload", Struct(Auth(m_token) + Ver() + Member("webid", Str(webId)))),
        m_double.Requests().back().xml);

    // The user's own pictures cost no points.
    std::int32_t points = 0;
    ASSERT_EQ(kCallDone, client.GetScoreNumber(points));
    EXPECT_EQ(1, points);
}

TEST_F(WebDownloadTest, FriendsPicturesCostAPointEach)
{
    const std::string first = AddPicture("bob", 1);
    const std::string second = AddPicture("bob", 2);
    CWebServiceClient client(true);
    DownloadedPicture picture;
    ASSERT_EQ(kCallDone, client.DownloadPicture(Utf8ToCString(first), picture));
    DownloadedPicture refused;
    EXPECT_EQ(kCallFault, client.DownloadPicture(Utf8ToCString(second), refused));
    EXPECT_TRUE(refused.bytes.empty());
    const std::vector<CShownMessage> shown = Shown();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(CString(u"流量不足,请到主页购买流量"), shown[0].text);
    EXPECT_TRUE(shown[0].viaMainWindow);
}

TEST_F(WebDownloadTest, DownloadAnswersOfAnotherShape)
{
    const std::string info = "'picinfo': {'gid': 4, 'title': '" + std::string(70, 't')
        + "', 'ext': 'jpeg'}, "
          "'picimage': b'JPEG'";
    m_double.AnswerValue("mirelto.client.picdownload", "{" + info + ", 'traininfo': []}");
    CWebServiceClient client(true);
    DownloadedPicture picture;
    ASSERT_EQ(kCallDone, client.DownloadPicture(u"W1234567890123456789012", picture));
    EXPECT_TRUE(picture.faces.empty());
    EXPECT_EQ(CString(u"W12345678901234567"), picture.webId);
    EXPECT_EQ(CString(u"jpe"), picture.extension);
    EXPECT_EQ(60, picture.webTitle.GetLength());
    EXPECT_TRUE(Shown().empty());

    // Without the faces: a type error, shown, and what was read before it stays.
    m_double.AnswerValue("mirelto.client.picdownload", "{" + info + "}");
    DownloadedPicture partial;
    EXPECT_EQ(kCallFault, client.DownloadPicture(u"W1", partial));
    EXPECT_EQ(4, partial.gid);
    EXPECT_EQ(std::vector<std::uint8_t>({'J', 'P', 'E', 'G'}), partial.bytes);
    const std::vector<CShownMessage> shown = Shown();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(CString(u"服务器返回错误号:-1"), shown[0].text);
    EXPECT_TRUE(shown[0].viaMainWindow);

    m_double.AnswerValue("mirelto.client.picdownload", "{" + info + ", 'traininfo': [{'xpos': 1}, {'xpos': 'x'}]}");
    DownloadedPicture someFaces;
    EXPECT_EQ(kCallFault, client.DownloadPicture(u"W1", someFaces));
    EXPECT_EQ(1u, someFaces.faces.size());

    // A picture whose Base64 is damaged makes the answer unreadable: nothing of it is taken.
    const std::string body = "<?xml version=\"1.0\"?><methodResponse><params><param>"
        + Struct(Member("picinfo", Struct(Member("gid", Int(4)) + Member("ext", Str("jpg"))))
            + Member("picimage", Base64("SlBF*RUc=")) + Member("traininfo", Array("")))
        + "</param></params></methodResponse>";
    m_double.AnswerRaw("mirelto.client.picdownload",
        "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-length: " + std::to_string(body.size()) + "\r\n\r\n"
            + body);
    DownloadedPicture damaged;
    EXPECT_EQ(kCallFailed, client.DownloadPicture(u"W1", damaged));
    EXPECT_EQ(0, damaged.gid);
    EXPECT_TRUE(damaged.bytes.empty());
}

TEST_F(WebTransferMethodsTest, RunNotifySendsTheUsageLogWithoutSignIn)
{
    g_authString = "signed in";
    UsageLogRecord record;
    record.machineKey = u"0123456789abcdef0123456789abcdef";
    record.entries = {{0, 1190000000}, {1, 1190003600}, {0, 1190007200}};
    CWebServiceClient client(true);
    ASSERT_EQ(kCallDone, client.RunNotify(record));
    record.entries.clear();
    ASSERT_EQ(kCallDone, client.RunNotify(record));

    const std::string version = WideToUtf8(g_updateChecker.GetRunningVersion());
    const auto mark = [](int k, int t) { return Struct(Member("k", Int(k)) + Member("t", Int(t))); };
    const std::vector<CServiceRequest> requests = m_double.Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(CallXml("runnotify",
                  Struct(Member("h", Array(mark(0, 1190000000) + mark(1, 1190003600) + mark(0, 1190007200)))
                      + Member("i", Str("0123456789abcdef0123456789abcdef")) + Member("v", Str(version)))),
        requests[0].xml);
    EXPECT_EQ(
        CallXml("runnotify", Struct(Member("i", Str("0123456789abcdef0123456789abcdef")) + Member("v", Str(version)))),
        requests[1].xml);
    EXPECT_NE(std::string::npos, m_double.Service("state", "{'what': 'notices'}").find("{'k': 1, 't': 1190003600}"));
}

TEST_F(WebTransferMethodsTest, FrameGroupsAndTheFramesOfOneGroup)
{
    m_double.AnswerValue("mirelto.client.getframelist",
        "[{'frmname': '\u82b1\u8fb9', 'frmid': 3.0}, {'frmname': 'plain', 'frmid': 7.0}]");
    m_double.AnswerValue("mirelto.client.getframephotos",
        "[{'frmpid': 12.0, 'fpname': 'rose', 'fppvurl': 'http://h/p.jpg', 'fpurl': 'http://h/f.jpg'}]");
    CWebServiceClient client(true);
    std::vector<FrameGroupRecord> groups;
    ASSERT_EQ(kCallDone, client.GetFrameList(groups));
    ASSERT_EQ(2U, groups.size());
    EXPECT_EQ(CString(u"花边"), groups[0].name);
    EXPECT_EQ(7.0, groups[1].id);
    std::vector<FramePhotoRecord> frames;
    ASSERT_EQ(kCallDone, client.GetFramePhotos(groups[1].id, frames));
    ASSERT_EQ(1U, frames.size());
    EXPECT_EQ(12.0, frames[0].id);
    EXPECT_EQ(CString(u"rose"), frames[0].name);
    EXPECT_EQ(CString(u"http://h/p.jpg"), frames[0].previewUrl);
    EXPECT_EQ(CString(u"http://h/f.jpg"), frames[0].pictureUrl);
    const auto requests = m_double.Requests();
    ASSERT_EQ(2U, requests.size());
    EXPECT_EQ(CallXml("getframelist", Struct(Member("ver", Str("2.06.0.0")))), requests[0].xml);
    EXPECT_EQ(CallXml("getframephotos", Struct(Member("frmid", "<value><double>7.000000</double></value>"))),
        requests[1].xml);

    // A group id of another type fails the call.
    m_double.AnswerValue("mirelto.client.getframelist", "[{'frmname': 'x', 'frmid': 'three'}]");
    groups.clear();
    EXPECT_EQ(kCallFault, client.GetFrameList(groups));
}

} // namespace

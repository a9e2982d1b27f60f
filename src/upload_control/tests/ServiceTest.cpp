/*
 * Checks the upload service client from both ends against the double: what a call returns and
 * which message boxes it asks for, and what the double recorded as the request or holds as its
 * state. A test prepares the account or a canned answer, makes its calls, then reads RequestsOf,
 * State and the panel's texts. Those texts pile up through a test, so an expected list covers
 * everything since its start, in order.
 */
#include "LogCapture.h"
#include "MachineId.h"
#include "Md5.h"
#include "UploadServiceTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace {

using mlt::test::CServiceDouble;
using mlt::test::UploadServiceTest;

// Fixed metadata lets a test compare the whole request text. The title has 27 UTF-16 units, more
// than an UploadResult keeps. Fields not set here still go out with a picture, such as 'pic_gid':
// 0 and an empty 'pic_note'.
UploadRequest Picture(int pictureId, const std::string& bytes, const char16_t* albumId = u"")
{
    UploadRequest request;
    request.pictureId = pictureId;
    request.title = u"湖边的早晨 at dawn, a long title";
    request.extension = u"jpg";
    request.albumId = albumId;
    request.tags = u"sea sun";
    request.place = u"Lijiang";
    request.time = 1150000000;
    request.imageTime = 1160000000;
    request.bytes.assign(bytes.begin(), bytes.end());
    return request;
}

TEST_F(UploadServiceTest, TheUploadServerIsAskedOfTheUploadHost)
{
    std::vector<UploadServerRecord> servers;
    ASSERT_EQ(CUploadServiceClient(kBinaryRequests).GetUploadServers(servers), kServiceOk);
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers[0].ip, "127.0.0.1");
    EXPECT_EQ(servers[0].port, m_double.UploadPort());
    const auto requests = RequestsOf("getuploadservers");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].mode, "binary");
    EXPECT_EQ(requests[0].kind, 3);
    EXPECT_EQ(requests[0].requestLine, "POST http://127.0.0.1:" + std::to_string(m_double.UploadPort()) + " HTTP/1.1");
    EXPECT_EQ(requests[0].params, "[]");

    // Only the upload host names upload servers; the service's refusal is shown with its code.
    CRegKey key;
    // With the upload port set to the service's main port, the next call reaches a host that does
    // not know the method. Its XML-RPC answer -32601, "method not found", gives the first message
    // text below.
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, u"Software\\Mirelto\\MltWebUpload"), ERROR_SUCCESS);
    key.SetDWORDValue(u"UploadPort", static_cast<DWORD>(m_double.Port()));
    EXPECT_EQ(CUploadServiceClient(kBinaryRequests).GetUploadServers(servers), kServiceFault);
    // An answer of the wrong shape is a fault of the library's own.
    m_double.AnswerValue("mirelto.client.getuploadservers", "[1, 2]");
    EXPECT_EQ(CUploadServiceClient(kBinaryRequests).GetUploadServers(servers), kServiceFault);
    EXPECT_EQ(servers.size(), 1u);
    EXPECT_EQ(m_panel.Texts(), (std::vector<std::string>{"服务器返回错误号:-32601", "服务器返回错误号:-1"}));
}

TEST_F(UploadServiceTest, TheCapacityIsTheAccountsAndTheAuthTextIsNeverLogged)
{
    const mlt::test::CLogCapture log(5);
    SetAccount("'capacity': 123456");
    int capacity = -1;
    ASSERT_EQ(CUploadServiceClient(kTextRequests).GetUploadCapacity(capacity), kServiceOk);
    EXPECT_EQ(capacity, 123456);
    const auto requests = RequestsOf("getuploadcapacity");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].mode, "text");
    EXPECT_EQ(requests[0].params, "[{'authstring': '" + g_authString + "', 'ver': '2.6.0.0'}]");
    // Finding the request first proves that the log was captured; without it the next check would
    // pass on an empty log.
    EXPECT_NE(log.All().find("getuploadcapacity"), std::string::npos) << "the request is logged";
    EXPECT_EQ(log.All().find(g_authString), std::string::npos) << log.All();

    // Its faults are only logged.
    g_authString = "uuid=nobody";
    EXPECT_EQ(CUploadServiceClient(kTextRequests).GetUploadCapacity(capacity), kServiceFault);
    EXPECT_EQ(capacity, 0);
    EXPECT_TRUE(m_panel.Texts().empty());
    EXPECT_NE(log.All().find("XmlRpcServerConnection::executeRequest: fault not signed in."), std::string::npos);
}

TEST_F(UploadServiceTest, APictureGoesAsPayloadWithEveryMember)
{
    // The double answers with the album id as a quoted Python literal. The request gets it without
    // the quotes; the expected parameters use it as it came.
    const std::string album = m_double.Service("add_album", "{'owner': 'ann', 'name': 'trip'}");
    // The length is given because of the zero byte: a plain C string would end after 10 of the 16
    // bytes. The 16 returns as 'pic_stsize' and as the drop in capacity.
    const std::string bytes("\xFF\xD8 picture\0bytes", 16);
    UploadRequest request = Picture(5, bytes, Utf8ToCString(album.substr(1, album.size() - 2)).GetString());
    request.category = 3;
    request.shareMode = kShareFriends;
    UploadResult result;
    CUploadServiceClient client(kBinaryRequests);
    ASSERT_EQ(client.UploadPicture(request, result), kServiceOk);
    EXPECT_EQ(result.webId.GetLength(), 17);
    EXPECT_EQ(result.gid, 1000000) << "the service gives a picture without one its number";
    EXPECT_NE(result.fsid, 0);
    EXPECT_EQ(result.suffix, u"jpg");
    // The result's title is cut to 20 characters, 5 Chinese and 15 others, though the request
    // carries all 27.
    EXPECT_EQ(result.title, u"湖边的早晨 at dawn, a lon");
    EXPECT_EQ(result.pictureId, 5);
    // The rate is measured from the client's start; a time too short to measure reads as none.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GT(client.Client().uploadRate(), 0.0) << "the panel's speed display measures picture uploads";

    const auto requests = RequestsOf("picupload");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].port, m_double.UploadPort());
    EXPECT_EQ(requests[0].kind, 2);
    EXPECT_EQ(requests[0].payload, bytes);
    // The whole text is compared, members in alphabetical order, so a member added, dropped or
    // renamed fails here. kShareFriends travels as 6.
    EXPECT_EQ(requests[0].params,
        "[{'authstring': '" + g_authString + "', 'fromtype': 1, 'pic_albumid': " + album
            + ", 'pic_classify': 3, 'pic_ext': 'jpg', 'pic_gid': 0, 'pic_imgtime': 1160000000, 'pic_note': '', "
              "'pic_place': 'Lijiang', 'pic_sharemode': 6, 'pic_stsize': 16, 'pic_tags': 'sea sun', "
              "'pic_time': 1150000000, 'pic_title': '湖边的早晨 at dawn, a long title', 'pic_txttime': 0, "
              "'pic_webid': '', 'ver': '2.6.0.0'}]");
    EXPECT_NE(State("albums").find("'webids': ['" + WideToUtf8(result.webId) + "']"), std::string::npos);
    EXPECT_EQ(Capacity(), (100 << 20) - 16);
}

TEST_F(UploadServiceTest, ABatchSortsItsPicturesIntoSuccessesAndFailures)
{
    // The same two vectors go through three batches, and the checks expect the ids of all three:
    // UploadBatch appends and does not clear.
    std::vector<UploadResult> successes;
    std::vector<int> failures;
    CUploadServiceClient client(kBinaryRequests);
    // Picture 2 names an album the service does not have. The batch still returns kServiceOk: a
    // picture's own failure shows in the vectors.
    EXPECT_EQ(
        client.UploadBatch({Picture(1, "a"), Picture(2, "b", u"A-no-such-album")}, successes, failures), kServiceOk);
    SetAccount("'upload_right': False");
    EXPECT_EQ(client.UploadBatch({Picture(3, "c")}, successes, failures), kServiceOk);
    // The service always names the picture it stored; an answer without a name counts as a failure.
    SetAccount("'upload_right': True");
    m_double.AnswerValue("mirelto.client.picupload", "{'gid': 1, 'fsid': 1, 'suffix': 'png', 'webid': ''}");
    EXPECT_EQ(client.UploadBatch({Picture(4, "d")}, successes, failures), kServiceOk);

    ASSERT_EQ(successes.size(), 1u);
    EXPECT_EQ(successes[0].pictureId, 1);
    EXPECT_EQ(failures, (std::vector<int>{2, 3, 4}));
    // Pictures 2 and 3 were refused with a fault and have a text each; picture 4 failed without
    // one, as its answer was no fault.
    EXPECT_EQ(m_panel.Texts(), (std::vector<std::string>{"服务器返回错误号:10120", "用户上传权限错误"}));
    EXPECT_NE(State("pictures").find("'title': '湖边的早晨 at dawn, a long title'"), std::string::npos);
}

TEST_F(UploadServiceTest, FaultsAreToldInTheUsersWords)
{
    const std::pair<int, const char*> faults[]
        = {{10006, "服务器后台错误"}, {10007, "服务器后台错误"}, {10115, "同名相册已经存在"},
            {10133, "同名相册已经存在"}, {10116, "相册超过最大数量，您可以到主页上用积分换取更多的相册"},
            {10130, "流量不足,请到主页购买流量"}, {10134, "用户上传权限错误"}, {12345, "服务器返回错误号:12345"}};
    std::vector<std::string> expected;
    for (const auto& [code, text] : faults) {
        // The code comes back unchanged, and a repeated text is shown again: 10006 and 10007 leave
        // two equal entries in the panel.
        EXPECT_EQ(CUploadServiceClient::ReportFault(code), code);
        expected.emplace_back(text);
    }
    EXPECT_EQ(m_panel.Texts(), expected);
}

TEST_F(UploadServiceTest, NoticesAndAlbums)
{
    // Three names around the album list's limit of 20 UTF-16 units: a short one, one of 22 that is
    // cut to 20, and one of 19 letters plus an emoji of two units, where a cut at 20 would split
    // the surrogate pair.
    m_double.Service("add_album", "{'owner': 'ann', 'name': 'Trip'}");
    m_double.Service("add_album", "{'owner': 'ann', 'name': '很长的名字很长的名字很长的名字很长的名字很长'}");
    m_double.Service("add_album", "{'owner': 'ann', 'name': '" + std::string(19, 'n') + "\U0001F600'}");
    CUploadServiceClient client(kTextRequests);
    const auto before = static_cast<long>(std::time(nullptr));
    EXPECT_EQ(client.NotifyStart(), kServiceOk);
    EXPECT_EQ(client.NotifyStop(), kServiceOk);
    UploadAlbumRecord album;
    album.name = u"新相册";
    album.description = u"spring";
    album.password = u"never sent";
    EXPECT_EQ(client.NewAlbum(album), kServiceOk);
    UploadAlbumRecord again = album;
    EXPECT_EQ(client.NewAlbum(again), kServiceFault);
    std::vector<UploadAlbumRecord> albums;
    EXPECT_EQ(client.GetAlbums(albums), kServiceOk);

    ASSERT_EQ(albums.size(), 4u);
    EXPECT_EQ(albums[0].name, u"Trip");
    EXPECT_EQ(albums[1].name, u"很长的名字很长的名字很长的名字很长的名字");
    // The last character would be cut in half: it is left out whole.
    EXPECT_EQ(albums[2].name, CString(std::u16string(19, u'n')));
    EXPECT_EQ(albums[3].id, album.id);
    EXPECT_EQ(albums[3].name, u"新相册");
    EXPECT_TRUE(albums[3].description.IsEmpty()) << "the list names the albums only";
    EXPECT_EQ(m_panel.Texts(), (std::vector<std::string>{"同名相册已经存在"}));
    EXPECT_NE(State("albums").find("'name': '新相册', 'description': 'spring'"), std::string::npos);
    for (const auto& request : RequestsOf("newalbum"))
        EXPECT_EQ(request.params.find("never sent"), std::string::npos);

    const std::string address = WideToUtf8(GetAdapterAddress());
    // The client id is the MD5 of the adapter address in UTF-8 together with its closing zero
    // byte, hence size() + 1. Without that byte the id would differ.
    const std::string clientId = WideToUtf8(
        Md5HexString(reinterpret_cast<const unsigned char*>(address.c_str()), static_cast<int>(address.size() + 1)));
    EXPECT_EQ(GetClientId(), clientId);
    const std::string notices = State("notices");
    for (const char* kind : {"0", "1"}) {
        // The searched text ends right before the digits of the time, so stol can start there and
        // stops at the first character that is no digit.
        const std::string notice = "{'v': '1.0.1.2', 'i': '" + clientId + "', 'h': [{'k': " + kind + ", 't': ";
        const size_t at = notices.find(notice);
        ASSERT_NE(at, std::string::npos) << notices;
        const long sent = std::stol(notices.substr(at + notice.size()));
        EXPECT_GE(sent, before);
        EXPECT_LE(sent, before + 5);
    }
}

TEST_F(UploadServiceTest, NoAnswerIsNotAFault)
{
    // A reply without a length is no answer.
    m_double.AnswerRaw(
        "mirelto.client.getuploadcapacity", "HTTP/1.1 200 OK\r\n\r\n", CServiceDouble::AfterReply::Close);
    // A call without an answer has a result of its own, apart from kServiceFault, and asks for no
    // message box. The capacity is still set to 0, so the 5 does not survive.
    int capacity = 5;
    EXPECT_EQ(CUploadServiceClient(kTextRequests).GetUploadCapacity(capacity), kServiceNoAnswer);
    EXPECT_EQ(capacity, 0);
    EXPECT_TRUE(m_panel.Texts().empty());
}

} // namespace

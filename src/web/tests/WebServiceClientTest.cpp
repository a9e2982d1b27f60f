// The rules every service method follows: the wire form of the parameter, the three results, what a fault
// shows and where, and how answers of unexpected shapes end.

#include "WebServiceClient.h"
#include "Sync.h"
#include "TestSupport.h"
#include "WebServiceTestSupport.h"
#include "XmlRpcException.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>

using namespace mlt::test;
using AfterReply = CServiceDouble::AfterReply;

namespace {

// Calls CWebServiceClient against the service double and checks the request's exact XML, the
// result code, the output values, the messages shown and the log lines. The fixture aims the
// global endpoints at the double and clears the sign-in before each test, so a test that needs an
// account signs in first, then sets the double's answer, then makes the call. The results differ
// in kind: kCallFault means an answer that is a fault or has the wrong shape, kCallFailed that no
// usable answer came at all. Log checks look for a piece of text within any captured line.
bool Contains(const std::vector<std::string>& lines, const std::string& text)
{
    return std::any_of(
        lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

TEST_F(WebServiceTest, MembersTravelInNameOrderAsUtf8AndAnswersAreCut)
{
    // Signing in goes through the double's own service and is not counted as a client request, so
    // OnlyRequest still finds just the call under test.
    const std::string token = SignIn();
    // The service answers with an id longer than the field: the field keeps its first 20 characters.
    m_double.AnswerValue("mirelto.client.newalbum", "'A123456789012345678901234'");
    CWebServiceClient client(true);
    WebAlbumInfo album;
    // The name holds the characters that XML must escape, next to text outside ASCII that must
    // travel as UTF-8.
    album.name = u"家庭 & <朋友>";
    album.description = u"夏天";
    ASSERT_EQ(kCallDone, client.NewAlbum(album));
    // The answer has 25 characters, of which the first 20 remain.
    EXPECT_EQ(CString(u"A1234567890123456789"), album.id);

    const CServiceRequest request = OnlyRequest();
    // The album's name was set before its description, yet the description comes first on the
    // wire: authstring, description, name, ver.
    EXPECT_EQ(
        CallXml("newalbum",
            Struct(Auth(token) + Member("description", Str("\xe5\xa4\x8f\xe5\xa4\xa9"))
                + Member("name", Str("\xe5\xae\xb6\xe5\xba\xad &amp; &lt;\xe6\x9c\x8b\xe5\x8f\x8b&gt;")) + Ver())),
        request.xml);
    EXPECT_EQ("POST http://127.0.0.1/ HTTP/1.1", request.requestLine);
    // The port is compared separately because the request line names the host without it.
    EXPECT_EQ(m_double.Port(), request.port);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(WebServiceTest, BeforeAnyLoginTheAuthenticationStringIsEmpty)
{
    CWebServiceClient client(true);
    std::vector<WebAlbumInfo> albums;
    EXPECT_EQ(kCallFault, client.GetAlbums(albums));
    // The member is sent even when there is no sign-in, with an empty string as its value, and the
    // service answers with a fault.
    EXPECT_EQ(CallXml("getalbums", Struct(Auth("") + Ver())), OnlyRequest().xml);
}

TEST_F(WebServiceTest, FaultsAreLoggedAndShownOnlyByTheirMethods)
{
    SignIn();
    // One code with a text of its own, one without, and one from a method that shows nothing
    // although its code does have a text.
    m_double.AnswerFault("mirelto.client.login", 10003, "wrong password");
    m_double.AnswerFault("mirelto.client.newalbum", 10200, "other");
    m_double.AnswerFault("mirelto.client.getalbums", 10115, "not shown");
    CWebServiceClient client(true);
    EXPECT_EQ(kCallFault, client.LoginWithPassword(u"ann", u"pw"));
    WebAlbumInfo album;
    EXPECT_EQ(kCallFault, client.NewAlbum(album));
    std::vector<WebAlbumInfo> albums;
    EXPECT_EQ(kCallFault, client.GetAlbums(albums));

    const std::vector<CShownMessage> shown = Shown();
    // Stops the test here if a message is missing, since the lines below index both entries.
    ASSERT_EQ(2u, shown.size());
    EXPECT_EQ(CString(u"用户不存在或者密码错误"), shown[0].text);
    EXPECT_TRUE(shown[0].viaMainWindow);
    EXPECT_EQ(CString(u"服务器返回错误号:10200"), shown[1].text);
    EXPECT_FALSE(shown[1].viaMainWindow);
    const std::vector<std::string> lines = m_log.Lines();
    // All three faults are in the log, including the one that was not shown.
    for (const char* text : {"wrong password", "other", "not shown"})
        EXPECT_TRUE(Contains(lines, std::string("2 XmlRpcServerConnection::executeRequest: fault ") + text + "."));
}

TEST_F(WebServiceTest, FaultMessagesByCode)
{
    // Some codes share a text, such as 10115 and 10133. The last three have none of their own and
    // get the general text with the number appended.
    const std::pair<int, const char16_t*> cases[] = {
        {10002, u"未知用户名"},
        {10003, u"用户不存在或者密码错误"},
        {10006, u"\n\n服务器后台错误"},
        {10007, u"\n\n服务器后台错误"},
        {10115, u"同名相册已经存在"},
        {10116, u"相册超过最大数量，您可以到主页上用积分换取更多的相册"},
        {10118, u"消息的标题不能为空"},
        {10130, u"流量不足,请到主页购买流量"},
        {10133, u"同名相册已经存在"},
        {10134, u"用户上传权限错误"},
        {-1, u"服务器返回错误号:-1"},
        {0, u"服务器返回错误号:0"},
        {10200, u"服务器返回错误号:10200"},
    };
    CWebServiceClient client(true);
    // ShowFault hands the code back. The parity of the code picks the second argument so that both
    // values occur: 10002 goes through the main window, 10003 and -1 do not.
    for (const auto& [code, text] : cases)
        EXPECT_EQ(code, client.ShowFault(XmlRpc::XmlRpcException("fault", code), code % 2 == 0));
    const std::vector<CShownMessage> shown = Shown();
    ASSERT_EQ(std::size(cases), shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(CString(cases[i].second), shown[i].text) << cases[i].first;
        EXPECT_EQ(cases[i].first % 2 == 0, shown[i].viaMainWindow);
    }
}

// A wrongly shaped answer ends as a fault of code -1; a missing single member reads as empty.
TEST_F(WebServiceTest, AnswerShapes)
{
    SignIn();
    struct Case {
        const char* answer;
        int result;
        std::int32_t from;
    };
    const Case cases[] = {
        {"{'from': 5, 'to': 9}", kCallDone, 5},
        {"{'to': 9}", kCallDone, 0},
        {"{'from': 'five', 'to': 9}", kCallFault, -7},
        {"[5, 9]", kCallFault, -7},
        {"'text'", kCallFault, -7},
    };
    for (const Case& c : cases) {
        m_double.AnswerValue("mirelto.client.getgidscope", c.answer);
        CWebServiceClient client(true);
        // A value that no answer contains, so that an untouched output can be recognised: a fault
        // leaves -7 in place, while an absent member overwrites it with 0.
        std::int32_t from = -7;
        std::int32_t to = -7;
        EXPECT_EQ(c.result, client.GetGidScope(10, from, to)) << c.answer;
        EXPECT_EQ(c.from, from) << c.answer;
    }
    EXPECT_TRUE(Contains(m_log.Lines(), "XmlRpcServerConnection::executeRequest: fault type error."));
    EXPECT_TRUE(Contains(m_log.Lines(), "fault type error: expected a struct."));
    EXPECT_TRUE(Shown().empty());
}

TEST_F(WebServiceTest, TransportFailuresShowNothing)
{
    SignIn();
    // The length matches the nine characters of the body, so the answer arrives complete and fails
    // only because it is not XML.
    m_double.AnswerRaw(
        "mirelto.client.login", "HTTP/1.1 200 OK\r\nContent-length: 9\r\n\r\nnot xml!!", AfterReply::Close);
    CWebServiceClient client(true);
    // A recognisable value that a login without a usable answer must leave alone.
    g_authString = "kept";
    EXPECT_EQ(kCallFailed, client.LoginWithPassword(u"ann", u"pw"));
    EXPECT_EQ("kept", g_authString);
    EXPECT_TRUE(Shown().empty());

    g_rpcEndpoint.port = 1; // nothing listens there
    // Built after the port was changed, so that this client starts with the endpoint where the
    // connection fails.
    CWebServiceClient unreachable(true);
    std::int32_t points = -1;
    EXPECT_EQ(kCallFailed, unreachable.GetScoreNumber(points));
    // GetScoreNumber sets its output to 0 even when the call fails, so the -1 does not survive.
    EXPECT_EQ(0, points);
}

TEST_F(WebServiceTest, InterruptCutsTheRunningCallAndRefusesTheNext)
{
    SignIn();
    // Held, the call ends only by the interrupt (or the release): never by its silence limit.
    const std::string method = "mirelto.client.getscorenumber";
    m_double.Hold(method);
    CWebServiceClient client(true);
    std::int32_t points = 0;
    // The client and points are declared before the future, whose destructor waits for the thread,
    // so the references stay valid on every way out.
    auto call = std::async(std::launch::async, [&] { return client.GetScoreNumber(points); });
    // The interrupt has to meet a call that has already reached the service. The result is only
    // kept here and checked later, so that the release below happens in any case.
    const bool asked = WaitUntil([&] { return m_double.Held(method).waiting == 1; }, kWaitPatience);
    client.interrupt();
    const bool interrupted = mlt::test::EndsWithinPatience(call);
    m_double.Release(method); // a call after the interrupt, wrongly made, would get its answer
    EXPECT_TRUE(asked);
    // Must stop the test on failure, because call.get() would otherwise block for as long as the
    // call does.
    ASSERT_TRUE(interrupted) << "the call waits for its answer after the interrupt";
    EXPECT_EQ(kCallFailed, call.get());
    EXPECT_TRUE(WaitUntil([&] { return m_double.Held(method).hungUp == 1; }, kWaitPatience)) << "the interrupt cut it";
    // The method was released above, so a call that really went out would get an answer; the
    // failure shows that the client stays interrupted.
    EXPECT_EQ(kCallFailed, client.GetScoreNumber(points));
}

} // namespace

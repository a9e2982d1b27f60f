#include "XmlRpcClient.h"
#include "ComTestSupport.h"
#include "LogCapture.h"
#include "ProxySettingsScope.h"
#include "ServiceDoubleTest.h"
#include "Sync.h"
#include "TestCertificates.h"
#include "TestPatience.h"
#include "TestSupport.h"
#include "Unicode.h"
#include "XmlRpcException.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using mlt::test::CLogCapture;
using mlt::test::CServiceDouble;
using mlt::test::CServiceRequest;
using XmlRpc::XmlRpcClient;
using XmlRpc::XmlRpcDateTime;
using XmlRpc::XmlRpcException;
using XmlRpc::XmlRpcVariant;
using AfterReply = CServiceDouble::AfterReply;

namespace {

// A client as its owners use it: they set the mode and the rate counting through the protected fields.
class CTestClient : public XmlRpcClient {
public:
    explicit CTestClient(int port, const std::string& host = "127.0.0.1", const std::string& uri = "/RPC2")
        : XmlRpcClient(host, port, uri)
    {}
    void UseBinaryMode() { _xmlMode = false; }
    void AimAt(const std::string& host, int port, const std::string& uri)
    {
        _serverHost = host;
        _serverPort = port;
        _serverUri = uri;
    }
    void MeasureRates() { _measureRates = true; }
    ConnectionState State() const { return _connectionState; }
};

bool Contains(const std::vector<std::string>& lines, const std::string& text)
{
    return std::any_of(
        lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

std::string Header(int port, const std::string& userAgent, const std::string& type, std::size_t length)
{
    return "POST /RPC2 HTTP/1.1\r\nUser-Agent: " + userAgent + "\r\nHost: 127.0.0.1:" + std::to_string(port)
        + "\r\nContent-Type: " + type + "\r\nContent-length: " + std::to_string(length) + "\r\n\r\n";
}

std::string CallXml(const std::string& method, const std::string& params)
{
    return "<?xml version=\"1.0\"?>\r\n<methodCall><methodName>" + method + "</methodName>\r\n" + params
        + "</methodCall>\r\n";
}

std::string Reply(const std::string& status, const std::string& body)
{
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

const std::string kOkBody = "<?xml version=\"1.0\"?><methodResponse><params><param><value><i4>42</i4></value>"
                            "</param></params></methodResponse>";

// A loopback port that nothing listens on.
int UnusedPort()
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(0, ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address));
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(listener);
    return ntohs(address.sin_port);
}

class XmlRpcClientTest : public mlt::test::ServiceDoubleTest {
protected:
    XmlRpcClientTest() : m_capture(0) {}

    CLogCapture m_capture;
};

TEST_F(XmlRpcClientTest, EveryValueKindTravelsBothWays)
{
    m_double.AnswerEcho("mirelto.client.echo");
    XmlRpcVariant sent;
    sent.member("flag") = true;
    sent.member("id") = -17;
    sent.member("score") = 0.5;
    sent.member("name") = "a < b & 'c' \xe4\xb8\xad";
    sent.member("when") = XmlRpcDateTime{2007, 10, 20, 8, 20, 42};
    const std::uint8_t bytes[] = {0, 0xff, '<', '&'};
    sent.member("picture") = XmlRpcVariant(bytes, sizeof bytes);
    sent.member("list").element(0) = 1;
    sent.member("list").element(1) = "two";
    sent.member("list").element(2).requireArray(0);
    sent.member("list").element(3).requireStruct();

    CTestClient client(m_double.Port());
    XmlRpcVariant answer;
    ASSERT_TRUE(client.execute("mirelto.client.echo", sent, answer));
    EXPECT_EQ(sent, answer);
    EXPECT_EQ(XmlRpcClient::StateIdle, client.State());

    const std::vector<CServiceRequest> requests = m_double.Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("", requests[0].error);
    EXPECT_EQ("[{'flag': True, 'id': -17, 'list': [1, 'two', [], {}], 'name': \"a < b & 'c' \xe4\xb8\xad\", "
              "'picture': b'\\x00\\xff<&', 'score': 0.5, 'when': ('dateTime.iso8601', '20071020T08:20:42')}]",
        requests[0].params);
}

TEST_F(XmlRpcClientTest, LargeBinaryValuesTravelBothWays)
{
    m_double.AnswerEcho("mirelto.client.echo");
    XmlRpcVariant::BinaryData picture(10 << 20);
    for (std::size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<std::uint8_t>(i * 7919 >> 3);
    const XmlRpcVariant sent(picture);
    CTestClient client(m_double.Port());
    XmlRpcVariant answer;
    ASSERT_TRUE(client.execute("mirelto.client.echo", sent, answer));
    EXPECT_TRUE(answer.asBinary() == picture);
}

TEST_F(XmlRpcClientTest, TextRequestsAsWritten)
{
    m_double.AnswerValue("*", "1");
    CTestClient client(m_double.Port());
    XmlRpcVariant result;
    XmlRpcVariant call;
    call.member("ver") = "2.8.0.0";
    call.member("authstring") = "";
    XmlRpcVariant pair;
    pair.element(0) = 1;
    pair.element(1) = 2;
    ASSERT_TRUE(client.execute("mirelto.client.getalbums", call, result));
    ASSERT_TRUE(client.execute("pair", pair, result));
    ASSERT_TRUE(client.execute("none", XmlRpcVariant(), result));
    XmlRpcVariant emptyArray;
    emptyArray.requireArray(0);
    ASSERT_TRUE(client.execute("empty", emptyArray, result));

    const std::string structXml = CallXml("mirelto.client.getalbums",
        "<params><param><value><struct><member><name>authstring</name><value><string></string></value></member>"
        "<member><name>ver</name><value><string>2.8.0.0</string></value></member></struct></value></param>"
        "</params>");
    const std::string pairXml = CallXml(
        "pair", "<params><param><value><i4>1</i4></value></param><param><value><i4>2</i4></value></param></params>");
    const std::string noneXml = CallXml("none", "");
    const std::string emptyXml = CallXml("empty", "<params></params>");
    const std::vector<CServiceRequest> requests = m_double.Requests();
    ASSERT_EQ(4u, requests.size());
    int i = 0;
    for (const std::string& xml : {structXml, pairXml, noneXml, emptyXml}) {
        EXPECT_EQ(Header(m_double.Port(), "XMLRPC++ 0.7", "text/xml", xml.size()) + xml, requests[i].raw);
        EXPECT_EQ("text", requests[i].mode);
        EXPECT_EQ("", requests[i].error);
        ++i;
    }
    EXPECT_EQ("[1, 2]", requests[1].params);
    EXPECT_EQ("[]", requests[2].params);
}

TEST_F(XmlRpcClientTest, BinaryRequestsCarryTheBlockAndARawPayload)
{
    m_double.AnswerValue("*", "{'ok': True}");
    CTestClient client(m_double.Port());
    client.UseBinaryMode();
    XmlRpcVariant params;
    params.member("note") = std::string(200, 'n');
    std::string payload(1000, '\0');
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<char>(i);
    XmlRpcVariant result;
    ASSERT_TRUE(client.execute("mirelto.client.picupload", params, result, 2,
        reinterpret_cast<const std::uint8_t*>(payload.data()), static_cast<int>(payload.size())));
    EXPECT_TRUE(result.member("ok").asBool());
    ASSERT_TRUE(client.execute("mirelto.client.getuploadservers", XmlRpcVariant(), result, 3));

    const std::vector<CServiceRequest> requests = m_double.Requests();
    ASSERT_EQ(2u, requests.size());
    const std::string xml = requests[0].xml;
    const auto word = [](std::uint32_t value) {
        return std::string{char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    };
    EXPECT_EQ(Header(m_double.Port(), "BINARYRPC++ 2.0", "application/octet-stream", 16 + xml.size() + 1000) + word(2)
            + word(static_cast<std::uint32_t>(xml.size())) + word(1000) + word(0) + xml + payload,
        requests[0].raw);
    EXPECT_EQ("binary", requests[0].mode);
    EXPECT_EQ(2, requests[0].kind);
    EXPECT_EQ(payload, requests[0].payload);
    EXPECT_EQ("[{'note': '" + std::string(200, 'n') + "'}]", requests[0].params);

    const std::string queryXml = CallXml("mirelto.client.getuploadservers", "");
    EXPECT_EQ(Header(m_double.Port(), "BINARYRPC++ 2.0", "application/octet-stream", 16 + queryXml.size()) + word(3)
            + word(static_cast<std::uint32_t>(queryXml.size())) + word(0) + word(0) + queryXml,
        requests[1].raw);
}

TEST_F(XmlRpcClientTest, FaultsThrowTheirCodeAndText)
{
    m_double.AnswerFault("mirelto.client.login", 10003, "\xe5\xaf\x86 wrong password");
    CTestClient client(m_double.Port());
    XmlRpcVariant result;
    try {
        client.execute("mirelto.client.login", XmlRpcVariant(), result);
        ADD_FAILURE() << "no fault thrown";
    } catch (const XmlRpcException& fault) {
        EXPECT_EQ(10003, fault.code());
        EXPECT_EQ("\xe5\xaf\x86 wrong password", fault.message());
    }
    // The connection stays usable after a fault, and the client is no longer busy.
    m_double.AnswerValue("*", "5");
    EXPECT_TRUE(client.execute("other", XmlRpcVariant(), result));
    const std::vector<CServiceRequest> requests = m_double.Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(requests[0].connection, requests[1].connection);
}

TEST_F(XmlRpcClientTest, FaultsOfAnotherShapeThrowTypeErrors)
{
    const std::string stringCode = "<methodResponse><fault><value><struct><member><name>faultCode</name><value>"
                                   "<string>E1</string></value></member></struct></value></fault></methodResponse>";
    const std::string notStruct = "<methodResponse><fault><value>text</value></fault></methodResponse>";
    const std::pair<std::string, std::string> cases[] = {
        {stringCode, "type error"},
        {notStruct, "type error: expected a struct"},
    };
    for (const auto& [body, message] : cases) {
        m_double.AnswerRaw("*", Reply("200 OK", body));
        CTestClient client(m_double.Port());
        XmlRpcVariant result;
        try {
            client.execute("m", XmlRpcVariant(), result);
            ADD_FAILURE() << "no exception";
        } catch (const XmlRpcException& e) {
            EXPECT_EQ(-1, e.code());
            EXPECT_EQ(message, e.message());
        }
    }
}

TEST_F(XmlRpcClientTest, StatusLineIsNotExamined)
{
    const std::string fault = "<methodResponse><fault><value><struct><member><name>faultCode</name><value><i4>7"
                              "</i4></value></member></struct></value></fault></methodResponse>";
    m_double.AnswerRaw("fault", Reply("500 Internal Server Error", fault));
    m_double.AnswerRaw("ok", Reply("404 Not Found", kOkBody));
    CTestClient client(m_double.Port());
    XmlRpcVariant result;
    EXPECT_THROW(client.execute("fault", XmlRpcVariant(), result), XmlRpcException);
    ASSERT_TRUE(client.execute("ok", XmlRpcVariant(), result));
    EXPECT_EQ(42, result.asInt());
}

TEST_F(XmlRpcClientTest, KeptAliveConnectionIsReused)
{
    m_double.AnswerValue("*", "1");
    CTestClient client(m_double.Port());
    XmlRpcVariant result;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(client.execute("m", XmlRpcVariant(), result));
    const std::vector<CServiceRequest> requests = m_double.Requests();
    ASSERT_EQ(3u, requests.size());
    for (const CServiceRequest& request : requests)
        EXPECT_EQ(requests[0].connection, request.connection);
}

TEST_F(XmlRpcClientTest, ConnectionClosedByTheServerIsMadeAgain)
{
    CLogCapture capture(4);
    m_double.AnswerValue("*", "1", AfterReply::CloseLater);
    CTestClient client(m_double.Port());
    XmlRpcVariant result;
    ASSERT_TRUE(client.execute("first", XmlRpcVariant(), result));
    // The client has taken the whole reply before the double lets the kept connection go.
    const int first = m_double.Requests().at(0).connection;
    ASSERT_TRUE(WaitUntil([&] { return m_double.HasClosed(first); }, mlt::test::kWaitPatience));
    ASSERT_TRUE(client.execute("second", XmlRpcVariant(), result));
    EXPECT_EQ(1, result.asInt());
    EXPECT_TRUE(Contains(capture.Lines(), "4 XmlRpcClient::readHeader: re-trying connection"));
    const std::vector<CServiceRequest> requests = m_double.Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(CallXml("second", ""), requests[1].xml);
    EXPECT_NE(requests[0].connection, requests[1].connection);
}

TEST_F(XmlRpcClientTest, ServerThatClosesTwiceBeforeReplyingFailsTheCall)
{
    m_double.AnswerRaw("*", "", AfterReply::Close);
    CTestClient client(m_double.Port());
    XmlRpcVariant result;
    EXPECT_FALSE(client.execute("m", XmlRpcVariant(), result));
    EXPECT_TRUE(Contains(m_capture.Errors(), "Error in XmlRpcClient::readHeader: error while reading header ("));
    const std::vector<CServiceRequest> requests = m_double.Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(requests[0].raw, requests[1].raw);
}

TEST_F(XmlRpcClientTest, MalformedRepliesFailWithTheirError)
{
    const std::pair<std::string, std::string> cases[] = {
        {"HTTP/1.1 200 OK\r\ncontent-LENGTH: 50\r\n\r\nshort", "EOF while reading response"},
        {"HTTP/1.1 200 OK\r\nContent-length:5\r\n\r\n12345",
            "Error XmlRpcClient::readHeader: No Content-length specified"},
        {"HTTP/1.1 200 OK\r\nContent-length: 0\r\n\r\nx", "Invalid Content-length specified (0)."},
        {"HTTP/1.1 200 OK\r\nContent-length: -4\r\n\r\nx", "Invalid Content-length specified (-4)."},
        {"HTTP/1.1 200 OK\r\nContent-length: 99999999999\r\n\r\nx", "exceeds the limit"},
        {"HTTP/1.1 200 OK\r\nContent-length: 5\r\n\r\n", "Error in XmlRpcClient::readHeader: EOF while reading header"},
        {"HTTP/1.1 200 OK\r\n" + std::string(20000, 'h'), "no header end within"},
        {Reply("200 OK", "<html>not xml-rpc</html>"), "Invalid response - no methodResponse"},
        {Reply("200 OK", "<methodResponse><result/></methodResponse>"), "Invalid response - no param or fault tag"},
        {Reply("200 OK", "<methodResponse><params><param><value><nil/></value></param></params></methodResponse>"),
            "Invalid response value"},
    };
    for (const auto& [reply, error] : cases) {
        CLogCapture capture(0);
        m_double.AnswerRaw("*", reply, AfterReply::Close);
        CTestClient client(m_double.Port());
        XmlRpcVariant result;
        EXPECT_FALSE(client.execute("m", XmlRpcVariant(), result)) << error;
        EXPECT_TRUE(Contains(capture.Errors(), error)) << error;
        EXPECT_FALSE(result.isValid());
    }
}

TEST_F(XmlRpcClientTest, HeaderFieldSpelledInAnyCaseAndRepeatedTakesTheLast)
{
    m_double.AnswerRaw("*",
        "HTTP/1.1 200 OK\nCONTENT-LENGTH: 3\ncontent-Length: " + std::to_string(kOkBody.size()) + "\n\n" + kOkBody);
    CTestClient client(m_double.Port());
    XmlRpcVariant result;
    ASSERT_TRUE(client.execute("m", XmlRpcVariant(), result));
    EXPECT_EQ(42, result.asInt());
}

// A zero byte in the body does not cut it: the whole body is parsed.
TEST_F(XmlRpcClientTest, ZeroByteInTheBodyKeepsTheRest)
{
    const std::string body = kOkBody + std::string(1, '\0') + "trailing";
    m_double.AnswerRaw("*", Reply("200 OK", body));
    CTestClient client(m_double.Port());
    XmlRpcVariant result;
    ASSERT_TRUE(client.execute("m", XmlRpcVariant(), result));
    EXPECT_EQ(42, result.asInt());
}

TEST_F(XmlRpcClientTest, StalledServerTimesOutAndTheNextCallConnectsAgain)
{
    m_double.Stall("stall");
    m_double.AnswerValue("ok", "1");
    CTestClient client(m_double.Port());
    client.setTimeout(0.2);
    XmlRpcVariant result;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.execute("stall", XmlRpcVariant(), result));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_EQ(XmlRpcClient::StateReadingHeader, client.State());
    EXPECT_TRUE(Contains(m_capture.Errors(), "no activity for 0.2 seconds"));
    ASSERT_TRUE(client.execute("ok", XmlRpcVariant(), result));
    const std::vector<CServiceRequest> requests = m_double.Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_NE(requests[0].connection, requests[1].connection);
}

TEST_F(XmlRpcClientTest, AServerThatTricklesItsReplyIsGivenUpAtTheCallsTimeLimit)
{
    // A byte every 100 ms keeps the connection from ever being silent; the whole reply, padded after its end,
    // would take twice the patience, so a call that waited for it could not end within it.
    const auto patience = std::chrono::milliseconds(mlt::test::kWaitPatience);
    const std::string padding(2 * patience / std::chrono::milliseconds(100), ' ');
    m_double.AnswerTrickling("*", Reply("200 OK", kOkBody + padding));
    CTestClient client(m_double.Port());
    client.setCallTimeLimit(1.0);
    XmlRpcVariant result;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.execute("m", XmlRpcVariant(), result));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(900));
    EXPECT_LT(took, patience / 2) << "the limit ends the call, not the reply's end";
    EXPECT_TRUE(Contains(m_capture.Errors(), "no whole reply within 1 seconds"));
}

TEST_F(XmlRpcClientTest, AnHttpsTargetIsCalledOverTlsWithATrustedCertificateOnly)
{
    const mlt::test::CTempFolder folder;
    const mlt::test::CTestCertificates certificates(WideToUtf8(folder.Path()));
    const mlt::test::CScopedEnvironment trust("SSL_CERT_FILE", certificates.AuthorityFile());
    const auto serve = [this](const mlt::test::CTestCertificates::Files& files) {
        return m_double.ServeTls(files.certificate, files.key);
    };
    const int good = serve(certificates.Server("good", {"localhost"}));
    const int selfSigned = serve(certificates.Server("self", {"localhost"},
        mlt::test::CTestCertificates::Validity::Current, mlt::test::CTestCertificates::Signer::Itself));
    m_double.AnswerValue("m", "42");

    // Two calls over one kept-alive connection.
    CTestClient client(good, "localhost", "https://localhost/");
    XmlRpcVariant result;
    ASSERT_TRUE(client.execute("m", XmlRpcVariant(), result));
    EXPECT_EQ(42, result.asInt());
    ASSERT_TRUE(client.execute("m", XmlRpcVariant(), result));
    const std::vector<CServiceRequest> requests = m_double.Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(requests[0].connection, requests[1].connection);
    EXPECT_EQ("POST https://localhost/ HTTP/1.1", requests[0].requestLine);

    CTestClient refused(selfSigned, "localhost", "https://localhost/");
    EXPECT_FALSE(refused.execute("m", XmlRpcVariant(), result));
    EXPECT_TRUE(Contains(m_capture.Errors(), "self-signed certificate")) << m_capture.All();
    EXPECT_EQ(2u, m_double.Requests().size());

    // Through a proxy: a tunnel, whose request alone carries the proxy's credentials.
    CTestClient proxied(good, "localhost", "https://localhost/");
    proxied.setProxy("127.0.0.1", m_double.Port(), "Proxy-Authorization: Basic dTpw\r\n");
    ASSERT_TRUE(proxied.execute("m", XmlRpcVariant(), result));
    const std::vector<CServiceRequest> tunnelled = m_double.Requests();
    ASSERT_EQ(4u, tunnelled.size());
    EXPECT_EQ("CONNECT localhost:" + std::to_string(good) + " HTTP/1.1", tunnelled[2].requestLine);
    EXPECT_NE(tunnelled[2].headers.find("Proxy-Authorization: Basic dTpw"), std::string::npos);
    EXPECT_EQ(tunnelled[3].raw.find("Proxy-Authorization"), std::string::npos);
}

TEST_F(XmlRpcClientTest, InterruptEndsARunningCallAndRefusesLaterOnes)
{
    // Held, the call ends only by the interrupt (or the release): never by its silence limit.
    m_double.Stall("*");
    m_double.Hold("m");
    CTestClient client(m_double.Port());
    XmlRpcVariant result;
    auto call = std::async(std::launch::async, [&] { return client.execute("m", XmlRpcVariant(), result); });
    const bool asked = WaitUntil([this] { return m_double.Held("m").waiting == 1; }, mlt::test::kWaitPatience);
    XmlRpcVariant other;
    const bool busyRefused = !client.execute("second", XmlRpcVariant(), other);
    client.interrupt();
    const bool interrupted = mlt::test::EndsWithinPatience(call);
    if (!interrupted)
        m_double.Release("m"); // else the test would wait for the call on its way out
    EXPECT_TRUE(asked);
    ASSERT_TRUE(interrupted) << "the call waits for its answer after the interrupt";
    EXPECT_FALSE(call.get());
    EXPECT_TRUE(WaitUntil([this] { return m_double.Held("m").hungUp == 1; }, mlt::test::kWaitPatience))
        << "the interrupt cut the call";
    EXPECT_TRUE(busyRefused);
    EXPECT_FALSE(client.execute("m", XmlRpcVariant(), result));
    EXPECT_EQ(1u, m_double.Requests().size());
    // The program interrupts a client only to stop its work: that is no error of the service's.
    EXPECT_TRUE(m_capture.Errors().empty()) << m_capture.All();
}

TEST_F(XmlRpcClientTest, UnreachableServersFail)
{
    for (const auto& [host, port] :
        {std::pair<std::string, int>{"127.0.0.1", UnusedPort()}, {"no-such-host.invalid", 80}}) {
        CLogCapture capture(0);
        CTestClient client(port, host);
        XmlRpcVariant result;
        EXPECT_FALSE(client.execute("m", XmlRpcVariant(), result)) << host;
        EXPECT_TRUE(Contains(capture.Errors(), "Could not connect to server")
            || Contains(capture.Errors(), "could not connect to server"))
            << host;
    }
}

TEST_F(XmlRpcClientTest, ReaimedClientConnectsToItsNewServer)
{
    m_double.AnswerValue("*", "1");
    CTestClient client(m_double.Port());
    XmlRpcVariant result;
    ASSERT_TRUE(client.execute("rpc", XmlRpcVariant(), result));
    const std::string uploadUri = "http://127.0.0.1:" + std::to_string(m_double.UploadPort());
    client.AimAt("127.0.0.1", m_double.UploadPort(), uploadUri);
    ASSERT_TRUE(client.execute("upload", XmlRpcVariant(), result));
    // A proxy set between calls is a new place too: here the proxy is the RPC port.
    client.setProxy("127.0.0.1", m_double.Port(), "");
    ASSERT_TRUE(client.execute("proxied", XmlRpcVariant(), result));

    const std::vector<CServiceRequest> requests = m_double.Requests();
    ASSERT_EQ(3u, requests.size());
    EXPECT_EQ(m_double.Port(), requests[0].port);
    EXPECT_EQ(m_double.UploadPort(), requests[1].port);
    EXPECT_EQ("POST " + uploadUri + " HTTP/1.1", requests[1].requestLine);
    EXPECT_NE(std::string::npos, requests[1].headers.find("Host: 127.0.0.1:" + std::to_string(m_double.UploadPort())));
    EXPECT_EQ(m_double.Port(), requests[2].port);
    EXPECT_NE(requests[0].connection, requests[2].connection);
}

TEST_F(XmlRpcClientTest, PortOutsideTheRangeFailsAtOnce)
{
    m_double.AnswerValue("*", "1");
    // A call leaves a transient error (a read that would block) as this thread's last socket error.
    CTestClient working(m_double.Port());
    XmlRpcVariant result;
    ASSERT_TRUE(working.execute("m", XmlRpcVariant(), result));
    for (const int port : {-1, 65536, 70000}) {
        CLogCapture capture(0);
        CTestClient client(port);
        EXPECT_FALSE(client.execute("m", XmlRpcVariant(), result)) << port;
        const std::vector<std::string> errors = capture.Errors();
        ASSERT_EQ(1u, errors.size()) << port;
        EXPECT_EQ("Error in XmlRpcClient::doConnect: Could not connect to server (port " + std::to_string(port)
                + " out of range).",
            errors[0]);
        EXPECT_EQ(XmlRpcClient::StateNotConnected, client.State());
    }
}

TEST_F(XmlRpcClientTest, HostsAndTargetsThatCouldEndALineAreRefused)
{
    m_double.AnswerValue("*", "1");
    // Through a proxy the host is never resolved, so only the check keeps it out of the Host line.
    const std::pair<std::string, std::string> targets[] = {
        {"upload.example.invalid\r\nX-Injected: 1", "http://upload.example.invalid/"},
        {"upload.example.invalid", "http://upload.example.invalid/ HTTP/1.0\r\nX-Injected: 1\r\n\r\n"},
        {"upload.example.invalid", "http://upload.example.invalid/a b"},
        {"upload.example.invalid", std::string("http://upload.example.invalid/\0", 31)},
        {"upload.example.invalid\x7f", "http://upload.example.invalid/"},
        {"upload.example.invalid\t", "http://upload.example.invalid/"},
    };
    for (const auto& [host, uri] : targets) {
        CLogCapture capture(0);
        CTestClient client(80, host, uri);
        client.setProxy("127.0.0.1", m_double.Port(), "");
        XmlRpcVariant result;
        EXPECT_FALSE(client.execute("m", XmlRpcVariant(), result)) << host << uri;
        EXPECT_TRUE(Contains(capture.Errors(), "host or target with control characters or blanks refused"));
    }
    EXPECT_TRUE(m_double.Requests().empty());
    // A clean host through the same proxy goes through.
    CTestClient client(80, "upload.example.invalid", "http://upload.example.invalid/");
    client.setProxy("127.0.0.1", m_double.Port(), "");
    XmlRpcVariant result;
    EXPECT_TRUE(client.execute("m", XmlRpcVariant(), result));
}

class XmlRpcProxyTest : public XmlRpcClientTest {
protected:
    mlt::test::CProxySettingsScope m_proxySettings;
};

TEST_F(XmlRpcProxyTest, RequestsGoToTheProxyWithTheirCredentialsAndNoneReachesTheLog)
{
    CLogCapture capture(5);
    m_double.AnswerValue("mirelto.client.login", "{'authstring': 'SIGNIN-TOKEN-1234'}");
    g_proxyUse = 1;
    std::strcpy(g_proxyServer, "127.0.0.1");
    g_proxyPort = m_double.Port();
    g_proxyAuthHeader
        = ProxyAuthorizationHeader("mirelto-proxy-account-with-a-long-name", "pass:word with spaces & symbols <>");

    CTestClient client(80, "rpc.example.invalid", "http://rpc.example.invalid/");
    XmlRpcVariant login;
    login.member("name") = "user";
    login.member("password") = "0123456789abcdef0123456789abcdef";
    login.member("authstring") = "OLD-TOKEN-5678";
    XmlRpcVariant answer;
    ASSERT_TRUE(client.execute("mirelto.client.login", login, answer));
    EXPECT_EQ("SIGNIN-TOKEN-1234", answer.member("authstring").asString());

    const CServiceRequest request = m_double.Requests().at(0);
    EXPECT_EQ("POST http://rpc.example.invalid/ HTTP/1.1", request.requestLine);
    EXPECT_EQ("User-Agent: XMLRPC++ 0.7\nHost: rpc.example.invalid:80\n"
              "Proxy-Authorization: Basic bWlyZWx0by1wcm94eS1hY2NvdW50LXdpdGgtYS1sb25nLW5hbWU6cGFzczp3b3JkIHdpdG"
              "ggc3BhY2VzICYgc3ltYm9scyA8Pg==\n"
              "Content-Type: text/xml\nContent-length: "
            + std::to_string(request.xml.size()) + "\n",
        request.headers);

    const std::string log = capture.All();
    EXPECT_NE(std::string::npos, log.find("XmlRpcClient new proxy client: host 127.0.0.1, port"));
    EXPECT_NE(std::string::npos, log.find("Proxy-Authorization: ***"));
    for (const char* secret : {"bWlyZWx0", "SIGNIN-TOKEN", "OLD-TOKEN", "0123456789abcdef"})
        EXPECT_EQ(std::string::npos, log.find(secret)) << secret;
}

TEST_F(XmlRpcProxyTest, SettingsAreCopiedAtConstruction)
{
    m_double.AnswerValue("*", "1");
    CTestClient direct(m_double.Port());
    g_proxyUse = 1;
    std::strcpy(g_proxyServer, "127.0.0.1");
    g_proxyPort = m_double.Port();
    CTestClient proxied(80, "rpc.example.invalid", "http://rpc.example.invalid/");
    g_proxyUse = 0;
    XmlRpcVariant result;
    ASSERT_TRUE(direct.execute("m", XmlRpcVariant(), result));
    ASSERT_TRUE(proxied.execute("m", XmlRpcVariant(), result));
    const std::vector<CServiceRequest> requests = m_double.Requests();
    EXPECT_EQ("POST /RPC2 HTTP/1.1", requests.at(0).requestLine);
    EXPECT_EQ("POST http://rpc.example.invalid/ HTTP/1.1", requests.at(1).requestLine);
    EXPECT_EQ(std::string::npos, requests[1].headers.find("Proxy-Authorization"));
}

TEST_F(XmlRpcClientTest, RatesCountWhileMeasuring)
{
    m_double.AnswerEcho("*");
    CTestClient client(m_double.Port());
    EXPECT_EQ(0.0, client.uploadRate());
    EXPECT_EQ(0.0, client.downloadRate());
    const XmlRpcVariant picture(XmlRpcVariant::BinaryData(1 << 20, 7));
    XmlRpcVariant result;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(client.execute("m", picture, result));
    EXPECT_EQ(0.0, client.uploadRate()) << "not measuring";

    client.MeasureRates();
    std::atomic<bool> done = false;
    std::thread display([&] {
        // The transfer window reads the rates while the worker's call runs.
        while (!done)
            EXPECT_GE(client.uploadRate() + client.downloadRate(), 0.0);
    });
    ASSERT_TRUE(client.execute("m", picture, result));
    done = true;
    display.join();
    EXPECT_GT(client.uploadRate(), 0.0);
    EXPECT_GT(client.downloadRate(), 0.0);
}

} // namespace

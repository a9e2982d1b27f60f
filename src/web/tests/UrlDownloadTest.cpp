// Downloads to a file from the service double: a whole body or no file, through the proxy, and stopped at once;
// a session's downloads over the connection it keeps.

#include "UrlDownload.h"
#include "ComTestSupport.h"
#include "FileSystem.h"
#include "LogCapture.h"
#include "ProxySettingsScope.h"
#include "SocketWait.h"
#include "Sync.h"
#include "TestCertificates.h"
#include "TestSupport.h"
#include "Unicode.h"
#include "WebServiceTestSupport.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <iterator>
#include <sys/mount.h>
#include <unistd.h>

using namespace mlt::test;

namespace {

class UrlDownloadTest : public WebServiceTest {
protected:
    std::string Url(const std::string& path) const { return m_double.FileAddress(path); }

    CProxySettingsScope m_proxySettings;
    CTempFolder m_folder;
    const CString m_file = m_folder.File(u"download.tmp");
};

TEST_F(UrlDownloadTest, WholeBodyReplacesTheFile)
{
    std::string body(300000, '\0');
    for (std::size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>(i * 7);
    WriteFileBytes(m_file, "old and longer than nothing");
    m_double.ServeFile("/a/file.bin", 200, body);
    EXPECT_EQ(kUrlDownloadDone, URLDownloadToFile(Url("/a/file.bin"), m_file, CopyProxySettings(), nullptr));
    EXPECT_EQ(body, ReadFileBytes(m_file));

    m_double.ServeFile("/empty", 200, "");
    EXPECT_EQ(kUrlDownloadDone, URLDownloadToFile(Url("/empty"), m_file, CopyProxySettings(), nullptr));
    EXPECT_EQ("", ReadFileBytes(m_file));
    const CServiceRequest request = m_double.Requests().at(0);
    EXPECT_EQ("GET /a/file.bin HTTP/1.0", request.requestLine);
    EXPECT_EQ("Host: 127.0.0.1:" + std::to_string(m_double.Port()) + "\n", request.headers);
}

TEST_F(UrlDownloadTest, FailuresLeaveNoFile)
{
    const std::string tooLarge(2000, 'x');
    m_double.ServeFile("/big", 200, tooLarge);
    m_double.ServeFile("/gone", 404, "not here");
    const std::string bad[] = {
        Url("/gone"),
        Url("/big"),
        "https://127.0.0.1/secure",
        "ftp://127.0.0.1/file",
        "http://127.0.0.1:70000/file",
        "http://127.0.0.1:" + std::to_string(m_double.Port()) + "/a b",
        "http://127.0.0.1\r\nX: y/file",
        "http:///file",
        "http://127.0.0.1:1/nothing-listens",
    };
    UrlDownloadLimits limits;
    limits.maxBytes = 1000;
    for (const std::string& url : bad) {
        EXPECT_EQ(kUrlDownloadFailed, URLDownloadToFile(url, m_file, CopyProxySettings(), nullptr, limits)) << url;
        EXPECT_FALSE(PathExists(m_file)) << url;
    }
    EXPECT_EQ(2u, m_double.Requests().size());
}

TEST_F(UrlDownloadTest, TheFileIsWrittenWholeOrNotAtAllAndNeverThroughALink)
{
    const std::string body(20000, 'b');
    m_double.ServeFile("/file", 200, body);
    const CString elsewhere = m_folder.File(u"elsewhere.txt");
    WriteFileBytes(elsewhere, "not to be touched");
    ASSERT_EQ(0, ::symlink(WideToUtf8(elsewhere).c_str(), WideToUtf8(m_file).c_str()));
    EXPECT_EQ(kUrlDownloadDone, URLDownloadToFile(Url("/file"), m_file, CopyProxySettings(), nullptr));
    EXPECT_EQ("not to be touched", ReadFileBytes(elsewhere));
    EXPECT_TRUE(IsRegularFile(m_file));
    EXPECT_EQ(body, ReadFileBytes(m_file));

    // A disk with room for the old file but not for the new one keeps the old.
    const CString small = m_folder.File(u"small");
    ASSERT_TRUE(CreateFolder(small));
    if (::mount("tmpfs", WideToUtf8(small).c_str(), "tmpfs", 0, "size=8192") != 0)
        GTEST_SKIP() << "this machine cannot mount a small file system";
    const CString kept = PathJoin(small, u"version.ini");
    WriteFileBytes(kept, "old");
    EXPECT_EQ(kUrlDownloadFailed, URLDownloadToFile(Url("/file"), kept, CopyProxySettings(), nullptr));
    EXPECT_EQ("old", ReadFileBytes(kept));
    EXPECT_EQ(1u, std::distance(std::filesystem::directory_iterator(ToFsPath(small)), {})) << "no temporary is left";
    ::umount2(WideToUtf8(small).c_str(), MNT_DETACH);
}

TEST_F(UrlDownloadTest, CredentialsInTheAddressAreNeitherSentNorLogged)
{
    m_double.ServeFile("/a/file.bin", 200, "body");
    const CLogCapture log(5);
    for (const std::string& url : {"http://secret@127.0.0.1:" + std::to_string(m_double.Port()) + "/a/file.bin",
             "http://name:secret@127.0.0.1:" + std::to_string(m_double.Port()) + "/a/file.bin"})
        EXPECT_EQ(kUrlDownloadFailed, URLDownloadToFile(url, m_file, CopyProxySettings(), nullptr)) << url;
    EXPECT_EQ(log.All().find("secret"), std::string::npos) << log.All();
    EXPECT_TRUE(m_double.Requests().empty());
    EXPECT_FALSE(PathExists(m_file));
}

TEST_F(UrlDownloadTest, ThroughTheProxy)
{
    g_proxyUse = 1;
    std::strcpy(g_proxyServer, "127.0.0.1");
    g_proxyPort = m_double.Port();
    g_proxyAuthHeader = "Proxy-Authorization: Basic dTpw\r\n";
    const std::string url = "http://download.example.invalid/update/version.gif";
    m_double.ServeFile(url, 200, "[version]\n");
    EXPECT_EQ(kUrlDownloadDone, URLDownloadToFile(url, m_file, CopyProxySettings(), nullptr));
    EXPECT_EQ("[version]\n", ReadFileBytes(m_file));
    const CServiceRequest request = OnlyRequest();
    EXPECT_EQ("GET " + url + " HTTP/1.0", request.requestLine);
    EXPECT_EQ("Host: download.example.invalid\nProxy-Authorization: Basic dTpw\n", request.headers);
}

// The proxy finds the host itself, and from where it stands (often this machine) an address written out or
// this machine's name reaches what a page on the web must not.
TEST_F(UrlDownloadTest, ThroughTheProxyAnAddressAPageNamesOnTheUsersOwnNetworkIsNotAsked)
{
    g_proxyUse = 1;
    std::strcpy(g_proxyServer, "127.0.0.1");
    g_proxyPort = m_double.Port();
    const UrlDownloadLimits limits{.refuseLocalNetworks = true, .trustedLocalHost = "service.example.invalid"};
    for (const std::string url :
        {"http://localhost:631/admin", "http://LOCALHOST/x", "http://printer.localhost/x", "http://127.0.0.1/x",
            "http://10.0.0.1/x", "http://192.168.1.1/admin", "http://169.254.169.254/meta", "http://2130706433/x"}) {
        SCOPED_TRACE(url);
        m_double.ServeFile(url, 200, "inside");
        EXPECT_EQ(std::nullopt, DownloadUrlBody(url, CopyProxySettings(), nullptr, limits));
    }
    EXPECT_TRUE(m_double.Requests().empty());
    for (const std::string url : {"http://pictures.example.invalid/p.jpg", "http://service.example.invalid/p.jpg"}) {
        m_double.ServeFile(url, 200, "picture");
        EXPECT_EQ("picture", DownloadUrlBody(url, CopyProxySettings(), nullptr, limits)) << url;
    }
}

TEST_F(UrlDownloadTest, AStopCutsTheDownloadUnderWay)
{
    // Held, the download ends only by the stop (or the release): never by its silence limit.
    m_double.ServeFile("/slow", 200, "picture");
    m_double.Hold("/slow");
    CSocketInterrupt stop;
    auto download = std::async(
        std::launch::async, [&] { return URLDownloadToFile(Url("/slow"), m_file, CopyProxySettings(), &stop); });
    const bool asked = WaitUntil([&] { return m_double.Held("/slow").waiting == 1; }, kWaitPatience);
    stop.Raise();
    const bool stopped = mlt::test::EndsWithinPatience(download);
    if (!stopped)
        m_double.Release("/slow"); // else the test would wait for the download on its way out
    EXPECT_TRUE(asked);
    ASSERT_TRUE(stopped) << "the download waits for its answer after the stop";
    EXPECT_EQ(kUrlDownloadFailed, download.get());
    EXPECT_TRUE(WaitUntil([&] { return m_double.Held("/slow").hungUp == 1; }, kWaitPatience)) << "the stop cut it";
    EXPECT_FALSE(PathExists(m_file));
}

TEST_F(UrlDownloadTest, ASessionKeepsItsConnectionWhileTheServerDoes)
{
    m_double.ServeFile("/a", 200, "first");
    m_double.ServeFile("/b", 200, "second");
    m_double.ServeFile("/big", 200, std::string(2000, 'x'));
    m_double.ServeFile("/closing", 200, "said close", "Connection: close\r\n");
    m_double.DropAfterFile("/dropping", "dropped quietly");
    const std::string otherPort = "http://127.0.0.1:" + std::to_string(m_double.UploadPort()) + "/a";
    const struct {
        std::string url;
        std::optional<std::string> body;
        bool sameConnection; // as the request before
    } steps[] = {
        {Url("/a"), "first", false}, {Url("/b"), "second", true}, {otherPort, "first", false},
        {Url("/a"), "first", false},
        {Url("/big"), std::nullopt, true}, // refused unread: the connection is not used again
        {Url("/a"), "first", false}, {Url("/closing"), "said close", true}, {Url("/b"), "second", false},
        {Url("/dropping"), "dropped quietly", true},
        {Url("/a"), "first", false}, // the kept connection had been closed: sent again over a new one
    };
    UrlDownloadLimits limits;
    limits.maxBytes = 1000;
    CUrlDownloadSession session(CopyProxySettings());
    const CLogCapture log(0);
    for (const auto& step : steps)
        EXPECT_EQ(step.body, session.DownloadBody(step.url, nullptr, limits)) << step.url;

    const std::vector<CServiceRequest> requests = m_double.Requests();
    ASSERT_EQ(std::size(steps), requests.size());
    for (std::size_t i = 1; i < requests.size(); ++i)
        EXPECT_EQ(steps[i].sameConnection, requests[i].connection == requests[i - 1].connection) << steps[i].url;
    for (const CServiceRequest& request : requests)
        EXPECT_NE(std::string::npos, request.headers.find("Connection: keep-alive\n")) << request.headers;
    EXPECT_EQ(1u, log.Errors().size()) << "only the refused answer: " << log.All();
}

TEST(HttpReplyHead, StatusLengthAndConnection)
{
    struct Case {
        std::string text;
        bool complete;
        int status;
        std::optional<std::int64_t> length;
        std::size_t bodyOffset;
        bool keepsConnection;
    };
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\nbody", true, 200, 12, 39, true},
        {"HTTP/1.0 404 Not Found\ncontent-length:3\n\nabc", true, 404, 3, 41, false},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 7\r\n\r\n", true, 200, 7, 57, true},
        {"HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n", true, 200, std::nullopt, 39, true},
        {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n", true, 200, std::nullopt, 57, true},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5", false, 0, std::nullopt, 0, false},
        {"HTTP/x 200 OK\r\n\r\n", true, 0, std::nullopt, 17, false},
        {"HTTP/1.1 20 OK\r\n\r\n", true, 0, std::nullopt, 18, true},
        {"HTTP/1.1 2000 OK\r\n\r\n", true, 0, std::nullopt, 20, true},
        {"HTTP/1.0 056 Error\r\n\r\n", true, 0, std::nullopt, 22, false},
        {"HTTP/1.1 204\r\n\r\n", true, 204, std::nullopt, 16, true},
        {"\r\n\r\n", true, 0, std::nullopt, 4, false},
        // Whether the server keeps the connection: the version's rule unless a Connection option says otherwise.
        {"HTTP/1.1 200 OK\r\nconnection: Close\r\n\r\n", true, 200, std::nullopt, 38, false},
        {"HTTP/1.0 200 OK\r\nConnection: Keep-Alive\r\n\r\n", true, 200, std::nullopt, 43, true},
        {"HTTP/1.0 200 OK\r\nConnection: TE, keep-alive\r\n\r\n", true, 200, std::nullopt, 47, true},
        {"HTTP/1.1 200 OK\r\nConnection: keep-alive\r\nConnection: x,close \r\n\r\n", true, 200, std::nullopt, 65,
            false},
        {"HTTP/2.0 200 OK\r\nConnection: keep-alive-ish\r\n\r\n", true, 200, std::nullopt, 47, true},
        {"HTTP/1.0 200 OK\r\nX-Connection: keep-alive\r\n\r\n", true, 200, std::nullopt, 45, false},
    };
    for (const Case& c : cases) {
        const HttpReplyHead head = ScanHttpReplyHead(c.text);
        EXPECT_EQ(c.complete, head.complete) << c.text;
        EXPECT_EQ(c.status, head.status) << c.text;
        EXPECT_EQ(c.length, head.contentLength) << c.text;
        EXPECT_EQ(c.bodyOffset, head.bodyOffset) << c.text;
        EXPECT_EQ(c.keepsConnection, head.keepsConnection) << c.text;
    }
}

} // namespace

namespace {

// The double speaks TLS with certificates of the test's own authority, which the client is made to trust alone.
class SecureDownloadTest : public UrlDownloadTest {
protected:
    std::string Address(int port, const std::string& host) const
    {
        return "https://" + host + ":" + std::to_string(port) + "/f.bin";
    }

    CTempFolder m_certificateFolder;
    CTestCertificates m_certificates{WideToUtf8(m_certificateFolder.Path())};
    CScopedEnvironment m_trust{"SSL_CERT_FILE", m_certificates.AuthorityFile()};
};

TEST_F(SecureDownloadTest, OnlyACertificateTrustedForTheHostAndValidNowIsAccepted)
{
    using Validity = CTestCertificates::Validity;
    using Signer = CTestCertificates::Signer;
    const auto serve
        = [this](const CTestCertificates::Files& files) { return m_double.ServeTls(files.certificate, files.key); };
    const int good = serve(m_certificates.Server("good", {"localhost", "127.0.0.1"}));
    const int otherName = serve(m_certificates.Server("other", {"other.example"}));
    const int expired = serve(m_certificates.Server("expired", {"localhost", "127.0.0.1"}, Validity::Expired));
    const int selfSigned
        = serve(m_certificates.Server("self", {"localhost", "127.0.0.1"}, Validity::Current, Signer::Itself));
    m_double.ServeFile("/f.bin", 200, "over TLS");
    const struct {
        int port;
        const char* host;
        bool accepted;
        const char* why;
    } cases[] = {
        {good, "localhost", true, ""},
        {good, "127.0.0.1", true, ""},
        {otherName, "localhost", false, "hostname mismatch"},
        {expired, "localhost", false, "certificate has expired"},
        {selfSigned, "localhost", false, "self-signed certificate"},
        {m_double.Port(), "localhost", false, "no TLS with the server"},
    };
    for (const auto& c : cases) {
        const CLogCapture log(0);
        const std::int32_t result = URLDownloadToFile(Address(c.port, c.host), m_file, CopyProxySettings(), nullptr);
        EXPECT_EQ(result, c.accepted ? kUrlDownloadDone : kUrlDownloadFailed) << c.port << " " << c.host;
        EXPECT_EQ(PathExists(m_file), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(ReadFileBytes(m_file), "over TLS");
        }
        EXPECT_NE(log.All().find(c.why), std::string::npos) << log.All();
        DeleteFile(m_file);
    }
    // The body was asked for only where the certificate was accepted.
    EXPECT_EQ(m_double.FileRequests(), (std::vector<std::string>{"/f.bin", "/f.bin"}));
}

// A body without a length ends where the connection does; over TLS only the server's close_notify says that it
// ended there, and a connection closed bare (by anyone on the way) leaves a body that may be cut.
TEST_F(SecureDownloadTest, WithoutALengthOnlyTheServersCloseNotifyEndsTheBody)
{
    const CTestCertificates::Files files = m_certificates.Server("good", {"127.0.0.1"});
    const int port = m_double.ServeTls(files.certificate, files.key);
    std::string body(16388, '\0');
    for (std::size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>(i * 13);
    m_double.ServeFileWithoutLength("/whole.bin", body);
    m_double.CutFileWithoutLength("/cut.bin", body, body.size() / 2);
    const auto address = [port](const char* path) { return "https://127.0.0.1:" + std::to_string(port) + path; };

    ASSERT_EQ(kUrlDownloadDone, URLDownloadToFile(address("/whole.bin"), m_file, CopyProxySettings(), nullptr));
    EXPECT_EQ(body, ReadFileBytes(m_file));
    DeleteFile(m_file);
    const CLogCapture log(0);
    EXPECT_EQ(kUrlDownloadFailed, URLDownloadToFile(address("/cut.bin"), m_file, CopyProxySettings(), nullptr));
    EXPECT_FALSE(PathExists(m_file));
    EXPECT_FALSE(CUrlDownloadSession(CopyProxySettings()).DownloadBody(address("/cut.bin"), nullptr).has_value());
    EXPECT_EQ((std::vector<std::string>{"/whole.bin", "/cut.bin", "/cut.bin"}), m_double.FileRequests());
}

TEST_F(SecureDownloadTest, ThroughTheProxyASecureAddressTakesATunnel)
{
    const CTestCertificates::Files files = m_certificates.Server("good", {"localhost"});
    const int port = m_double.ServeTls(files.certificate, files.key);
    m_double.ServeFile("/f.bin", 200, "tunnelled");
    g_proxyUse = 1;
    std::strcpy(g_proxyServer, "127.0.0.1");
    g_proxyPort = m_double.Port();
    g_proxyAuthHeader = "Proxy-Authorization: Basic dTpw\r\n";
    ASSERT_EQ(kUrlDownloadDone, URLDownloadToFile(Address(port, "localhost"), m_file, CopyProxySettings(), nullptr));
    EXPECT_EQ(ReadFileBytes(m_file), "tunnelled");

    // The proxy hears the host and port and its credentials; the host hears the request and not them.
    const std::vector<CServiceRequest> requests = m_double.Requests();
    ASSERT_EQ(requests.size(), 2u);
    const std::string target = "localhost:" + std::to_string(port);
    EXPECT_EQ(requests[0].requestLine, "CONNECT " + target + " HTTP/1.1");
    EXPECT_EQ(requests[0].headers, "Host: " + target + "\nProxy-Authorization: Basic dTpw\n");
    EXPECT_EQ(requests[1].requestLine, "GET /f.bin HTTP/1.0");
    EXPECT_EQ(requests[1].headers, "Host: " + target + "\n");
}

} // namespace

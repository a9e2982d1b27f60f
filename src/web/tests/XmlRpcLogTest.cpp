#include "XmlRpcLog.h"
#include "LogCapture.h"

#include <gtest/gtest.h>
#include <string>

using mlt::test::CLogCapture;
using namespace XmlRpc;

namespace {

TEST(XmlRpcLog, VerbosityLetsLinesUpToItsLevelPass)
{
    {
        CLogCapture capture(0);
        XmlRpcLog(1, "level %d", 1);
        XmlRpcError("error %s", "always");
        EXPECT_TRUE(capture.Lines().empty());
        EXPECT_EQ(std::vector<std::string>{"error always"}, capture.Errors());
    }
    CLogCapture capture(3);
    for (int level = 1; level <= 5; ++level)
        XmlRpcLog(level, "level %d", level);
    EXPECT_EQ((std::vector<std::string>{"1 level 1", "2 level 2", "3 level 3"}), capture.Lines());
}

TEST(XmlRpcLog, LongLinesAreCut)
{
    CLogCapture capture(5);
    const std::string text(5000, 'x');
    XmlRpcLog(5, "%s", text.c_str());
    XmlRpcError("%s", text.c_str());
    EXPECT_EQ("5 " + std::string(1023, 'x'), capture.Lines().at(0));
    EXPECT_EQ(std::string(1023, 'x'), capture.Errors().at(0));
}

TEST(XmlRpcLog, CredentialsAreMasked)
{
    CLogCapture capture(5);
    const std::string request = "POST http://rpc/ HTTP/1.1\r\nHost: rpc:80\r\n"
                                "Proxy-Authorization: Basic dXNlcjpzZWNyZXQtcHJveHk=\n2ndline\r\n"
                                "Content-length: 10\r\n\r\n<struct><member><name>authstring</name><value><string>"
                                "SIGNIN-TOKEN</string></value></member><member><name>password</name><value><string>"
                                "0123456789abcdef0123456789abcdef</string></value></member><member><name>ver</name>"
                                "<value><string>2.8.0.0</string></value></member></struct>";
    XmlRpcLog(5, "XmlRpcClient::writeRequest (attempt %d):\n%s\n", 1, request.c_str());
    XmlRpcError("Response:\n<member>\n<name>AuthString</name>\n<value><string>SIGNIN-TOKEN</string></value>\n"
                "</member>\nauthorization: Basic c2VjcmV0");
    XmlRpcError("PROXY-AUTHORIZATION: Basic Zm9vOmJhcg==\r\n<NAME>PASSWORD</NAME><value>SECRET-PW</value></member>");
    // A line cut inside a secret masks what is left of it.
    XmlRpcLog(5, "%s<name>password</name><value><string>%s", std::string(980, '.').c_str(),
        "0123456789abcdef0123456789abcdef");

    const std::string all = capture.All();
    for (const char* secret : {"dXNlcjpzZWNyZXQtcHJveHk=", "2ndline", "SIGNIN-TOKEN", "0123456789abcdef", "c2VjcmV0",
             "Zm9vOmJhcg", "SECRET-PW"})
        EXPECT_EQ(std::string::npos, all.find(secret)) << secret;
    EXPECT_NE(std::string::npos, all.find("Proxy-Authorization: ***\r\nContent-length: 10"));
    EXPECT_NE(std::string::npos, all.find("<name>authstring</name>***</member>"));
    EXPECT_NE(std::string::npos, all.find("<name>ver</name><value><string>2.8.0.0</string>"));
}

TEST(XmlRpcLog, AnOutlineShowsTheCallsShapeNamesAndNumbersButNoText)
{
    const std::string request = "POST / HTTP/1.1\r\nContent-length: 321\r\n\r\n<?xml version=\"1.0\"?>\r\n"
                                "<methodCall><methodName>mirelto.client.sendfriendmessage</methodName>\r\n"
                                "<params><param><value><struct><member><name>content</name><value><string>Meet me "
                                "there</string></value></member><member><name>count</name><value><i4>3</i4></value>"
                                "</member><member><name>title</name><value>Sunset</value></member><member><name>pic"
                                "</name><value><base64>AAEC</base64></value></member></struct></value></param>"
                                "</params></methodCall>\r\n";
    EXPECT_EQ("POST / HTTP/1.1\r\nContent-length: 321\r\n\r\n<?xml version=\"1.0\"?>\r\n"
              "<methodCall><methodName>mirelto.client.sendfriendmessage</methodName>\r\n"
              "<params><param><value><struct><member><name>content</name><value><string>***</string></value>"
              "</member><member><name>count</name><value><i4>3</i4></value></member><member><name>title</name>"
              "<value>***</value></member><member><name>pic</name><value><base64>***</base64></value></member>"
              "</struct></value></param></params></methodCall>\r\n",
        XmlRpcOutline(request));

    // A message of megabytes gives a line's worth, a cut one whole text of it.
    const std::string large = "<methodResponse><params><param><value><string>" + std::string(5000000, 'x')
        + "</string></value></param></params></methodResponse>";
    EXPECT_EQ("<methodResponse><params><param><value><string>***</string></value></param></params>"
              "</methodResponse>",
        XmlRpcOutline(large));
    EXPECT_EQ("<value><string>***", XmlRpcOutline("<value><string>cut here"));
    EXPECT_EQ("<value>***</value>", XmlRpcOutline("<value><Meet me> at 5 < 6</value>"));
    EXPECT_EQ(std::string(1023, 'x'), XmlRpcOutline(std::string(3000, 'x') + "<a>"));
    EXPECT_EQ("<name>" + std::string(1017, 'n'), XmlRpcOutline("<name>" + std::string(5000, 'n') + "</name>"));
}

} // namespace

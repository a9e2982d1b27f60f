// What a sign-in and a friend message leave in the process's log: nothing on the standard output, the call trace
// only when asked for, and never the password, its digest, the authentication string or the message's words.

#include "FileSystem.h"
#include "FriendRecords.h"
#include "Log.h"
#include "Md5.h"
#include "SignInSequence.h"
#include "TestSupport.h"
#include "Unicode.h"
#include "WebServiceClient.h"
#include "WebServiceTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Signs in and sends a friend message twice, first without and then with the call trace, and
// searches the log file and both standard streams after each round. The trace is set and the old
// file deleted before the log is opened, and the log is closed before it is read, so each round
// sees its own complete lines. The library's sinks are set aside for the whole test and put back
// at its end.
constexpr char kPassword[] = "Kestrel-4711";
constexpr char16_t kSubject[] = u"Harbour walk";
constexpr char16_t kContent[] = u"Meet me by the lighthouse";

// The lines go where the program's go, not to the tests' capture, while the object lives.
class CStandardLogSinks {
public:
    // Each setter returns the sink it replaces, which is kept so that the destructor can put it
    // back.
    CStandardLogSinks()
        : m_previousLog(XmlRpc::XmlRpcSetLogSink(nullptr)),
          m_previousError(XmlRpc::XmlRpcSetErrorSink(nullptr))
    {}
    // A copy would restore the same sinks a second time, perhaps after others had been set.
    CStandardLogSinks(const CStandardLogSinks&) = delete;
    CStandardLogSinks& operator=(const CStandardLogSinks&) = delete;
    ~CStandardLogSinks()
    {
        XmlRpc::XmlRpcSetLogSink(m_previousLog);
        XmlRpc::XmlRpcSetErrorSink(m_previousError);
    }

private:
    XmlRpc::XmlRpcLogSink* m_previousLog;
    XmlRpc::XmlRpcErrorSink* m_previousError;
};

using WebServiceLogTest = mlt::test::WebServiceTest;

TEST_F(WebServiceLogTest, TheTraceShowsTheCallsOnlyWhenAskedAndNeverASecretOrAText)
{
    m_double.Service("add_account", std::string("{'name': 'kim', 'password': '") + kPassword + "'}");
    const mlt::test::CTempFolder folder;
    const CString logFile = folder.File(u"Mirelto.log");
    const CStandardLogSinks standardSinks;
    for (const bool trace : {false, true}) {
        SCOPED_TRACE(trace ? "trace asked for" : "no trace");
        SetLogTrace(trace);
        DeleteFile(logFile);
        std::string output;
        std::string errors;
        {
            // Lives only for this block, so its texts are copied out before it ends and the checks
            // that follow report to the real streams.
            const mlt::test::CCapturedOutput captured;
            ASSERT_TRUE(OpenLogFile(logFile));
            ASSERT_EQ(SignInOutcome::SignedIn, RunSignIn(u"kim", Utf8ToCString(kPassword), folder.File(u"config.ini")));
            CWebServiceClient client(true);
            client.SendFriendMessage(FriendMessage{kSubject, kContent, {}});
            CloseLogFile();
            output = captured.Output();
            errors = captured.Errors();
        }
        EXPECT_EQ("", output);
        const std::string logged = mlt::test::ReadFileBytes(logFile);
        // Comparing with trace checks both directions: the line must be there when the trace is on
        // and absent when it is off.
        EXPECT_EQ(trace, logged.find("XmlRpcClient::execute: method mirelto.client.login") != std::string::npos)
            << logged;
        EXPECT_EQ(trace, logged.find("<methodName>mirelto.client.sendfriendmessage</methodName>") != std::string::npos)
            << logged;
        // The 1 taken off leaves out the terminating zero, so the digest covers the 12 characters
        // of the password.
        const std::string digest
            = Md5Digest().hexDigest(reinterpret_cast<const unsigned char*>(kPassword), sizeof kPassword - 1);
        // An empty string is found in every text, so without a sign-in string the searches below
        // would fail for the wrong reason.
        ASSERT_FALSE(g_authString.empty());
        for (const std::string& secret :
            {std::string(kPassword), digest, g_authString, WideToUtf8(kSubject), WideToUtf8(kContent)}) {
            EXPECT_EQ(std::string::npos, logged.find(secret)) << secret << " in the log file:\n" << logged;
            EXPECT_EQ(std::string::npos, errors.find(secret)) << secret << " on the standard error:\n" << errors;
        }
    }
}

} // namespace

#pragma once
// What the tests of the service methods share: one service double for the whole program, the client's
// endpoints aimed at it, a display that records the fault messages, and the XML of a call written out tag by
// tag, so that each test states the exact bytes a method must send.

#include "LogCapture.h"
#include "ServiceDoubleTest.h"
#include "SignInState.h"
#include "WebMessageDisplay.h"
#include "WebServiceEndpoints.h"

#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

namespace mlt::test {

struct CShownMessage {
    CString text;
    bool viaMainWindow = false;
};

class CRecordingDisplay : public IWebMessageDisplay {
public:
    void ShowMessage(const CString& text, bool viaMainWindow) override
    {
        const std::lock_guard lock(m_mutex);
        m_shown.push_back({text, viaMainWindow});
    }
    std::vector<CShownMessage> Shown() const
    {
        const std::lock_guard lock(m_mutex);
        return m_shown;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<CShownMessage> m_shown;
};

// Each test starts with the client aimed at the double, no sign-in and no shown message.
class WebServiceTest : public ServiceDoubleTest {
protected:
    WebServiceTest() : m_log(0)
    {
        g_rpcEndpoint = {"127.0.0.1", m_double.Port()};
        g_uploadEndpoint = {"127.0.0.1", m_double.UploadPort()};
        g_uploadServerDomain = "127.0.0.1";
        g_authString.clear();
        g_uploadServerHost.clear();
        g_uploadServerPort = 0;
        g_trainFlag = 0;
        m_previousDisplay = SetWebMessageDisplay(&m_display);
    }
    ~WebServiceTest() override { SetWebMessageDisplay(m_previousDisplay); }

    // An account on the service, signed in: g_authString is its authentication string.
    std::string SignIn(const std::string& name = "ann", const std::string& settings = "")
    {
        m_double.Service("add_account", "{'name': '" + name + "', 'password': 'pw'" + settings + "}");
        g_authString = Unquote(m_double.Service("sign_in", "{'name': '" + name + "'}"));
        return g_authString;
    }

    // The single request the test made.
    CServiceRequest OnlyRequest()
    {
        const std::vector<CServiceRequest> requests = m_double.Requests();
        EXPECT_EQ(1u, requests.size());
        return requests.empty() ? CServiceRequest{} : requests.back();
    }

    std::vector<CShownMessage> Shown() const { return m_display.Shown(); }

    // A Python string literal without its quotes.
    static std::string Unquote(const std::string& literal) { return literal.substr(1, literal.size() - 2); }

    CLogCapture m_log;
    CRecordingDisplay m_display;
    IWebMessageDisplay* m_previousDisplay = nullptr;
};

// The XML of a call, written out.
inline std::string CallXml(const std::string& method, const std::string& param)
{
    std::string xml
        = "<?xml version=\"1.0\"?>\r\n<methodCall><methodName>mirelto.client." + method + "</methodName>\r\n";
    if (!param.empty())
        xml += "<params><param>" + param + "</param></params>";
    return xml + "</methodCall>\r\n";
}
inline std::string Str(const std::string& text)
{
    return "<value><string>" + text + "</string></value>";
}
inline std::string Int(int number)
{
    return "<value><i4>" + std::to_string(number) + "</i4></value>";
}
inline std::string Bool(bool flag)
{
    return flag ? "<value><boolean>1</boolean></value>" : "<value><boolean>0</boolean></value>";
}
inline std::string Base64(const std::string& encoded)
{
    return "<value><base64>" + encoded + "</base64></value>";
}
inline std::string Member(const std::string& name, const std::string& value)
{
    return "<member><name>" + name + "</name>" + value + "</member>";
}
inline std::string Struct(const std::string& members)
{
    return "<value><struct>" + members + "</struct></value>";
}
inline std::string Array(const std::string& elements)
{
    return "<value><array><data>" + elements + "</data></array></value>";
}
inline std::string Auth(const std::string& token)
{
    return Member("authstring", Str(token));
}
inline std::string Ver()
{
    return Member("ver", Str("2.8.0.0"));
}

} // namespace mlt::test

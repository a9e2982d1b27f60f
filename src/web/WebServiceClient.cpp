/*
 * Sends one named XML-RPC request and turns its outcome into kCallDone, kCallFailed or kCallFault.
 * The answer goes to the caller's reader inside the same try block as the request, so a fault from
 * the service and a type error in the answer end the same way: logged, and passed on for display
 * unless the route is LogOnly. VersionParams and SignedParams build the parameters beforehand, the
 * latter adding the authentication string.
 */
#include "WebServiceClient.h"

#include "ServiceAddress.h"
#include "SignInState.h"
#include "StringTable.h"
#include "WebMessageDisplay.h"
#include "WebServiceEndpoints.h"
#include "WebServiceParams.h"
#include "XmlRpcException.h"
#include "XmlRpcLog.h"

#include <algorithm>
#include <iterator>

using XmlRpc::XmlRpcException;
using XmlRpc::XmlRpcVariant;

namespace {

constexpr std::string_view kMethodPrefix = "mirelto.client.";
constexpr const char* kProtocolVersion = "2.8.0.0";
// Every line of the XML-RPC library reaches its log.
constexpr int kClientVerbosity = 5;

struct FaultMessage {
    std::int32_t code;
    UINT messageId;
};

// Searched from the top by code, so the order carries no meaning as long as each code stands once.
// Several codes may share a text, as 10006 and 10007 share 41393.
constexpr FaultMessage kFaultMessages[] = {
    {10002, 41361}, // unknown user name
    {10003, 41362}, // no such user or a wrong password
    {10006, 41393}, // the service's back end failed
    {10007, 41393}, {10115, 41377}, // an album of that name exists
    {10116, 41392}, // too many albums
    {10118, 41005}, // a message without a subject
    {10130, 41396}, // no traffic left
    {10133, 41376}, // an album of that name exists
    {10134, 41397}, // no right to upload
};
// "服务器返回错误号", followed by the code.
constexpr UINT kOtherFaultMessage = 41003;

} // namespace

XmlRpcVariant VersionParams()
{
    XmlRpcVariant params;
    params.member("ver") = kProtocolVersion;
    return params;
}

XmlRpcVariant SignedParams()
{
    XmlRpcVariant params = VersionParams();
    // Taken at this moment: parameters built before g_authString changes keep the earlier string.
    params.member("authstring") = g_authString;
    return params;
}

CWebServiceClient::CWebServiceClient(bool xmlMode)
    : XmlRpcClient(g_rpcEndpoint.host, g_rpcEndpoint.port, ServiceRootUri(g_serviceScheme, g_rpcEndpoint.host))
{
    _xmlMode = xmlMode;
    setCallTimeLimit(g_callTimeLimitSeconds);
    XmlRpc::XmlRpcSetVerbosity(kClientVerbosity);
}

CWebServiceClient::~CWebServiceClient()
{
    close();
}

void CWebServiceClient::AimAt(const std::string& host, int port)
{
    _serverHost = host;
    _serverPort = port;
    _serverUri = ServiceHostUri(g_serviceScheme, host, port);
}

int CWebServiceClient::Call(std::string_view method, const XmlRpcVariant& params, FaultRoute route,
    const std::function<void(XmlRpcVariant&)>& readAnswer, const WebRequestPayload& payload)
{
    std::string name(kMethodPrefix);
    name += method;
    // The method login goes out as mirelto.client.login; a name outside that prefix has to go to
    // CallMethod directly.
    return CallMethod(name, params, route, readAnswer, payload);
}

int CWebServiceClient::CallMethod(const std::string& name, const XmlRpcVariant& params, FaultRoute route,
    const std::function<void(XmlRpcVariant&)>& readAnswer, const WebRequestPayload& payload)
{
    XmlRpcVariant result;
    try {
        // A request that fails without an exception shows no message from here, and the reader
        // does not run.
        if (!execute(name, params, result, payload.requestKind, payload.bytes, payload.length))
            return kCallFailed;
        if (readAnswer)
            readAnswer(result);
        return kCallDone;
    } catch (const XmlRpcException& fault) {
        XmlRpc::XmlRpcLog(2, "XmlRpcServerConnection::executeRequest: fault %s.", fault.message().c_str());
        if (route != FaultRoute::LogOnly)
            ShowFault(fault, route == FaultRoute::MainWindow);
        return kCallFault;
    }
}

int CWebServiceClient::ShowFault(const XmlRpcException& fault, bool viaMainWindow)
{
    const std::int32_t code = fault.code();
    const auto* known = std::find_if(std::begin(kFaultMessages), std::end(kFaultMessages),
        [code](const FaultMessage& message) { return message.code == code; });
    // A code outside the table is shown as a number: a type error, code -1, gives the general text
    // followed by :-1.
    CString text;
    if (known != std::end(kFaultMessages))
        text = LoadStringResource(known->messageId);
    else
        text.Format(u"%s:%d", LoadStringResource(kOtherFaultMessage), code);
    if (IWebMessageDisplay* display = GetWebMessageDisplay())
        display->ShowMessage(text, viaMainWindow);
    return code;
}

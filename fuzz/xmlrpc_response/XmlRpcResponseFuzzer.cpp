// Feeds arbitrary bytes to the reader of the service's replies as they arrive: the header scan, then the body
// as a methodResponse, its value and, for a fault, the fault's members.

#include "XmlRpcClient.h"
#include "XmlRpcException.h"
#include "XmlRpcLog.h"
#include "XmlRpcResponse.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

class CSilentErrors : public XmlRpc::XmlRpcErrorSink {
public:
    void write(const char*) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CSilentErrors silent;
    static XmlRpc::XmlRpcErrorSink* const previous = XmlRpc::XmlRpcSetErrorSink(&silent);
    static_cast<void>(previous);

    using namespace XmlRpc;
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    const std::string_view header = reply.substr(0, std::min(reply.size(), XmlRpcClient::kMaxReplyHeaderBytes));
    const XmlRpcReplyHeader scan = XmlRpcScanReplyHeader(header);
    const std::string_view body = scan.complete ? reply.substr(scan.bodyOffset) : reply;

    XmlRpcVariant result;
    bool fault = false;
    if (!XmlRpcParseReplyBody(body, result, fault))
        return 0;
    const std::string written = result.writeXml();
    XmlRpcVariant again;
    std::size_t offset = 0;
    again.readXml(written, offset);
    if (fault) {
        try {
            XmlRpcThrowFault(result);
        } catch (const XmlRpcException&) {}
    }
    return 0;
}

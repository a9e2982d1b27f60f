#pragma once
// Reading a reply of the service: where its HTTP header ends, its Content-length, and the value or fault of its
// methodResponse body. Free of sockets, so that the parser can be fed any bytes.

#include "XmlRpcVariant.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace XmlRpc {

struct XmlRpcReplyHeader {
    // The header end ("\r\n\r\n" or "\n\n") was found with at least one byte after it.
    bool complete = false;
    std::size_t bodyOffset = 0;
    // A field starting "Content-length: " in any letter case came before the end; the last one counts.
    bool hasContentLength = false;
    // Its value as atoi reads it, saturated at the 32-bit limits.
    std::int32_t contentLength = 0;
};

XmlRpcReplyHeader XmlRpcScanReplyHeader(std::string_view text);

// Reads the value of a methodResponse body; isFault tells a fault reply. A body that cannot be read is logged
// as an error (with the body) and gives false.
bool XmlRpcParseReplyBody(std::string_view body, XmlRpcVariant& result, bool& isFault);

// Throws the fault as an XmlRpcException with its faultString and faultCode; a fault of another shape throws
// the type error of the value instead.
[[noreturn]] void XmlRpcThrowFault(XmlRpcVariant& fault);

} // namespace XmlRpc

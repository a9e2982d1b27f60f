/*
 * Takes a reply apart in separate steps: one scan finds where the header ends and which length it
 * announces, and another function reads a body into a value by moving one offset forward through
 * the expected tags. A fault is read the same way as a normal value and only flagged; turning it
 * into an exception is a call of its own.
 */
#include "XmlRpcResponse.h"

#include "XmlRpcException.h"
#include "XmlRpcLog.h"
#include "XmlRpcText.h"

#include <algorithm>
#include <limits>

namespace XmlRpc {

namespace {

constexpr std::string_view kContentLengthField = "Content-length: ";

// atoi without its undefined overflow: blanks, a sign and digits, saturated at the 32-bit limits.
std::int32_t ReadDecimal(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && XmlRpcIsSpace(text[at]))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    // One past the largest 32-bit value, since the magnitude of the smallest one needs it. Capping
    // after each digit keeps the product far inside 64 bits however many digits come: 99999999999
    // stops at 2147483648 and ends as 2147483647, or as -2147483648 after a minus.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        magnitude = std::min(kLimit, magnitude * 10 + (text[at] - '0'));
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(negative ? -magnitude : magnitude,
        std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

} // namespace

XmlRpcReplyHeader XmlRpcScanReplyHeader(std::string_view text)
{
    XmlRpcReplyHeader header;
    std::size_t valueAt = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // Most positions begin none of the three: their first character settles it.
        const char first = text[at];
        const std::size_t left = text.size() - at;
        // The extra byte demands at least one character after the field's blank, so a field cut
        // off right there does not count yet.
        if ((first == 'C' || first == 'c') && left >= kContentLengthField.size() + 1
            && XmlRpcStartsWithNoCase(text.substr(at), kContentLengthField)) {
            header.hasContentLength = true;
            valueAt = at + kContentLengthField.size();
        } else if (first == '\r' && left >= 5 && text.compare(at, 4, "\r\n\r\n") == 0) {
            header.complete = true;
            header.bodyOffset = at + 4;
            // Stopping here keeps a body that contains the field's name from changing the length.
            break;
        } else if (first == '\n' && left >= 3 && text[at + 1] == '\n') {
            header.complete = true;
            header.bodyOffset = at + 2;
            break;
        }
    }
    if (header.hasContentLength)
        header.contentLength = ReadDecimal(text.substr(valueAt));
    return header;
}

bool XmlRpcParseReplyBody(std::string_view body, XmlRpcVariant& result, bool& isFault)
{
    isFault = false;
    std::size_t offset = 0;
    if (!XmlRpcSkipPast("<methodResponse>", body, offset)) {
        XmlRpcError("Error in XmlRpcClient::parseResponse: Invalid response - no methodResponse. Response:\n%s",
            XmlRpcOutline(body).c_str());
        return false;
    }
    // A tag that does not match leaves the offset alone, so when params is missing the fault tag
    // is tried at the same place.
    const bool params = XmlRpcTagAt("<params>", body, offset) && XmlRpcTagAt("<param>", body, offset);
    if (!params && XmlRpcTagAt("<fault>", body, offset)) {
        isFault = true;
    } else if (!params) {
        XmlRpcError("Error in XmlRpcClient::parseResponse: Invalid response - no param or fault tag. Response:\n%s",
            XmlRpcOutline(body).c_str());
        return false;
    }
    if (!result.readXml(body, offset)) {
        XmlRpcError(
            "Error in XmlRpcClient::parseResponse: Invalid response value. Response:\n%s", XmlRpcOutline(body).c_str());
        return false;
    }
    return result.isValid();
}

void XmlRpcThrowFault(XmlRpcVariant& fault)
{
    // Both members are read before the throw, so a type error raised by either one leaves in place
    // of the fault.
    std::string message = fault.member("faultString").asString();
    const std::int32_t code = fault.member("faultCode").asInt();
    throw XmlRpcException(std::move(message), code);
}

} // namespace XmlRpc

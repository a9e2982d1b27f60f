/*
 * Judges a proxy's answer from the bytes collected so far. It keeps no state, so the caller passes
 * the whole answer again each time it has grown.
 */
#include "TunnelAnswer.h"

TunnelAnswer ScanTunnelAnswer(std::string_view received)
{
    constexpr std::string_view kHeadEnd = "\r\n\r\n";
    const std::size_t headEnd = received.find(kHeadEnd);
    if (headEnd == std::string_view::npos)
        return TunnelAnswer::Incomplete;
    if (headEnd + kHeadEnd.size() != received.size())
        return TunnelAnswer::Refused;
    // "HTTP/1.<digit> 200", then the end of the line or a reason phrase.
    constexpr std::string_view kVersion = "HTTP/1.";
    constexpr std::string_view kOpened = " 200";
    std::string_view statusLine = received.substr(0, received.find("\r\n"));
    if (!statusLine.starts_with(kVersion) || statusLine.size() <= kVersion.size())
        return TunnelAnswer::Refused;
    const char minor = statusLine[kVersion.size()];
    statusLine.remove_prefix(kVersion.size() + 1);
    if (minor < '0' || minor > '9' || !statusLine.starts_with(kOpened))
        return TunnelAnswer::Refused;
    statusLine.remove_prefix(kOpened.size());
    // What follows the code must be a space or nothing: in "HTTP/1.1 2000 OK" a '0' is left at the
    // front, so the answer is refused.
    return statusLine.empty() || statusLine.front() == ' ' ? TunnelAnswer::Opened : TunnelAnswer::Refused;
}

// A proxy's answer to a request for a tunnel: whatever the proxy (or someone on the way to it) sends.

#include "TunnelAnswer.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    const TunnelAnswer scanned = ScanTunnelAnswer(answer);
    // Decided only on a whole head; opened only on a 200 of HTTP/1 whose head is all there is.
    const bool headEnded = answer.find("\r\n\r\n") != std::string_view::npos;
    if ((scanned == TunnelAnswer::Incomplete) == headEnded)
        __builtin_trap();
    if (scanned == TunnelAnswer::Opened
        && (!answer.starts_with("HTTP/1.") || !answer.ends_with("\r\n\r\n")
            || ScanTunnelAnswer(answer.substr(0, answer.size() - 1)) != TunnelAnswer::Incomplete))
        __builtin_trap();
    return 0;
}

#pragma once
// A proxy's answer to a request for a tunnel (CONNECT host:port).

#include <string_view>

enum class TunnelAnswer {
    Incomplete, // the answer's head has not all arrived
    Opened, // "HTTP/1.x 200", and nothing after the head: the tunnel carries the host's bytes from now on
    Refused, // any other answer
};

// What the bytes received so far answer. Bytes after the head are a refusal: the host says nothing before it
// hears from us, so they can only be the proxy's, and would be taken for the host's.
TunnelAnswer ScanTunnelAnswer(std::string_view received);

#pragma once
// Name resolution that a caller can give up on: the system's resolver may take its own long time on a bad
// network, so it runs on a thread of its own while the caller waits with a time limit and an interrupt. A
// resolution given up on finishes in the background and its answer is dropped.

#include "SocketWait.h"

#include <netinet/in.h>
#include <string>
#include <vector>

enum class ResolveResult { Resolved, NotFound, TimedOut, Interrupted };

// The IPv4 addresses of the host (a name or a dotted address), waiting at most the milliseconds (negative: no
// limit) and ending at once when the interrupt (which may be null) is raised.
ResolveResult ResolveHostAddresses(
    const std::string& host, int milliseconds, const CSocketInterrupt* interrupt, std::vector<in_addr>& addresses);

// Addresses of the machine itself and of the networks around it, which a page on the web has no business
// reaching: this network (0/8), loopback (127/8), link-local (169.254/16), the private ranges (10/8,
// 172.16/12, 192.168/16) and the carriers' shared range (100.64/10).
bool IsLocalNetworkAddress(const in_addr& address);

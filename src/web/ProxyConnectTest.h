#pragma once
// The proxy test: asks the proxy for a tunnel (CONNECT) to the service's host and passes when the first chunk of
// the proxy's answer carries "200". The proxy is named by a dotted IPv4 address.

#include "ProxySettings.h"

#include <string>

class CSocketInterrupt;

enum class ProxyTestResult {
    Passed,
    Failed, // no connection, a short send, no answer or an answer without "200"
    TimedOut, // no answer within the time
};

// "CONNECT host:port HTTP/1.1", the program's user agent, the proxy's authorization header and an empty line.
std::string ProxyConnectRequest(const std::string& serviceHost, int servicePort, const std::string& authHeader);

// Runs the test within the time limit; an interrupt raised from another thread ends it as failed.
ProxyTestResult RunProxyConnectTest(const ProxySettingsCopy& proxy, const std::string& serviceHost, int servicePort,
    int timeLimitMilliseconds, const CSocketInterrupt* interrupt);

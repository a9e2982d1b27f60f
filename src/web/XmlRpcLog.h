#pragma once
// The XML-RPC library's log: a process-wide verbosity, a log sink for lines up to that level and an error sink
// for every error line. Lines are cut at 1023 characters. Passwords, password digests, authentication strings
// and proxy credentials never reach a sink: their values are masked in every line.

#include <atomic>

namespace XmlRpc {

extern std::atomic<int> g_xmlRpcVerbosity;

// The longest line a sink is handed. A caller that logs a long text passes at most this much of it ("%.*s"), so
// that a request of megabytes is not walked through for the line's first kilobyte.
constexpr int kXmlRpcLogLineLength = 1023;

// Writes a line and a line end to the standard output stream.
class XmlRpcLogSink {
public:
    virtual ~XmlRpcLogSink() = default;
    virtual void write(int level, const char* message);
};

// Writes a line and a line end to the standard error stream.
class XmlRpcErrorSink {
public:
    virtual ~XmlRpcErrorSink() = default;
    virtual void write(const char* message);
};

// The program keeps the standard sinks; tests and tools route the lines elsewhere. A null sink restores the
// standard one. Returns the sink that was in place.
XmlRpcLogSink* XmlRpcSetLogSink(XmlRpcLogSink* sink);
XmlRpcErrorSink* XmlRpcSetErrorSink(XmlRpcErrorSink* sink);

void XmlRpcSetVerbosity(int level);
void XmlRpcLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void XmlRpcError(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace XmlRpc

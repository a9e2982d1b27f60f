#pragma once
// The XML-RPC library's log: a process-wide verbosity, a log sink for lines up to that level and an error sink
// for every error line. Lines are cut at 1023 characters. Passwords, password digests, authentication strings
// and proxy credentials never reach a sink: their values are masked in every line. The standard sinks hand the
// lines to the process's log (Log.h): the log lines are its trace, written only when the trace is asked for.

#include <atomic>
#include <string>
#include <string_view>

namespace XmlRpc {

extern std::atomic<int> g_xmlRpcVerbosity;

// The longest line a sink is handed. A caller that logs a message passes its outline, which is no longer, so that
// a request of megabytes is not walked through for the line's first kilobyte.
constexpr int kXmlRpcLogLineLength = 1023;

// Hands a line to the process's trace.
class XmlRpcLogSink {
public:
    virtual ~XmlRpcLogSink() = default;
    virtual void write(int level, const char* message);
};

// Hands a line to the process's log as an error.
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
// Whether a log line of the level reaches a sink now: a caller whose line costs much to build asks first.
bool XmlRpcLogging(int level);
// The markup of an XML-RPC message (and the header lines before it) with every text in it masked but the
// method's and the members' names and numbers, about a line's length of it (a line and one tag at most): what a
// call was, never what the user wrote or the service said of it.
std::string XmlRpcOutline(std::string_view message);
void XmlRpcLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void XmlRpcError(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace XmlRpc

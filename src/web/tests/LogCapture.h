/*
 * While an object of the class lives, the library's messages go to it and to its verbosity instead
 * of to the sinks set before. The constructor puts the new values in and keeps the old ones, and
 * the destructor puts those back, so captures that overlap must end in the reverse order of their
 * start. Both kinds of message are gathered under one mutex, and the readers hand out copies made
 * under it.
 */
#pragma once
// Collects the XML-RPC library's log and error lines while it lives, at the verbosity it was given.

#include "XmlRpcLog.h"

#include <mutex>
#include <string>
#include <vector>

namespace mlt::test {

class CLogCapture : public XmlRpc::XmlRpcLogSink, public XmlRpc::XmlRpcErrorSink {
public:
    explicit CLogCapture(int verbosity)
        : m_previousVerbosity(XmlRpc::g_xmlRpcVerbosity.exchange(verbosity)),
          m_previousLog(XmlRpc::XmlRpcSetLogSink(this)),
          m_previousError(XmlRpc::XmlRpcSetErrorSink(this))
    {}
    CLogCapture(const CLogCapture&) = delete;
    CLogCapture& operator=(const CLogCapture&) = delete;
    ~CLogCapture() override
    {
        // The library must let go of this object before its lists and mutex are destroyed.
        XmlRpc::XmlRpcSetLogSink(m_previousLog);
        XmlRpc::XmlRpcSetErrorSink(m_previousError);
        XmlRpc::g_xmlRpcVerbosity = m_previousVerbosity;
    }

    void write(int level, const char* message) override
    {
        const std::lock_guard lock(m_mutex);
        m_lines.push_back(std::to_string(level) + " " + message);
    }
    void write(const char* message) override
    {
        const std::lock_guard lock(m_mutex);
        m_errors.emplace_back(message);
    }

    // Log lines as "level text".
    std::vector<std::string> Lines() const
    {
        const std::lock_guard lock(m_mutex);
        return m_lines;
    }
    std::vector<std::string> Errors() const
    {
        const std::lock_guard lock(m_mutex);
        return m_errors;
    }
    // Every line and error joined, for searching.
    std::string All() const
    {
        const std::lock_guard lock(m_mutex);
        std::string all;
        // All log lines come before all errors, so the order between the two kinds is lost here.
        for (const auto* list : {&m_lines, &m_errors})
            for (const std::string& line : *list)
                all += line + "\n";
        return all;
    }

private:
    int m_previousVerbosity;
    XmlRpc::XmlRpcLogSink* m_previousLog;
    XmlRpc::XmlRpcErrorSink* m_previousError;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    std::vector<std::string> m_errors;
};

} // namespace mlt::test

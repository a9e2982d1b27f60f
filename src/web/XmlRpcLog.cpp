#include "XmlRpcLog.h"

#include "XmlRpcText.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace XmlRpc {

std::atomic<int> g_xmlRpcVerbosity{0};

namespace {

constexpr std::size_t kLineBuffer = kXmlRpcLogLineLength + 1;
constexpr std::string_view kMask = "***";

XmlRpcLogSink g_standardLogSink;
XmlRpcErrorSink g_standardErrorSink;
std::atomic<XmlRpcLogSink*> g_logSink{&g_standardLogSink};
std::atomic<XmlRpcErrorSink*> g_errorSink{&g_standardErrorSink};

struct Credential {
    std::string_view start; // what comes right before the secret, in lower case; letters match in any case
    std::size_t anchor; // where in the start a character sits that few lines hold
    std::string_view end; // what ends it; the end of the line when absent
    bool blankFirst; // a blank after the start belongs to the start
};

// Credentials travel in the authorization header of a proxied request and in a few members of the service's
// calls and answers (the sign-in's password digest, the authentication string sent with every call). A header
// ends with a carriage return and a line feed; a bare line feed may sit inside a long value.
constexpr Credential kCredentials[] = {
    {"authorization:", 7, "\r\n", true},
    {"<name>authstring</name>", 9, "</member>", false},
    {"<name>password</name>", 10, "</member>", false},
};
// The characters at the anchors above, in both cases. Lines are scanned for these alone: a request or an
// answer holds far fewer of them than of the brackets of its markup.
constexpr const char* kAnchors = "zZhHwW";

struct CredentialAt {
    std::size_t at = std::string_view::npos;
    const Credential* credential = nullptr;
};

// The first credential that starts at or after from. text ends with a zero byte, as the library's scan for a
// set of characters needs.
CredentialAt FindCredential(std::string_view text, std::size_t from)
{
    for (const char* hit = std::strpbrk(text.data() + from, kAnchors); hit != nullptr;
         hit = std::strpbrk(hit + 1, kAnchors)) {
        const auto anchorAt = static_cast<std::size_t>(hit - text.data());
        // Credentials never overlap, so the first anchor of one that matches belongs to the first credential.
        for (const Credential& credential : kCredentials) {
            if (anchorAt < from + credential.anchor || XmlRpcAsciiLower(*hit) != credential.start[credential.anchor])
                continue;
            const std::size_t at = anchorAt - credential.anchor;
            if (XmlRpcStartsWithNoCase(text.substr(at), credential.start))
                return {at, &credential};
        }
    }
    return {};
}

// A line of at most kLineBuffer - 1 characters, built without touching the heap: with the service client's
// verbosity every call logs a dozen lines, its whole request and its whole answer among them.
class CLogLine {
public:
    CLogLine(const char* format, va_list arguments)
    {
        std::vsnprintf(m_formatted, sizeof m_formatted, format, arguments);
        MaskCredentials();
    }
    CLogLine(const CLogLine&) = delete;
    CLogLine& operator=(const CLogLine&) = delete;

    const char* Text() const { return m_text; }

private:
    // Each secret becomes the mask; the line is cut only afterwards, so a cut never uncovers part of a secret.
    void MaskCredentials()
    {
        const std::string_view text(m_formatted);
        std::size_t copied = 0;
        for (CredentialAt next = FindCredential(text, 0); next.credential != nullptr;
             next = FindCredential(text, copied)) {
            std::size_t valueAt = next.at + next.credential->start.size();
            if (next.credential->blankFirst && valueAt < text.size() && text[valueAt] == ' ')
                ++valueAt;
            Append(text.substr(copied, valueAt - copied));
            Append(kMask);
            copied = std::min(text.find(next.credential->end, valueAt), text.size());
        }
        if (copied == 0) {
            m_text = m_formatted;
            return;
        }
        Append(text.substr(copied));
        m_masked[m_maskedLength] = '\0';
        m_text = m_masked;
    }

    void Append(std::string_view piece)
    {
        const std::size_t room = sizeof m_masked - 1 - m_maskedLength;
        const std::size_t length = std::min(piece.size(), room);
        std::memcpy(m_masked + m_maskedLength, piece.data(), length);
        m_maskedLength += length;
    }

    char m_formatted[kLineBuffer];
    char m_masked[kLineBuffer];
    std::size_t m_maskedLength = 0;
    const char* m_text = m_formatted;
};

} // namespace

void XmlRpcLogSink::write(int, const char* message)
{
    std::string line(message);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
}

void XmlRpcErrorSink::write(const char* message)
{
    std::string line(message);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

XmlRpcLogSink* XmlRpcSetLogSink(XmlRpcLogSink* sink)
{
    return g_logSink.exchange(sink != nullptr ? sink : &g_standardLogSink);
}

XmlRpcErrorSink* XmlRpcSetErrorSink(XmlRpcErrorSink* sink)
{
    return g_errorSink.exchange(sink != nullptr ? sink : &g_standardErrorSink);
}

void XmlRpcSetVerbosity(int level)
{
    g_xmlRpcVerbosity = level;
}

void XmlRpcLog(int level, const char* format, ...)
{
    if (level > g_xmlRpcVerbosity)
        return;
    va_list arguments;
    va_start(arguments, format);
    const CLogLine line(format, arguments);
    va_end(arguments);
    g_logSink.load()->write(level, line.Text());
}

void XmlRpcError(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const CLogLine line(format, arguments);
    va_end(arguments);
    g_errorSink.load()->write(line.Text());
}

} // namespace XmlRpc

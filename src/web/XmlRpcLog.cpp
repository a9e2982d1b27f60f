#include "XmlRpcLog.h"

#include "Log.h"
#include "XmlRpcText.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

namespace XmlRpc {

std::atomic<int> g_xmlRpcVerbosity{0};

namespace {

constexpr std::size_t kLineBuffer = kXmlRpcLogLineLength + 1;
constexpr std::string_view kMask = "***";
// The elements of a message whose text an outline shows: names and numbers.
constexpr std::string_view kShownElements[] = {"methodName", "name", "i4", "int", "boolean", "double"};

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

// The tag that starts at the position: "<", an element's name with an optional "/" before or after it, or a
// declaration between "?"s, and ">". Empty when none starts there.
std::string_view MarkupAt(std::string_view message, std::size_t at)
{
    constexpr std::size_t kLongestTag = 64;
    // Looked for near the "<" only: a long text of "<"s without a ">" stays one walk through the message.
    const std::size_t length = message.substr(at, kLongestTag).find('>');
    if (message[at] != '<' || length == std::string_view::npos || length < 2)
        return {};
    const std::string_view inside = message.substr(at + 1, length - 1);
    const bool declaration = inside.size() >= 2 && inside.front() == '?' && inside.back() == '?';
    const bool markup = std::all_of(inside.begin(), inside.end(), [declaration](char c) {
        return std::isalnum(static_cast<unsigned char>(c))
            || (c != '\0' && std::strchr(declaration ? "?/ =\"'._:-" : "/._:-", c) != nullptr);
    });
    return markup ? message.substr(at, length + 1) : std::string_view();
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
    LogLine(LogLevel::Trace, message);
}

void XmlRpcErrorSink::write(const char* message)
{
    LogLine(LogLevel::Error, message);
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

bool XmlRpcLogging(int level)
{
    if (level > g_xmlRpcVerbosity)
        return false;
    return g_logSink.load() != &g_standardLogSink || IsLogged(LogLevel::Trace);
}

std::string XmlRpcOutline(std::string_view message)
{
    std::size_t at = std::min(message.find('<'), message.size());
    std::string outline(message.substr(0, std::min<std::size_t>(at, kXmlRpcLogLineLength)));
    std::string_view element; // the last opened, whose text may follow
    while (at < message.size() && outline.size() < kXmlRpcLogLineLength) {
        if (const std::string_view tag = MarkupAt(message, at); !tag.empty()) {
            outline += tag;
            const bool opening = tag[1] != '/' && tag[1] != '?';
            element = opening ? tag.substr(1, tag.find_first_of(" />", 1) - 1) : std::string_view();
            at += tag.size();
            continue;
        }
        // A "<" that opens no tag belongs to the text.
        const std::size_t end = std::min(message.find('<', at + 1), message.size());
        const std::string_view text = message.substr(at, end - at);
        const bool blank = text.find_first_not_of(" \t\r\n") == std::string_view::npos;
        const bool shown
            = std::find(std::begin(kShownElements), std::end(kShownElements), element) != std::end(kShownElements);
        if (blank || shown)
            outline += text.substr(0, kXmlRpcLogLineLength - outline.size());
        else if (!outline.ends_with(kMask))
            outline += kMask;
        element = {};
        at = end;
    }
    return outline;
}

void XmlRpcLog(int level, const char* format, ...)
{
    if (!XmlRpcLogging(level))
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

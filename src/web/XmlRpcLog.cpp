#include "XmlRpcLog.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>

namespace XmlRpc {

std::atomic<int> g_xmlRpcVerbosity{0};

namespace {

constexpr std::size_t kLineBuffer = 1024;
constexpr std::string_view kMask = "***";

XmlRpcLogSink g_standardLogSink;
XmlRpcErrorSink g_standardErrorSink;
std::atomic<XmlRpcLogSink*> g_logSink{&g_standardLogSink};
std::atomic<XmlRpcErrorSink*> g_errorSink{&g_standardErrorSink};

std::size_t FindNoCase(std::string_view text, std::string_view word, std::size_t from)
{
    const auto found = std::search(text.begin() + static_cast<std::ptrdiff_t>(std::min(from, text.size())), text.end(),
        word.begin(), word.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
    return found == text.end() ? std::string_view::npos : static_cast<std::size_t>(found - text.begin());
}

// Replaces text[from, up to the end marker or the end of the line) with the mask; returns where to go on.
std::size_t MaskUntil(std::string& text, std::size_t from, std::string_view endMarker)
{
    const std::size_t end = std::min(text.find(endMarker, from), text.size());
    text.replace(from, end - from, kMask);
    return from + kMask.size();
}

// Credentials travel in the authorization header of a proxied request and in a few members of the service's
// calls and answers (the sign-in's password digest, the authentication string sent with every call).
void MaskCredentials(std::string& text)
{
    constexpr std::string_view kHeaderField = "authorization:";
    for (std::size_t at = FindNoCase(text, kHeaderField, 0); at != std::string_view::npos;
         at = FindNoCase(text, kHeaderField, at)) {
        at += kHeaderField.size();
        if (at < text.size() && text[at] == ' ')
            ++at;
        // A header ends with a carriage return and a line feed; a bare line feed may sit inside a long value.
        at = MaskUntil(text, at, "\r\n");
    }
    for (const std::string_view name : {"<name>authstring</name>", "<name>password</name>"}) {
        for (std::size_t at = FindNoCase(text, name, 0); at != std::string_view::npos; at = FindNoCase(text, name, at))
            at = MaskUntil(text, at + name.size(), "</member>");
    }
}

std::string FormatLine(const char* format, va_list arguments)
{
    char buffer[kLineBuffer];
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    std::string line(buffer);
    MaskCredentials(line);
    if (line.size() >= kLineBuffer)
        line.resize(kLineBuffer - 1);
    return line;
}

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
    const std::string line = FormatLine(format, arguments);
    va_end(arguments);
    g_logSink.load()->write(level, line.c_str());
}

void XmlRpcError(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const std::string line = FormatLine(format, arguments);
    va_end(arguments);
    g_errorSink.load()->write(line.c_str());
}

} // namespace XmlRpc

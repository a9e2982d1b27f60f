#include "XmlRpcLog.h"

#include <algorithm>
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

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

struct Credential {
    std::string_view lowerStart; // what comes right before the secret, in lower case
    std::string_view end; // what ends it; the end of the line when absent
    bool blankFirst; // a blank after the start belongs to the start
};

// Credentials travel in the authorization header of a proxied request and in a few members of the service's
// calls and answers (the sign-in's password digest, the authentication string sent with every call). A header
// ends with a carriage return and a line feed; a bare line feed may sit inside a long value.
constexpr Credential kCredentials[] = {
    {"authorization:", "\r\n", true},
    {"<name>authstring</name>", "</member>", false},
    {"<name>password</name>", "</member>", false},
};

// Every line of the library passes here: it is lowered once and searched with the library's fast find.
void MaskCredentials(std::string& text)
{
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), AsciiLower);
    std::string masked;
    std::size_t copied = 0;
    for (;;) {
        const Credential* next = nullptr;
        std::size_t at = std::string::npos;
        for (const Credential& credential : kCredentials) {
            const std::size_t found = lowered.find(credential.lowerStart, copied);
            if (found < at) {
                at = found;
                next = &credential;
            }
        }
        if (next == nullptr)
            break;
        std::size_t valueAt = at + next->lowerStart.size();
        if (next->blankFirst && valueAt < text.size() && text[valueAt] == ' ')
            ++valueAt;
        masked.append(text, copied, valueAt - copied);
        masked += kMask;
        copied = std::min(text.find(next->end, valueAt), text.size());
    }
    if (copied == 0)
        return;
    masked.append(text, copied);
    text = std::move(masked);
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

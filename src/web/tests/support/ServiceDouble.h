#pragma once
// The web service double for tests: a real HTTP/1.1 XML-RPC server on a loopback port, run as a child process
// whose XML-RPC reading and writing are Python's standard modules, so that the client under test shares no
// code with it. Answers are scripted per method; every request is recorded as it arrived.

#include <string>
#include <sys/types.h>
#include <vector>

namespace mlt::test {

// One request as the double received and read it.
struct CServiceRequest {
    int connection = 0; // numbered in the order the double accepted them
    std::string requestLine;
    std::string headers; // "Name: value" lines as parsed, in order
    std::string raw; // every byte of the request: request line, header and body
    std::string mode; // "text" or "binary"
    int kind = 0; // the request kind of a binary request
    std::string xml;
    std::string payload;
    std::string method;
    // The parameters as Python literals: [{'name': 'abc', 'id': 5}], bytes for base64 values,
    // ('dateTime.iso8601', '20071020T08:20:42') for dates.
    std::string params;
    std::string error; // why the XML could not be read, empty when it could
};

class CServiceDouble {
public:
    enum class AfterReply {
        KeepAlive,
        Close,
        CloseLater, // 0.3 s after the reply, when the client has read it without seeing the end
    };

    CServiceDouble();
    CServiceDouble(const CServiceDouble&) = delete;
    CServiceDouble& operator=(const CServiceDouble&) = delete;
    ~CServiceDouble();

    int Port() const { return m_port; }

    // "*" as the method scripts every method that has no script of its own.
    // The value is a Python literal: bytes become base64 values, ("dateTime.iso8601", text) a date.
    void AnswerValue(
        const std::string& method, const std::string& pythonLiteral, AfterReply after = AfterReply::KeepAlive);
    void AnswerFault(
        const std::string& method, int code, const std::string& text, AfterReply after = AfterReply::KeepAlive);
    // Answers the first parameter back.
    void AnswerEcho(const std::string& method, AfterReply after = AfterReply::KeepAlive);
    // Writes these bytes as the whole reply, header included.
    void AnswerRaw(const std::string& method, const std::string& reply, AfterReply after = AfterReply::KeepAlive);
    // Reads the request and never answers.
    void Stall(const std::string& method);
    // Lets the service method of that name (added to the double's SERVICE_METHODS) answer.
    void AnswerWithServiceMethod(const std::string& method, AfterReply after = AfterReply::KeepAlive);

    std::vector<CServiceRequest> Requests();
    // Forgets every script and every recorded request.
    void Reset();

private:
    void Script(const std::string& method, const char* kind, const std::string& argument, AfterReply after);
    std::vector<std::string> Command(const std::vector<std::string>& fields);
    void Send(const std::vector<std::string>& fields);
    std::vector<std::string> Receive();
    std::string ReadLine();
    std::string ReadBytes(std::size_t count);
    // Receives until at least count bytes are pending.
    void Fill(std::size_t count);

    pid_t m_child = -1;
    int m_channel = -1;
    int m_port = 0;
    std::string m_pending; // received bytes not consumed yet
};

} // namespace mlt::test

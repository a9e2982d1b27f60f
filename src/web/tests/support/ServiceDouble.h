#pragma once
// The web service double for tests: a real HTTP/1.1 XML-RPC server on two loopback ports (the service's RPC
// host, and its upload host and upload server), run as a child process whose XML-RPC reading and writing are
// Python's standard modules, so that the client under test shares no code with it. Every service method is
// implemented over in-memory state (service_double.py tells which); a test may script any method's answer
// instead. Every request is recorded as it arrived.

#include <ostream>
#include <string>
#include <sys/types.h>
#include <vector>

namespace mlt::test {

// One request as the double received and read it.
struct CServiceRequest {
    int connection = 0; // numbered in the order the double accepted them
    int port = 0; // the port it arrived at
    std::string requestLine;
    std::string headers; // "Name: value" lines as parsed, in order
    std::string raw; // every byte of the request: request line, header and body
    // "text", "binary", "get" for a file request, "form" for a form posted to a file's path (its body in
    // payload), or "connect" for a tunnel
    std::string mode;
    int kind = 0; // the request kind of a binary request
    std::string xml;
    std::string payload;
    std::string method;
    // The parameters as Python literals: [{'name': 'abc', 'id': 5}], bytes for base64 values,
    // ('dateTime.iso8601', '20071020T08:20:42') for dates.
    std::string params;
    std::string error; // why the request could not be read (also a body cut short), empty when it could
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
    int UploadPort() const { return m_uploadPort; }

    // A script answers in place of the service. "*" as the method scripts every method that has no script of
    // its own.
    // The value is a Python literal: bytes become base64 values, ("dateTime.iso8601", text) a date.
    void AnswerValue(
        const std::string& method, const std::string& pythonLiteral, AfterReply after = AfterReply::KeepAlive);
    void AnswerFault(
        const std::string& method, int code, const std::string& text, AfterReply after = AfterReply::KeepAlive);
    // Answers the first parameter back.
    void AnswerEcho(const std::string& method, AfterReply after = AfterReply::KeepAlive);
    // Writes these bytes as the whole reply, header included.
    void AnswerRaw(const std::string& method, const std::string& reply, AfterReply after = AfterReply::KeepAlive);
    // Writes these bytes as the whole reply, one byte every 100 ms.
    void AnswerTrickling(const std::string& method, const std::string& reply);
    // Reads the request and never answers.
    void Stall(const std::string& method);
    // What GET of the path answers (on either port), and a form posted to the path with any query; a path
    // without a file answers 404 (a POST without a file is an XML-RPC call). The header lines
    // ("Name: value\r\n" each) come before Content-Length; bytesPerTick bytes of the body are sent every 100 ms,
    // 0: the whole body at once.
    void ServeFile(const std::string& path, int status, const std::string& body,
        const std::string& headers = "Content-Type: application/octet-stream\r\n", std::size_t bytesPerTick = 0);
    void StallFile(const std::string& path);
    // GET of the path announces the whole body, sends its first sentBytes and closes the connection.
    void CutFile(const std::string& path, const std::string& body, std::size_t sentBytes);
    // GET of the path answers 200 with the body, then closes the connection without having said so in the reply.
    void DropAfterFile(const std::string& path, const std::string& body);
    // GET of the path answers 200 with the body and no Content-Length, and ends the connection: over TLS with
    // close_notify, which alone tells that the body is whole.
    void ServeFileWithoutLength(const std::string& path, const std::string& body);
    // The same, cut after sentBytes by a bare close of the connection (no close_notify over TLS).
    void CutFileWithoutLength(const std::string& path, const std::string& body, std::size_t sentBytes);
    // "http://127.0.0.1:<port><path>": the path's file on the RPC port.
    std::string FileAddress(const std::string& path) const;
    // Another loopback port that speaks TLS with the certificate and key (PEM files) and answers as the RPC
    // port does. Every port also opens https tunnels to loopback ports for CONNECT, as a proxy does.
    int ServeTls(const std::string& certificateFile, const std::string& keyFile);
    // Request bodies are read at this rate from now on, those under way too, so that a transfer can be stopped
    // half-way; 0: at once.
    void ReadSlowly(int bytesPerSecond);

    // Every request for the method or the file path waits from now on until Release: meanwhile its reply has
    // begun, with the status 200 and a header line that grows by a byte a second, so that no silence limit of
    // the client ends the wait; only the release does, or the client hanging up. The released reply goes on as
    // the double answers then, but always with that status (not for raw or trickled answers). Reset ends the
    // held requests without an answer.
    void Hold(const std::string& methodOrPath);
    void Release(const std::string& methodOrPath);
    struct HeldRequests {
        int waiting = 0; // held now
        int hungUp = 0; // whose client hung up while they were held
        bool operator==(const HeldRequests&) const = default;
        friend void PrintTo(const HeldRequests& held, std::ostream* out)
        {
            *out << "{" << held.waiting << " waiting, " << held.hungUp << " hung up}";
        }
    };
    // Of the last hold of the method or path, released or not; of several, their sum.
    HeldRequests Held(const std::string& methodOrPath);
    HeldRequests Held(const std::vector<std::string>& methodsOrPaths);

    // Whether requests are recorded from now on (a benchmark's thousands of them are not).
    void RecordRequests(bool on);

    // Calls a set-up or inspection function of the service's state with the keyword arguments of a Python
    // dict literal, e.g. Service("add_account", "{'name': 'ann', 'password': 'pw'}"); returns its result as a
    // literal. The functions are listed in service_double.py (SETUP_CALLS).
    std::string Service(const std::string& call, const std::string& argumentsLiteral);

    std::vector<CServiceRequest> Requests();
    // Whether the double has closed the connection (numbered as in CServiceRequest).
    bool HasClosed(int connection);
    // The paths that GET requests asked for, in order.
    std::vector<std::string> FileRequests();
    // Forgets every script, file and recorded request and starts the service with no state.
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
    int m_uploadPort = 0;
    std::string m_pending; // received bytes not consumed yet
};

} // namespace mlt::test

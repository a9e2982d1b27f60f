#pragma once
// The XML-RPC library's only exception: a type error of a value (code -1) or a fault answered by the service
// (its fault code and text).

#include <cstdint>
#include <string>

namespace XmlRpc {

class XmlRpcException {
public:
    explicit XmlRpcException(std::string message, std::int32_t code = -1) : m_message(std::move(message)), m_code(code)
    {}

    const std::string& message() const { return m_message; }
    std::int32_t code() const { return m_code; }

private:
    std::string m_message;
    std::int32_t m_code;
};

} // namespace XmlRpc

#pragma once
// The error that every failing call of the SQLite access layer throws; thrown by value, caught by reference.

#include <string>

class CSQLite3Exception {
public:
    // The layer's own errors carry this code.
    static constexpr int kLayerError = 1000;

    // message may be null; with freeMessage set it was allocated by SQLite and is released here.
    CSQLite3Exception(int code, char* message, bool freeMessage);
    CSQLite3Exception(int code, const char* message);
    virtual ~CSQLite3Exception() = default;

    int ErrorCode() const { return m_code; }
    // "<code name>[<code>]: <message>".
    const char* ErrorMessage() const { return m_text.c_str(); }

    static const char* CodeName(int code);

private:
    int m_code;
    std::string m_text;
};

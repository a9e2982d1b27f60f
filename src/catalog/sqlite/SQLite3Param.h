#pragma once
// A value bound to a "?" of a statement. Every value that comes from outside the program (names, paths, tags,
// ids from the web service) reaches SQLite this way, so no value can change what a statement does.

#include "CString.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct SQLite3Blob {
    const void* data = nullptr;
    size_t size = 0;
};

class CSQLite3Param {
public:
    using Value = std::variant<std::nullptr_t, std::int64_t, double, std::string, SQLite3Blob>;

    CSQLite3Param(std::nullptr_t) : m_value(nullptr) {}
    CSQLite3Param(int value) : m_value(std::int64_t{value}) {}
    CSQLite3Param(unsigned value) : m_value(std::int64_t{value}) {}
    CSQLite3Param(long value) : m_value(std::int64_t{value}) {}
    CSQLite3Param(long long value) : m_value(std::int64_t{value}) {}
    CSQLite3Param(unsigned long value) : m_value(static_cast<std::int64_t>(value)) {}
    CSQLite3Param(double value) : m_value(value) {}
    // Text in UTF-16 is stored as UTF-8, like every text column of the catalogue.
    CSQLite3Param(const CString& text);
    CSQLite3Param(const char16_t* text);
    // Text already in UTF-8.
    CSQLite3Param(std::string_view utf8) : m_value(std::string(utf8)) {}
    CSQLite3Param(const std::string& utf8) : m_value(utf8) {}
    CSQLite3Param(const char* utf8) : m_value(std::string(utf8 ? utf8 : "")) {}
    // The bytes must outlive the statement's run.
    CSQLite3Param(SQLite3Blob blob) : m_value(blob) {}

    const Value& Get() const { return m_value; }

private:
    Value m_value;
};

using SQLite3Params = std::vector<CSQLite3Param>;

/*
 * Converts UTF-16 text to UTF-8 while the parameter is being built.
 */
#include "SQLite3Param.h"

#include "Unicode.h"

CSQLite3Param::CSQLite3Param(const CString& text) : m_value(WideToUtf8(text)) {}

CSQLite3Param::CSQLite3Param(const char16_t* text) : m_value(WideToUtf8(text)) {}

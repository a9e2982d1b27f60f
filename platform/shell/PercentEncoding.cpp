/*
 * Works on single bytes, so a UTF-8 character of two bytes becomes two escapes.
 */
#include "PercentEncoding.h"

std::string PercentEncodePath(const std::string& path)
{
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string encoded;
    // Unsigned, so that a byte from 0x80 up gives a digit index of 8 to 15, not a negative one.
    for (const unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/'
            || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kHexDigits[c >> 4];
            encoded += kHexDigits[c & 15];
        }
    }
    return encoded;
}

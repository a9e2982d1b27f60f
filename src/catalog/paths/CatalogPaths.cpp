/*
 * Turns a path prefix into a half-open range of UTF-8 byte strings: "/a/" gives "/a/" up to, but
 * excluding, "/a0".
 */
#include "CatalogPaths.h"

#include "Unicode.h"

std::pair<std::string, std::string> StoredPrefixRange(const CString& prefix)
{
    std::string low = WideToUtf8(prefix);
    std::string high = low;
    while (!high.empty() && static_cast<unsigned char>(high.back()) == 0xFF)
        high.pop_back();
    if (!high.empty())
        high.back() = static_cast<char>(static_cast<unsigned char>(high.back()) + 1);
    return {std::move(low), std::move(high)};
}

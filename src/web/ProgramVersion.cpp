#include "ProgramVersion.h"

#include "Unicode.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

namespace {

// As "%i.%i.%i.%i" reads it, without the undefined overflow: each number saturates at the int limits and the
// numbers that are not there stay 0.
std::array<int, 4> ReadVersion(const CString& text)
{
    const std::string utf8 = WideToUtf8(text);
    std::array<int, 4> numbers{};
    const char* at = utf8.c_str();
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0 && *at++ != '.')
            break;
        char* end = nullptr;
        errno = 0;
        const long long value = std::strtoll(at, &end, 0);
        if (end == at)
            break;
        numbers[i] = static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
        at = end;
    }
    return numbers;
}

} // namespace

int CompareVersionStrings(const CString& a, const CString& b)
{
    return ReadVersion(a) < ReadVersion(b) ? 1 : 0;
}

// The upload control's readers of the texts it is given: the page's cookies, from which it builds the
// authentication text, and the browser's proxy text.

#include "BrowserProxy.h"
#include "PageCookies.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const std::string_view key : {" uuid=", " timezone=", " domain=", " nickName=", " rHash=", " wHash="})
        CookieValue(text, key);
    ParseBrowserProxyText(text);
    return 0;
}

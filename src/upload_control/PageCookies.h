#pragma once
// The page's cookie text, as the control reads it to build the authentication text: it comes from the page, so
// any text is taken.

#include <string>
#include <string_view>

// The value of the first cookie of the page's cookie text whose text begins with key (" uuid=" and friends,
// with the blank that follows each ";"), up to the next ";"; empty when there is none.
std::string CookieValue(std::string_view cookieText, std::string_view key);

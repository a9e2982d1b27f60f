#pragma once
// The encoding of texts placed in the picture search address, as the search service reads it.

#include "Bstr.h"

// '=', '/' and '\' become %XX; units from 0x80 become their UTF-8 bytes as %XX each (surrogate halves one by one,
// as three bytes); every other unit stays as it is, so blanks, '&', '?', '#', '%' and '+' pass unchanged. A null
// text gives a null result.
BSTR UrlEncodeBstr(BSTR text);

#pragma once
// What the extension's tests share: the library they load, and the start of every search address it opens.

#include <string>

inline const std::string kLibrary = MLT_SHELL_LIBRARY_PATH;
inline const std::string kSearchPrefix = "http://search.mirelto.com/getresult.mlt?action=show&imgurl=";

#pragma once
// Paths written into addresses and records that the desktop reads: every byte outside the unreserved characters
// and "/" percent-encoded, so that the text holds no blank, quote or backslash.

#include <string>

std::string PercentEncodePath(const std::string& path);

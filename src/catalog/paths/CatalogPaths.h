#pragma once
// How the catalogue cuts and joins the paths it stores. Paths are native: the separator is "/", and a disk
// folder's path is stored ending in exactly one separator (PathWithTrailingSeparator), the root as "/".

#include "CString.h"

#include <string>
#include <utility>

constexpr char16_t kPathSeparator = u'/';

// The two bounds of the stored texts that begin with the prefix (a path, not empty): the prefix itself, and the
// least text above every one of them. File names are bytes, 0xFF included, so the upper bound is the prefix with
// its last byte raised, which its trailing separator always allows. Unlike "like", the range is exact about case
// and wildcards, and an index serves it.
std::pair<std::string, std::string> StoredPrefixRange(const CString& prefix);

#pragma once
// A folder of camera pictures as a memory card holds them: 12-megapixel JPEG files without an embedded thumbnail.
// Writing thousands of such pictures takes minutes and gigabytes, so the folder is made once and kept in the user's
// cache (XDG_CACHE_HOME, else ~/.cache, else the temporary folder) for every later run. Its files are hard links to a
// few dozen distinct pictures: the catalogue keeps pictures by path, never by content, so each name is a picture of
// its own to it, while the disk holds only the distinct ones.

#include <filesystem>

// The folder with `pictures` files named DSC_00001.JPG onwards; empty when it could not be made.
std::filesystem::path CameraFolder(int pictures);

#pragma once
// The program's "Screensaver" folder: copies of the pictures chosen last for the screen saver, under random
// names, and nothing else.

#include "CString.h"
#include "WinTypes.h"

#include <cstddef>
#include <vector>

// At most this many pictures go into the folder.
constexpr std::size_t kMaxScreenSaverPictures = 20;

constexpr char16_t kScreenSaverFolderName[] = u"Screensaver";

// Two random numbers from 0 to 32767 joined by "_". Two names may collide; the later copy then wins.
CString MakeRandomFileName();

// Deletes every file of the folder; sub-folders stay, and so does all of a folder that is a link to another. 0 for
// an empty folder path, else 1.
int EmptyScreenSaverFolder(const CString& folder);

// Copies the pictures into the folder, when it exists: under a random name with the source's extension, or under
// the source's own name, replacing a file of that name. Each copy is put in place whole; a failed copy is left
// out and the others go on.
void CopyToScreenSaverFolder(const std::vector<CString>& paths, const CString& folder, BOOL randomNames);

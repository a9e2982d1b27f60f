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

// Two random numbers from 0 to 32767 joined by "_". Two names may collide; the later copy then takes a free name.
CString MakeRandomFileName();

// Whether the user made the folder a link to another folder, whose files are the user's own: neither emptying nor
// copying touches it then.
bool IsScreenSaverFolderALink(const CString& folder);

// Deletes every file of the folder; sub-folders stay, and so does all of a folder that is a link to another. 0 for
// an empty folder path, else 1.
int EmptyScreenSaverFolder(const CString& folder);

// Copies the pictures into the folder, when it exists and is no link to another: under a random name with the
// source's extension, or under the source's own name, or the first free "name (n).ext" when that is taken, never
// replacing a file. Each copy is put in place whole; a failed copy is left out and the others go on.
void CopyToScreenSaverFolder(const std::vector<CString>& paths, const CString& folder, BOOL randomNames);

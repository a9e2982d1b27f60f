#pragma once
// The program's settings globals, kept in "StatusSetting.ini" in the program folder: read once at start-up,
// changed in memory during the run, written once at shut-down.

#include "CString.h"

#include <vector>

extern int g_showMode;
extern int g_thumbSliderPos;
extern CString g_lastFolder;
extern int g_lastAlbumId;
extern CString g_lastDate;
extern int g_lastPersonId;
extern int g_sortMode;
// The picture extensions, each with its leading dot. Read without a lock by the scanner and the folder
// monitor: nothing changes it after start-up. Never destroyed: a walk of a card or drive that stopped answering
// is not waited for, and may still read it after the program has left main.
extern std::vector<CString>& g_pictureExtensions;
// 1 when the name's lower-cased extension (from the last ".", dot included; the whole name when it has no dot)
// is one of g_pictureExtensions.
BOOL IsPictureFileName(const CString& name);
// Minimum source width and height of a picture worth cataloguing; 0 = no limit. Read like the extensions.
extern int g_minPictureWidth;
extern int g_minPictureHeight;
extern std::vector<CString> g_recentTags;

void LoadStatusSettings();
void SaveStatusSettings();

// The stored "Sort:" code of an in-memory sort mode, and back.
int SortModeToStoredCode(int sortMode);
int SortModeFromStoredCode(int storedCode);

// The user's picture folder (documents folder and the folder name of the string table) and whether it was
// missing at start-up.
extern CString g_userPictureFolder;
extern BYTE g_userPictureFolderMissing;

#pragma once
// The folder that holds the program's data files (catalogue, blob files, settings): the executable's folder,
// or the user's data folder when the executable's folder is not writable. MIRELTO_DATA_DIR, when set, names
// it instead, so that several catalogues (and the tests) can live side by side.

#include "CString.h"

#include <vector>

// Without a trailing separator. Read by every thread; only start-up and the settings passes set it.
extern CString g_programFolder;

// Recomputes g_programFolder (creating the user's data folder when that is the one) and returns it.
const CString& RecomputeProgramFolder();
// g_programFolder joined with a file name.
CString ProgramFile(const CString& name);
// The folders of that name that hold pictures the program offers (art frames, backgrounds): the program folder's
// own, where the user's additions go, and the one shipped beside the executable when that is another folder.
std::vector<CString> OfferedPictureFolders(const CString& name);

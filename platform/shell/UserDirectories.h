#pragma once
// The user's named folders, as the desktop lists them in its user directories ("user-dirs.dirs").

#include "CString.h"

// The documents folder: XDG_DOCUMENTS_DIR of the user's directories, or the home folder when none is named.
// Empty when not even the home folder is known.
CString GetDocumentsFolder();

#pragma once
// The file manager's entry for the picture search: a desktop entry, installed with the library, that offers
// "Mirelto明星搜" for pictures and runs the host program with the library and the selected files.

#include "CString.h"

#include <string>

// $XDG_DATA_HOME/applications/MltShell.MltJet.desktop (~/.local/share/applications when the variable is unset).
CString DesktopActionPath();
// The entry's text. Each path is one quoted argument of the command line, escaped as the entry format asks.
std::string DesktopActionEntry(const CString& hostPath, const CString& libraryPath);
// False when the entry cannot be written.
bool InstallDesktopAction(const CString& hostPath, const CString& libraryPath);
// False when an existing entry cannot be removed.
bool RemoveDesktopAction();

#pragma once
// Registration of the MltShell library, behind its exported entry points.

#include "CString.h"
#include "HResult.h"

// The host program that the file manager's entry runs: beside the library.
CString MltShellHostPath(const CString& modulePath);

// Records the browser's image-menu entry (the page "Mlt_SearchPic.htm" beside the library, in the image context),
// the class and its type library, and installs the file manager's entry. E_FAIL and nothing written when the
// library's path is not known.
HRESULT RegisterMltShell(const CString& modulePath);
HRESULT UnregisterMltShell();

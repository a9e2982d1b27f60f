#pragma once
// The workers that send the catalogue's pictures to the web service (kind 4) and bring web pictures into the
// catalogue (kind 5), and the extension helpers the upload uses. Each worker returns 0, or the code of the
// failure that ended it.

#include "CString.h"
#include "WinTypes.h"

class CTransferManager;

DWORD UploadPicturesProc(CTransferManager& manager);
DWORD DownloadPicturesProc(CTransferManager& manager);

// The characters after the last "." of the file name part; empty when it has none. Case is kept.
CString GetPathExtension(const CString& path);
// The image library's type of a lower-case extension; 0 for one it does not know.
int GetImageTypeFromExtension(const CString& extension);

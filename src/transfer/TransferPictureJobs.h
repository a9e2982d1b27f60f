#pragma once
// The workers that send the catalogue's pictures to the web service (kind 4) and bring web pictures into the
// catalogue (kind 5). Each returns 0, or the code of the failure that ended it.

#include "WinTypes.h"

class CTransferManager;

DWORD UploadPicturesProc(CTransferManager& manager);
DWORD DownloadPicturesProc(CTransferManager& manager);

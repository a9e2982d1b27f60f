#pragma once
// The window layer keeps one resources handle for the process, which the host may use too; the control puts
// its own module there while its windows are made and shown, and gives the host's back afterwards.

#include "ResourceModule.h"
#include "WinUser.h"

// The OK and Cancel strips of the control's dialogs.
constexpr UINT kDialogOkBitmap = 240;
constexpr UINT kDialogCancelBitmap = 241;

class CUploadResourceScope {
public:
    CUploadResourceScope() : m_previous(AfxGetResourceHandle())
    {
        AfxSetResourceHandle(&UploadControlResourceModule());
    }
    CUploadResourceScope(const CUploadResourceScope&) = delete;
    CUploadResourceScope& operator=(const CUploadResourceScope&) = delete;
    ~CUploadResourceScope() { AfxSetResourceHandle(m_previous); }

private:
    HINSTANCE m_previous;
};

#pragma once
// The service's fault messages shown in the program's message box.

#include "WebMessageDisplay.h"

class CWebMessageBoxDisplay final : public IWebMessageDisplay {
public:
    void ShowMessage(const CString& text, bool viaMainWindow) override;
};

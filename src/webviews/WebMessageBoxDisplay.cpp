/*
 * Hands the text and the main-window choice straight to ShowMessageBox.
 */
#include "WebMessageBoxDisplay.h"

#include "MessageDlg.h"

void CWebMessageBoxDisplay::ShowMessage(const CString& text, bool viaMainWindow)
{
    ShowMessageBox(text, 0, viaMainWindow);
}

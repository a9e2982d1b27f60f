#pragma once
// The information bar's edits: the bar shows the current picture's tag, date and description, and what the user
// typed there goes to every selected picture once the bar says an edit may be finished.

#include "CString.h"
#include "CmdTarget.h"
#include "InfoBarCommandsHost.h"

class CPictureInfoBar;
class CPropertiesDlg;

class CInfoBarCommands : public CCmdTarget {
public:
    CInfoBarCommands(IInfoBarCommandsHost& host, CPictureInfoBar& bar, CPropertiesDlg& properties)
        : m_host(host),
          m_bar(bar),
          m_properties(properties)
    {}

    // The bar shows the current picture and the selection's tag; 1, as the frame's callers expect.
    int UpdateInfoBar();

protected:
    LRESULT OnSaveInfoBarEdits(WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    // The bar was edited: its fields go to the selected pictures, once the user agrees to one tag for all.
    void SaveInfoBarFields();

    IInfoBarCommandsHost& m_host;
    CPictureInfoBar& m_bar;
    CPropertiesDlg& m_properties;
    // Whether the selection shared one tag when the bar was filled, and the current picture's place, which the
    // bar has no field for.
    BOOL m_tagsUniform = TRUE;
    CString m_place;
};

/*
 * Builds a small modal dialog in memory, fills its list with the given names and keeps the
 * position picked when OK is pressed.
 */
#include "CaptureChoiceDlg.h"

#include "Button.h"
#include "WindowStyles.h"

// The template is built from m_title and m_items, so both must be declared before it in the class,
// as members are initialised in that order.
CCaptureChoiceDlg::CCaptureChoiceDlg(LPCTSTR title, CaptureChoices choices, CWnd* parent)
    : m_choices(std::move(choices)),
      m_title(title),
      m_items{DialogItemTemplate{kChoiceListId, u"ComboBox", u"", 0,
                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 10, 12, 147, 80},
          DialogItemTemplate{
              IDOK, u"Button", u"确定", 0, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 42, 40, 50, 14},
          DialogItemTemplate{
              IDCANCEL, u"Button", u"取消", 0, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 100, 40, 50, 14}},
      m_template{0, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER, 0, 0, 0, 167, 62,
          m_title.GetString(), u"宋体", 9, m_items}
{
    InitModalIndirect(&m_template, parent);
}

void CCaptureChoiceDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kChoiceListId, m_list);
}

BOOL CCaptureChoiceDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The list has no sorting style, so a name's position equals its index in the choices.
    for (const CString& name : m_choices.names)
        m_list.AddString(name);
    m_list.SetCurSel(m_choices.current);
    return TRUE;
}

void CCaptureChoiceDlg::OnOK()
{
    m_choice = m_list.GetCurSel();
    // With nothing selected the index is negative and the dialog stays open, so closing it with OK
    // implies a choice.
    if (m_choice < 0)
        return;
    CDialog::OnOK();
}

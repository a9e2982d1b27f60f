#pragma once
// The file dialog: the toolkit's own file chooser (never the desktop's, so that programs can extend it) in a
// dialog of the layer, with the framework's constructor, flags, filters and results. A program extends it with
// a child dialog template shown below the chooser (OFN_ENABLETEMPLATE) and a hook procedure (OFN_ENABLEHOOK)
// that hears the child's WM_INITDIALOG and the chooser's notifications as WM_NOTIFY with an OFNOTIFY
// (CDN_SELCHANGE when the selection changes); the hook asks the dialog, the child's parent, for the selection
// with CDM_GETFILEPATH.

#include "Dialog.h"
#include "ResourceModule.h"

#include <array>
#include <vector>

// Where a walk over the chosen files stands.
struct PositionTag;
using POSITION = PositionTag*;

using LPOFNHOOKPROC = UINT_PTR (*)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_EXPLORER = 0x00080000;

// Messages a hook sends to the dialog. CDM_GETFILEPATH and CDM_GETFOLDERPATH (wParam the buffer's size in
// characters, lParam the buffer) answer the size the text needs with its terminator and fill the buffer only
// when it fits; CDM_SETCONTROLTEXT (wParam edt1, lParam the text) types into the file name field.
constexpr UINT CDM_GETFILEPATH = WM_USER + 101;
constexpr UINT CDM_GETFOLDERPATH = WM_USER + 102;
constexpr UINT CDM_SETCONTROLTEXT = WM_USER + 104;
constexpr int edt1 = 0x480;

// Notifications to the hook.
constexpr UINT CDN_SELCHANGE = static_cast<UINT>(-602);
constexpr UINT CDN_FOLDERCHANGE = static_cast<UINT>(-603);

struct OPENFILENAME {
    HWND hwndOwner = nullptr;
    DWORD Flags = 0;
    DWORD nFilterIndex = 1; // 1 for the first filter; the one in use when the dialog ended with OK
    LPCTSTR lpstrInitialDir = nullptr;
    LPCTSTR lpstrTitle = nullptr; // the dialog's caption; null for the chooser's own, "打开" or "另存为"
    UINT lpTemplateName = 0; // the child template, a dialog of the program's resources
    LPOFNHOOKPROC lpfnHook = nullptr;
    LPARAM lCustData = 0;
};

struct OFNOTIFY {
    NMHDR hdr;
    OPENFILENAME* lpOFN;
    LPTSTR pszFile;
};

class CFileDialog : public CDialog {
    DECLARE_DYNAMIC(CFileDialog)

public:
    // The filter as the framework takes it: "description|patterns|...|" with patterns separated by ';'.
    explicit CFileDialog(BOOL openFileDialog, LPCTSTR defaultExt = nullptr, LPCTSTR fileName = nullptr,
        DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR filter = nullptr, CWnd* parent = nullptr);

    INT_PTR DoModal() override;

    // The chosen file (the first of several), its name and its extension without the dot.
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    // The chosen files one by one, with OFN_ALLOWMULTISELECT; a null position after the last.
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& position) const;

    OPENFILENAME m_ofn;

    // The id of the hosted chooser in the dialog.
    static constexpr UINT kChooserId = 0x47C;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT OnGetFilePath(WPARAM size, LPARAM buffer);
    LRESULT OnGetFolderPath(WPARAM size, LPARAM buffer);
    LRESULT OnSetControlText(WPARAM control, LPARAM text);
    void OnChooserNotify(NMHDR* header, LRESULT* result);

    DECLARE_MESSAGE_MAP()

    // The panel of the child template below the chooser (no window without one).
    CDialog m_child;

private:
    void SetUpChooser();
    void PlaceChildTemplate();
    // Calls the hook, when there is one, for the child dialog (the dialog itself without a child template).
    void CallHook(UINT message, WPARAM wParam, LPARAM lParam);
    void TakeChosenFiles();
    HWND HookTarget() const;

    BOOL m_openFileDialog;
    CString m_defaultExt;
    CString m_fileName;
    CString m_filter;
    // The caption of the running dialog: the template refers to it.
    CString m_title;
    std::vector<CString> m_chosen;
    std::array<DialogItemTemplate, 1> m_items;
    DialogTemplate m_template;
};

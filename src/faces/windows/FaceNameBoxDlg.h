#pragma once
// The small box the main window lays over a face's name label in the shown picture: the person's name to type,
// and a button at its right end that drops the face. The main window decides when it opens, commits and hides;
// the box lays out its two controls, reports its button and gives the face the name typed.

#include "Dialog.h"
#include "FlatStyleEdit.h"
#include "HoverButton.h"

class CPictureCatalog;

class CFaceNameBoxDlg : public CDialog {
public:
    static constexpr UINT IDD = 461;
    static constexpr int kNameEditId = 1120;
    static constexpr int kDropButtonId = 1127;
    static constexpr int kMaxNameLength = 63;
    // Sent to the main window by the drop button.
    static constexpr UINT kDropFaceMessage = WM_USER + 105;

    CFaceNameBoxDlg();

    // Shows the box over the place (its parent's client coordinates) for the face, with the face's name, the
    // caret at its end and the focus.
    void Open(const CRect& place, int faceId, const CString& name);
    // Gives the face the name typed when it changed and is a valid name, making the person when nobody has that
    // name yet; TRUE when the face went to a person.
    BOOL CommitName(CPictureCatalog& catalog);

    CFlatStyleEdit& NameEdit() { return m_nameEdit; }
    CHoverButton& DropButton() { return m_dropButton; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Enter and Escape in the name must not end the box: the main window hides it.
    void OnOK() override {}
    void OnCancel() override {}
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSize(UINT type, int cx, int cy);
    void OnDropFace();

    DECLARE_MESSAGE_MAP()

private:
    CFlatStyleEdit m_nameEdit;
    CHoverButton m_dropButton;
    int m_faceId = 0;
    CString m_openedName;
};

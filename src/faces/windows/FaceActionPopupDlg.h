#pragma once
// The three-button menu that drops out beside the main toolbar's face button: find faces, name faces, confirm
// recognised faces. Each button hides the popup and hands its request to the main window.

#include "Dialog.h"
#include "HoverButton.h"
#include "Static.h"

class CFaceActionPopupDlg : public CDialog {
public:
    static constexpr UINT IDD = 48;
    static constexpr int kSearchButtonId = 1720;
    static constexpr int kNamingButtonId = 1721;
    static constexpr int kConfirmButtonId = 1723;
    static constexpr int kFocusStaticId = 1725;
    // The requests the naming and confirming buttons hand to the main window; the search button hands it
    // command_ids::kFindFacesCommand.
    static constexpr UINT kNameFacesMessage = WM_USER + 523;
    static constexpr UINT kConfirmFacesMessage = WM_USER + 520;

    CFaceActionPopupDlg();

    // Opens the popup with its top-left corner at the point (screen), its size kept and the focus on the hidden
    // static; naming needs faces in the catalogue, confirming needs recognised faces or unnamed faces that can
    // be trained. The counts are the catalogue's.
    struct FaceCounts {
        int faces = 0;
        int recognised = 0;
        int unnamed = 0;
        int toTrain = 0;
    };
    void Open(CPoint topLeft, const FaceCounts& counts);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Enter and Escape close nothing: the main window and the toolbar hide the popup.
    void OnOK() override {}
    void OnCancel() override {}
    void OnFindFaces();
    void OnNameFaces();
    void OnConfirmFaces();

    DECLARE_MESSAGE_MAP()

private:
    void HandToMainWindow(UINT message, WPARAM wParam);

    CStatic m_focusStatic;
    CHoverButton m_confirmButton;
    CHoverButton m_searchButton;
    CHoverButton m_namingButton;
};

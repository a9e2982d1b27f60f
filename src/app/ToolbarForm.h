#pragma once
// The top row of the main window: eight bitmap buttons and the picture search box with its remembered texts.
// Each button sends a command to the window the form was created in (the main window), which also reads the
// box's text when the form hands it a search (command 1009).

#include "Dialog.h"
#include "FlatStyleComboBox.h"
#include "Gdi.h"
#include "HoverButton.h"
#include "SearchHistory.h"
#include "Static.h"
#include "WorkerThread.h"

// What the form asks of its main window besides the commands it sends. The main window implements it; a
// parent that does not is sent the commands alone.
class IToolbarFormOwner {
public:
    virtual ~IToolbarFormOwner() = default;
    // True while an edit tool of the picture editor is in progress.
    virtual BOOL IsEditToolActive() = 0;
    // Shows the pending search results in the thumbnail view. User-interface thread.
    virtual void ShowSearchResults() = 0;
    // Hides the face action pop-up when it shows; otherwise opens it with its top-left corner at the point
    // (screen). The face button's click.
    virtual void ToggleFaceActionPopup(CPoint topLeft) = 0;
};

class CToolbarForm : public CDialog {
public:
    static constexpr UINT IDD = 130;

    CToolbarForm();
    ~CToolbarForm() override;

    // Made as a child of the main window: Create(CToolbarForm::IDD, mainWindow).

    // The search box's text as typed (the main window's search command reads it).
    CString GetSearchText() const;
    // Whether the window is the face button, whose own click toggles the face action pop-up.
    BOOL IsFaceButton(HWND window) const;

    // 1 while the form's own search is being handed to the main window.
    int m_searchFromBox = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // A form inside the main window has nothing to confirm or cancel: Enter and Escape must not hide it.
    void OnOK() override {}
    void OnCancel() override {}
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSize(UINT type, int cx, int cy);
    void OnDestroy();
    LRESULT OnSearchBoxEnter(WPARAM, LPARAM);
    LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM);
    void OnFaceButton();
    void OnFullScreen();
    void OnBrowsePersons();
    void OnEditPicture();
    void OnPhotoSticker();
    void OnStarSearch();
    void OnCollapsePanes();
    void OnSearch();
    void OnSearchBoxSetFocus();
    void OnSearchBoxEditUpdate();

    DECLARE_MESSAGE_MAP()

private:
    IToolbarFormOwner* Owner() const;
    void SendToOwner(UINT command) const;
    // No edit tool open, something selected and the current picture shown in the grid or the mosaic.
    bool CanUseCurrentPicture() const;
    DWORD BrowsePersonsWork();

    CStatic m_picture;
    CHoverButton m_fullScreenButton;
    CHoverButton m_personsButton;
    CHoverButton m_starButton;
    CHoverButton m_editButton;
    CHoverButton m_faceButton;
    CHoverButton m_stickerButton;
    CHoverButton m_collapseButton;
    CHoverButton m_searchButton;
    CFlatStyleComboBox m_searchBox;
    CSearchHistory m_searchHistory;
    int m_searchButtonMargin = 0;
    // The search box's width as the template gives it, which a narrow form takes back.
    int m_searchBoxWidth = 0;
    CFont m_searchFont;
    CWorkerThread m_personsWorker;
};

#pragma once
// The bar under the thumbnails (dialog 132): on its right the tag, description and shooting date of the current
// picture, in the middle the turn buttons and the keep, clear and add buttons, on its left the frame of the
// selection mosaic. It holds no picture data: the main window fills the fields and, when the bar tells it that
// an edit may be finished (info_bar::kSaveEditsMessage), reads them back and saves them. The add button opens the album
// menu, whose choices the main window carries out (IInfoBarMenuHost).

#include "CatalogRecords.h"
#include "DateTimeCtrl.h"
#include "Dialog.h"
#include "Edit.h"
#include "HoverButton.h"
#include "MenuEx.h"
#include "TransparentStatic.h"

#include <unordered_map>

namespace info_bar {

// What the bar tells its parent. Sent: the parent saves the edits before anything else moves.
constexpr UINT kSaveEditsMessage = WM_USER + 405;
constexpr UINT kShowMosaicPictureMessage = WM_USER + 401;
// Posted: the turns of TurnMessages.h.

constexpr int kTagEditId = 1061;
constexpr int kDescriptionEditId = 1067;
constexpr int kDatePickerId = 1380;
constexpr int kTagLimit = 63;
constexpr int kDescriptionLimit = 259;

constexpr int kAddButtonId = 1033;
// The album menu's template; its choices are the mosaic commands of ProgramCommandIds.h.
constexpr UINT kAlbumMenu = 452;

} // namespace info_bar

// What the album menu's choices ask of the main window.
class IInfoBarMenuHost {
public:
    // What StartMovePictures does with the mosaic's pictures.
    enum MoveMode { kMosaicToAlbum = 3, kMosaicToFolder = 4 };

    virtual ~IInfoBarMenuHost() = default;
    // The target is an album's name (kMosaicToAlbum) or a folder's path (kMosaicToFolder).
    virtual void StartMovePictures(const CString& target, int mode) = 0;
    virtual void StartCopyPictures(const CString& folder) = 0;
    virtual bool IsSignedInToWebSpace() const = 0;
    // The mosaic's pictures uploaded into the web album the user chooses.
    virtual void UploadMosaicToWebSpace() = 0;
};

class CPictureInfoBar : public CDialog {
public:
    static constexpr UINT IDD = 132;

    // A click in the mosaic does nothing while this window (the picture-editing panel) is visible.
    void SetEditingPanel(CWnd* panel) { m_editingPanel = panel; }
    void SetMenuHost(IInfoBarMenuHost* host) { m_menuHost = host; }

    // The setters show a text as the program's, never as the user's edit.
    void SetTagText(const CString& text);
    // "year-month-day": the picker shows that day; a text that is no such date changes nothing.
    void SetDateText(const CString& text);
    void SetDescriptionText(const CString& text);
    // Reading the tag ends the edit: the edited flag is cleared.
    CString GetTagText();
    // "%04d-%02d-%02d".
    CString GetDateText() const;
    CString GetDescriptionText() const;
    BOOL IsEdited() const { return m_edited; }
    // An edit whose save failed stays the user's, to be saved again.
    void MarkEdited() { m_edited = TRUE; }
    BOOL HasMosaic() const { return m_hasMosaic; }

    // 1 when the screen point lies in the mosaic's frame.
    BOOL HitTestInfoRect(CPoint screenPoint) const;
    void InvalidateInfoRect();

    // The album menu follows the catalogue's albums. An item's command id is never given again, even after its
    // album left the menu.
    void AddAlbumMenuItem(const AlbumRecord& album);
    // FALSE when the menu holds no album of that name.
    BOOL RemoveAlbumMenuItem(const AlbumRecord& album);

protected:
    // The bar's child id is its template's, as the main window finds its panes.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Enter and Escape never close the bar.
    void OnOK() override {}
    void OnCancel() override {}

    void OnSize(UINT type, int cx, int cy);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnTextChanged();
    void OnDateChanged(NMHDR* header, LRESULT* result);
    void OnEditKillFocus();
    void OnTurnLeft();
    void OnTurnRight();
    void OnFlip();
    void OnMirror();
    void OnKeep();
    void OnClear();
    void OnAlbumMenu();

    DECLARE_MESSAGE_MAP()

private:
    // The program's own change of a field: the field's notification must not count as the user's.
    class CProgramChange {
    public:
        explicit CProgramChange(CPictureInfoBar& bar) : m_bar(bar) { m_bar.m_userChanges = FALSE; }
        ~CProgramChange() { m_bar.m_userChanges = TRUE; }
        CProgramChange(const CProgramChange&) = delete;
        CProgramChange& operator=(const CProgramChange&) = delete;

    private:
        CPictureInfoBar& m_bar;
    };

    void Layout();
    void EnableButtons(BOOL enable);
    BOOL MosaicClickAllowed(CPoint point) const;
    // The pop-up the add button opens, loaded on first use: albums may be announced before the bar exists.
    CMenu& AlbumMenuPopup();
    CMenuEx& AlbumSubMenu();
    void RunAlbumMenuChoice(UINT command);

    CHoverButton m_mirrorButton;
    CDateTimeCtrl m_datePicker;
    CHoverButton m_flipButton;
    CHoverButton m_turnRightButton;
    CHoverButton m_turnLeftButton;
    CEdit m_descriptionEdit;
    CEdit m_tagEdit;
    CTransparentStatic m_descriptionLabel;
    CTransparentStatic m_dateLabel;
    CTransparentStatic m_tagLabel;
    CHoverButton m_addButton;
    CHoverButton m_keepButton;
    CHoverButton m_clearButton;

    CMenuEx m_albumMenu;
    UINT m_albumItemCount = 0;
    std::unordered_map<UINT, CString> m_albumByCommand;
    std::unordered_map<CString, UINT> m_commandByAlbum;

    CRect m_mosaicRect;
    CWnd* m_editingPanel = nullptr;
    IInfoBarMenuHost* m_menuHost = nullptr;
    BOOL m_hasMosaic = FALSE;
    BOOL m_edited = FALSE;
    // FALSE while the bar itself sets a field.
    BOOL m_userChanges = TRUE;
    BOOL m_ready = FALSE;
};

/*
 * Puts the album and person pages on one shared base class and runs the dialogs that add an album
 * or a person. A constant look record gives each page its ids, bitmap and texts, which the base
 * uses to attach, lay out and paint the controls. A click on the button arrives in OnCommand, goes
 * through the virtual OnNewNode and ends in AskAndCreateAlbum or AskAndAddPerson. Those write
 * through WriteToCatalogue and leave the tree untouched.
 */
#include "NodeTreePanes.h"

#include "AlbumPropertiesDlg.h"
#include "CatalogueWrite.h"
#include "MessageDlg.h"
#include "PaneDrawing.h"
#include "PictureCatalog.h"
#include "PictureScanner.h"
#include "StringTable.h"

#include <algorithm>

namespace {

constexpr int kNodePaneBandHeight = 20;
constexpr UINT kNodePaneBandBitmap = 192;
constexpr int kTreeItemHeight = 22;
constexpr UINT kNewAlbumTitle = 41219;
constexpr UINT kNewPersonTitle = 41220;
constexpr UINT kAlbumNameTakenText = 41364;
constexpr UINT kPersonNameTakenText = 41365;
constexpr UINT kInvalidPersonNameText = 41298;

// The base class keeps a reference to its look, so these records must outlive the panes; at
// namespace scope they do.
const NodeTreePaneLook kAlbumPaneLook{CAlbumTreePane::IDD, 1703, kAlbumTreeId, 803, 42379, 42351, FALSE};
const NodeTreePaneLook kPersonPaneLook{CPersonTreePane::IDD, 1601, kPersonTreeId, 760, 42380, 42377, FALSE};

// The picture scanner waits while the user types, so that no new picture lands in the middle of it.
class CScannerPause {
public:
    CScannerPause() { g_pictureScanner.Pause(); }
    ~CScannerPause() { g_pictureScanner.Resume(); }
    CScannerPause(const CScannerPause&) = delete;
    CScannerPause& operator=(const CScannerPause&) = delete;
};

} // namespace

BEGIN_MESSAGE_MAP(CNodeTreePane, CDialog)
ON_WM_SIZE()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CNodeTreePane::CNodeTreePane(const NodeTreePaneLook& look) : CDialog(look.templateId), m_look(look) {}

void CNodeTreePane::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, m_look.buttonId, m_newButton);
    DDX_Control(dx, m_look.treeId, m_tree);
}

BOOL CNodeTreePane::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_treeImages)
        m_tree.SetImageList(m_treeImages, TVSIL_NORMAL);
    m_tree.SetItemHeight(kTreeItemHeight);
    m_newButton.SetToolTipText(LoadStringResource(m_look.buttonTip), TRUE);
    m_newButton.ModifyStyle(0, WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    m_newButton.LoadStateBitmap(m_look.buttonBitmap, 3);
    m_newButton.SetStretchLeft(!m_look.pictureAtLeft);
    return TRUE;
}

// The button's id is known only through m_look, so the click is matched here and not by an entry
// in the message map, which both panes share.
BOOL CNodeTreePane::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == m_look.buttonId && HIWORD(wParam) == BN_CLICKED) {
        OnNewNode();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CNodeTreePane::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    // A size message can arrive before DoDataExchange has attached the two controls.
    if (!m_newButton.GetSafeHwnd() || !m_tree.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    CRect button;
    m_newButton.GetWindowRect(&button);
    const int buttonHeight = button.Height();
    // With a 30 pixel button in a client 400 high, the button starts at 20 and the tree at 50 with
    // height 350. In a client 40 high the tree's height would be -10, so it is held at 0.
    const int buttonTop = client.top + kNodePaneBandHeight;
    m_newButton.MoveWindow(client.left, buttonTop, client.Width(), buttonHeight);
    const int treeTop = buttonTop + buttonHeight;
    m_tree.MoveWindow(client.left, treeTop, client.Width(), std::max(client.bottom - treeTop, 0));
    m_tree.ShowWindow(SW_SHOW);
    m_tree.Invalidate();
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// Paints just the caption band, since OnSize lets the button and the tree cover the area below it.
BOOL CNodeTreePane::OnEraseBkgnd(CDC* dc)
{
    CRect band;
    GetClientRect(&band);
    band.bottom = band.top + kNodePaneBandHeight;
    DrawStretchedBitmap(dc, &band, kNodePaneBandBitmap);
    DrawPaneCaption(dc, &band, m_look.captionText);
    return TRUE;
}

CAlbumTreePane::CAlbumTreePane() : CNodeTreePane(kAlbumPaneLook) {}

void CAlbumTreePane::OnNewNode()
{
    AskAndCreateAlbum();
}

CPersonTreePane::CPersonTreePane() : CNodeTreePane(kPersonPaneLook) {}

void CPersonTreePane::OnNewNode()
{
    AskAndAddPerson();
}

// "Trip<12>" gives "Trip" and "a<b<3>" gives "a<b"; a text without "<" comes back whole.
CString NodeNameOfItemText(const CString& text)
{
    const int suffix = text.ReverseFind(u'<');
    return suffix < 0 ? text : text.Left(suffix);
}

std::optional<CString> AskAndCreateAlbum()
{
    CAlbumPropertiesDlg dialog;
    dialog.m_caption = LoadStringResource(kNewAlbumTitle);
    {
        // The inner scope ends the pause before the catalogue is written, and the destructor also
        // resumes the scanner on the early return.
        const CScannerPause pause;
        if (dialog.DoModal() != IDOK)
            return std::nullopt;
    }
    AlbumRecord album{0, dialog.m_name, dialog.m_date, {}, dialog.m_description, 0};
    const int result = WriteToCatalogue([&album] { return g_mainCatalog->CreateAlbum(album); });
    if (result == CPictureCatalog::kNodeNameTaken)
        RunMessageDlg(LoadStringResource(kAlbumNameTakenText), MB_OK);
    return result == CPictureCatalog::kNodeAdded ? std::optional<CString>(album.name) : std::nullopt;
}

void AskAndAddPerson()
{
    CAlbumPropertiesDlg dialog;
    dialog.m_caption = LoadStringResource(kNewPersonTitle);
    if (dialog.DoModal() != IDOK)
        return;
    // The texts are cut before the checks, so the name tested is the name stored: of 70
    // characters, the first 63 count.
    PersonRecord person{0, dialog.m_name.Left(63), dialog.m_description.Left(259), 0};
    if (!CPictureCatalog::IsValidFileName(person.name)) {
        RunMessageDlg(LoadStringResource(kInvalidPersonNameText), MB_OK);
        return;
    }
    if (CPictureCatalog::PersonNameExists(person) == CPictureCatalog::kNodeNameTaken) {
        RunMessageDlg(LoadStringResource(kPersonNameTakenText), MB_OK);
        return;
    }
    WriteToCatalogue([&person] { return g_mainCatalog->AddPerson(person); });
}

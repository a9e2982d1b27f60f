/*
 * Runs the bar that shows the mosaic of pictures beside their tag, date and description fields and
 * the buttons that act on them. Painting also settles the state: OnPaint has g_thumbnailPanel draw
 * the mosaic, then enables the buttons or empties the fields by the result. The change handlers
 * set m_edited only while m_userChanges holds, and texts set by the program are written under a
 * CProgramChange. Leaving a text field or clicking the mosaic sends the parent the save message.
 * The album menu is loaded on first use, and two maps tie its commands to album names.
 */
#include "PictureInfoBar.h"

#include "FolderChoiceDlg.h"
#include "NodeTreePanes.h"
#include "PaneDrawing.h"
#include "ProgramCommandIds.h"
#include "StringTable.h"
#include "ThumbnailPanel.h"
#include "TurnMessages.h"
#include "UiFont.h"

#include <cstdint>

namespace {

constexpr int kMirrorButtonId = 92;
constexpr int kFlipButtonId = 1053;
constexpr int kTurnRightButtonId = 1029;
constexpr int kTurnLeftButtonId = 1024;
constexpr int kDescriptionLabelId = 1074;
constexpr int kDateLabelId = 1071;
constexpr int kTagLabelId = 1070;
constexpr int kKeepButtonId = 1020;
constexpr int kClearButtonId = 1021;

constexpr int kFieldGap = 8;
constexpr int kColumnGap = 10;
constexpr int kMosaicMargin = 5;
constexpr int kButtonFrames = 4;
constexpr int kFrameEndWidth = 5;

constexpr UINT kFrameLeftBitmap = 782;
constexpr UINT kFrameMiddleBitmap = 784;
constexpr UINT kFrameRightBitmap = 786;
constexpr UINT kMosaicHintText = 61243;
constexpr UINT kHandCursor = 137;
constexpr COLORREF kBarBackground = RGB(249, 249, 249);

// The pointer to member lets one table in OnInitDialog name the buttons, which are then reached
// through this.
struct InfoBarButton {
    CHoverButton CPictureInfoBar::*button;
    UINT bitmap;
    UINT tooltip;
};

// Moves a control horizontally, keeping its size and its top.
void MoveInfoBarControl(CWnd& control, int left)
{
    // GetWindowRect answers in screen coordinates while SetWindowPos expects the parent's, hence
    // the conversion before the top is reused.
    CRect rect;
    control.GetWindowRect(&rect);
    control.GetParent()->ScreenToClient(&rect);
    control.SetWindowPos(nullptr, left, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The leading digits of a date part, as the C library reads a number; 0 without any.
WORD InfoBarDatePart(const CString& digits)
{
    int number = 0;
    // "07" gives 7 and "07 10:30" also gives 7, since the loop ends at the space. The bound ends
    // it once the number has six digits, long before an int could overflow.
    for (int i = 0; i < digits.GetLength() && digits[i] >= u'0' && digits[i] <= u'9' && number < 100000; ++i)
        number = number * 10 + (digits[i] - u'0');
    return static_cast<WORD>(number);
}

CRect InfoBarControlRect(const CWnd& control)
{
    CRect rect;
    control.GetWindowRect(&rect);
    control.GetParent()->ScreenToClient(&rect);
    return rect;
}

} // namespace

BEGIN_MESSAGE_MAP(CPictureInfoBar, CDialog)
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SETCURSOR()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_CONTROL(EN_CHANGE, info_bar::kTagEditId, &CPictureInfoBar::OnTextChanged)
ON_CONTROL(EN_CHANGE, info_bar::kDescriptionEditId, &CPictureInfoBar::OnTextChanged)
ON_CONTROL(EN_KILLFOCUS, info_bar::kTagEditId, &CPictureInfoBar::OnEditKillFocus)
ON_CONTROL(EN_KILLFOCUS, info_bar::kDescriptionEditId, &CPictureInfoBar::OnEditKillFocus)
ON_NOTIFY(DTN_DATETIMECHANGE, info_bar::kDatePickerId, &CPictureInfoBar::OnDateChanged)
ON_BN_CLICKED(kTurnLeftButtonId, &CPictureInfoBar::OnTurnLeft)
ON_BN_CLICKED(kTurnRightButtonId, &CPictureInfoBar::OnTurnRight)
ON_BN_CLICKED(kFlipButtonId, &CPictureInfoBar::OnFlip)
ON_BN_CLICKED(kMirrorButtonId, &CPictureInfoBar::OnMirror)
ON_BN_CLICKED(kKeepButtonId, &CPictureInfoBar::OnKeep)
ON_BN_CLICKED(kClearButtonId, &CPictureInfoBar::OnClear)
ON_BN_CLICKED(info_bar::kAddButtonId, &CPictureInfoBar::OnAlbumMenu)
END_MESSAGE_MAP()

BOOL CPictureInfoBar::PreCreateWindow(CREATESTRUCT& cs)
{
    // For a child window the menu handle field carries the window's id, so the bar gets its
    // template's number as its id.
    cs.hMenu = reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(IDD));
    return CDialog::PreCreateWindow(cs);
}

void CPictureInfoBar::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kMirrorButtonId, m_mirrorButton);
    DDX_Control(dx, info_bar::kDatePickerId, m_datePicker);
    DDX_Control(dx, kFlipButtonId, m_flipButton);
    DDX_Control(dx, kTurnRightButtonId, m_turnRightButton);
    DDX_Control(dx, kTurnLeftButtonId, m_turnLeftButton);
    DDX_Control(dx, info_bar::kDescriptionEditId, m_descriptionEdit);
    DDX_Control(dx, info_bar::kTagEditId, m_tagEdit);
    DDX_Control(dx, kDescriptionLabelId, m_descriptionLabel);
    DDX_Control(dx, kDateLabelId, m_dateLabel);
    DDX_Control(dx, kTagLabelId, m_tagLabel);
    DDX_Control(dx, info_bar::kAddButtonId, m_addButton);
    DDX_Control(dx, kKeepButtonId, m_keepButton);
    DDX_Control(dx, kClearButtonId, m_clearButton);
}

BOOL CPictureInfoBar::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_tagEdit.SetLimitText(info_bar::kTagLimit);
    m_descriptionEdit.SetLimitText(info_bar::kDescriptionLimit);
    // The turn buttons' small strips are ids of our own: the editor's strips of the same pictures are larger.
    const InfoBarButton buttons[] = {
        {&CPictureInfoBar::m_mirrorButton, 30063, 42367},
        {&CPictureInfoBar::m_flipButton, 30062, 41244},
        {&CPictureInfoBar::m_turnRightButton, 30061, 41241},
        {&CPictureInfoBar::m_turnLeftButton, 30060, 41240},
        {&CPictureInfoBar::m_addButton, 604, 41239},
        {&CPictureInfoBar::m_keepButton, 598, 41242},
        {&CPictureInfoBar::m_clearButton, 581, 41243},
    };
    for (const InfoBarButton& spec : buttons) {
        CHoverButton& button = this->*spec.button;
        button.LoadStateBitmap(spec.bitmap, kButtonFrames);
        button.SetToolTipText(LoadStringResource(spec.tooltip), TRUE);
    }
    m_descriptionLabel.SetText(LoadStringResource(41214), 1);
    m_dateLabel.SetText(LoadStringResource(41215), 1);
    m_tagLabel.SetText(LoadStringResource(41216), 1);
    // Size messages that came while the dialog was being made were passed over by OnSize, because
    // Layout measures controls that have to exist. From here on they are obeyed, and the call
    // below makes up for the skipped ones.
    m_ready = TRUE;
    Layout();
    return TRUE;
}

void CPictureInfoBar::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    if (m_ready)
        Layout();
}

// Works from right to left and changes only horizontal places; the tops stay as they were. In a
// client 1000 wide, a description field 300 wide goes to 1000 - 8 - 300 = 692, and a label 60 wide
// to 692 - 8 - 60 = 624, where the mirror button is aligned too.
void CPictureInfoBar::Layout()
{
    CRect client;
    GetClientRect(&client);
    // The fields hang from the right edge, the button columns to their left, the mosaic takes what is left.
    CRect edit = InfoBarControlRect(m_descriptionEdit);
    MoveInfoBarControl(m_descriptionEdit, client.right - kFieldGap - edit.Width());
    // Measured again because the move above made the first rectangle stale, and the label is
    // placed from the field's new left edge.
    edit = InfoBarControlRect(m_descriptionEdit);
    const CRect descriptionLabel = InfoBarControlRect(m_descriptionLabel);
    MoveInfoBarControl(m_descriptionLabel, edit.left - kFieldGap - descriptionLabel.Width());
    MoveInfoBarControl(m_mirrorButton, InfoBarControlRect(m_descriptionLabel).left);

    // This row decides how far the mosaic reaches, each place following from the one before. In a
    // client 1000 wide with a picker of 100, labels of 40, a tag field of 150 and buttons of 30,
    // the picker lands at 892, the date label at 844, the tag field at 686, its label at 638, the
    // turn column at 598 and the add column at 558.
    const CRect picker = InfoBarControlRect(m_datePicker);
    MoveInfoBarControl(m_datePicker, client.right - kFieldGap - picker.Width());
    const int dateLabelLeft
        = InfoBarControlRect(m_datePicker).left - kFieldGap - InfoBarControlRect(m_dateLabel).Width();
    MoveInfoBarControl(m_dateLabel, dateLabelLeft);
    const int tagEditLeft = dateLabelLeft - kFieldGap - InfoBarControlRect(m_tagEdit).Width();
    MoveInfoBarControl(m_tagEdit, tagEditLeft);
    const int tagLabelLeft = tagEditLeft - kFieldGap - InfoBarControlRect(m_tagLabel).Width();
    MoveInfoBarControl(m_tagLabel, tagLabelLeft);

    const int turnColumnLeft = tagLabelLeft - kColumnGap - InfoBarControlRect(m_turnRightButton).Width();
    for (CWnd* button : {&m_turnRightButton, &m_turnLeftButton, &m_flipButton})
        MoveInfoBarControl(*button, turnColumnLeft);
    const int addColumnLeft = turnColumnLeft - kColumnGap - InfoBarControlRect(m_addButton).Width();
    for (CWnd* button : {&m_addButton, &m_clearButton, &m_keepButton})
        MoveInfoBarControl(*button, addColumnLeft);

    // With the add column at 558 the mosaic ends at 553. In a narrow bar the width can fall to
    // zero or below; OnPaint then draws neither frame nor mosaic, and no point hits the rectangle.
    m_mosaicRect = CRect(client.left + kMosaicMargin, client.top + kMosaicMargin, addColumnLeft - kMosaicMargin,
        client.bottom - kMosaicMargin);
    Invalidate(FALSE);
}

// OnPaint fills the whole client area itself, so erasing before it would only add flicker.
BOOL CPictureInfoBar::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CPictureInfoBar::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, kBarBackground);
    BOOL hasMosaic = FALSE;
    if (m_mosaicRect.Width() > 0) {
        // The ends keep a fixed width of 5 and the middle takes the stretch: a mosaic from 5 to
        // 553 has its ends at 5 to 10 and 548 to 553, and its middle at 10 to 548.
        const CRect left(m_mosaicRect.left, m_mosaicRect.top, m_mosaicRect.left + kFrameEndWidth, m_mosaicRect.bottom);
        const CRect right(
            m_mosaicRect.right - kFrameEndWidth, m_mosaicRect.top, m_mosaicRect.right, m_mosaicRect.bottom);
        const CRect middle(left.right, m_mosaicRect.top, right.left, m_mosaicRect.bottom);
        DrawStretchedBitmap(&dc, &left, kFrameLeftBitmap);
        DrawStretchedBitmap(&dc, &middle, kFrameMiddleBitmap);
        DrawStretchedBitmap(&dc, &right, kFrameRightBitmap);

        const CString hint = LoadStringResource(kMosaicHintText);
        CFont* oldFont = dc.SelectObject(&g_uiFont);
        dc.SetBkMode(TRANSPARENT);
        constexpr UINT kHintFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
        // The grey copy, one pixel right and down, has to be drawn before the dark text so that it
        // lies beneath it as a shadow.
        CRect shadow = m_mosaicRect;
        shadow.OffsetRect(1, 1);
        dc.SetTextColor(RGB(128, 128, 128));
        dc.DrawText(hint, &shadow, kHintFormat);
        CRect text = m_mosaicRect;
        dc.SetTextColor(RGB(51, 51, 51));
        dc.DrawText(hint, &text, kHintFormat);
        // The shared font must be out of the device context before the context is released at the
        // end of the method.
        dc.SelectObject(oldFont);

        // DrawMosaic receives the address of a copy, so m_mosaicRect, on which the hit tests rely,
        // keeps its value whatever happens to the argument.
        CRect mosaic = m_mosaicRect;
        hasMosaic = g_thumbnailPanel.DrawMosaic(dc.GetSafeHdc(), &mosaic) != 0;
    }
    m_hasMosaic = hasMosaic;
    EnableButtons(hasMosaic);
    if (!hasMosaic) {
        // Nothing is selected: the fields have nothing to show, and emptying them is no edit of the user's.
        const CProgramChange programChange(*this);
        // The length tests keep repeated paints from setting an already empty field again, which
        // would raise a change notification each time.
        if (m_tagEdit.GetWindowTextLength() > 0)
            m_tagEdit.SetWindowText(u"");
        if (m_descriptionEdit.GetWindowTextLength() > 0)
            m_descriptionEdit.SetWindowText(u"");
    }
}

// Touches a button only when its state differs. OnPaint calls this every time, and without the
// test each paint would make all the buttons repaint too.
void CPictureInfoBar::EnableButtons(BOOL enable)
{
    for (CHoverButton* button : {&m_mirrorButton, &m_flipButton, &m_turnRightButton, &m_turnLeftButton, &m_addButton,
             &m_keepButton, &m_clearButton}) {
        if (button->IsWindowEnabled() != enable) {
            button->EnableWindow(enable);
            button->Invalidate(FALSE);
        }
    }
}

// Clears m_edited for the whole bar, not just for the tags; SetDateText and SetDescriptionText
// leave the flag as it is.
void CPictureInfoBar::SetTagText(const CString& text)
{
    m_edited = FALSE;
    const CProgramChange programChange(*this);
    m_tagEdit.SetWindowText(text);
}

// "2023-05-07" has its dashes at 4 and 7 and is split into 2023, 5 and 7; a time after the day is
// ignored. Texts of up to seven characters, such as "2023-05", and texts without two dashes leave
// the picker as it was.
void CPictureInfoBar::SetDateText(const CString& text)
{
    if (text.GetLength() <= 7)
        return;
    const int firstDash = text.Find(u'-');
    const int secondDash = firstDash < 0 ? -1 : text.Find(u'-', firstDash + 1);
    if (secondDash < 0)
        return;
    SYSTEMTIME day{};
    day.wYear = InfoBarDatePart(text.Left(firstDash));
    day.wMonth = InfoBarDatePart(text.Mid(firstDash + 1, secondDash - firstDash - 1));
    day.wDay = InfoBarDatePart(text.Mid(secondDash + 1));
    // The picker refuses a day that does not exist and keeps the one it shows.
    m_datePicker.SetTime(&day);
}

void CPictureInfoBar::SetDescriptionText(const CString& text)
{
    const CProgramChange programChange(*this);
    m_descriptionEdit.SetWindowText(text);
}

// Reading the tags also clears m_edited, so whoever needs the flag must look at it before this
// call. The date and description getters do not change it.
CString CPictureInfoBar::GetTagText()
{
    m_edited = FALSE;
    CString text;
    m_tagEdit.GetWindowText(text);
    return text;
}

CString CPictureInfoBar::GetDateText() const
{
    SYSTEMTIME day{};
    m_datePicker.GetTime(&day);
    CString text;
    // The padding gives ten characters for a four-digit year, as in "2023-05-07", a form that
    // SetDateText accepts again.
    text.Format(u"%04d-%02d-%02d", day.wYear, day.wMonth, day.wDay);
    return text;
}

CString CPictureInfoBar::GetDescriptionText() const
{
    CString text;
    m_descriptionEdit.GetWindowText(text);
    return text;
}

// Expects screen coordinates, whereas MosaicClickAllowed takes a point already in the bar's client
// coordinates.
BOOL CPictureInfoBar::HitTestInfoRect(CPoint screenPoint) const
{
    CPoint point = screenPoint;
    ScreenToClient(&point);
    return m_mosaicRect.PtInRect(point);
}

void CPictureInfoBar::InvalidateInfoRect()
{
    InvalidateRect(&m_mosaicRect, FALSE);
}

// The repaint asked for here also runs OnPaint's check, so text typed while the mosaic is empty is
// removed again.
void CPictureInfoBar::OnTextChanged()
{
    if (!m_userChanges)
        return;
    m_edited = TRUE;
    Invalidate(FALSE);
}

void CPictureInfoBar::OnDateChanged(NMHDR*, LRESULT* result)
{
    if (m_userChanges)
        m_edited = TRUE;
    *result = 0;
}

// Serves both text fields. The date picker has no such entry in the message map, so a changed date
// just sets m_edited and waits for the next save message.
void CPictureInfoBar::OnEditKillFocus()
{
    GetParent()->SendMessage(info_bar::kSaveEditsMessage, 0, 0);
}

BOOL CPictureInfoBar::OnSetCursor(CWnd* window, UINT hitTest, UINT message)
{
    CPoint point;
    GetCursorPos(&point);
    ScreenToClient(&point);
    // The panel counts from the mosaic's own corner: with the rectangle starting at 5, a pointer
    // at 25 is passed on as 20. Returning TRUE keeps the default handling from replacing the hand.
    if (m_mosaicRect.PtInRect(point)
        && g_thumbnailPanel.HitTestMosaic(point.x - m_mosaicRect.left, point.y - m_mosaicRect.top)) {
        SetCursor(LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(kHandCursor)));
        return TRUE;
    }
    return CDialog::OnSetCursor(window, hitTest, message);
}

BOOL CPictureInfoBar::MosaicClickAllowed(CPoint point) const
{
    // The panel may be unset, not yet made or hidden; in these cases clicks on the mosaic are
    // allowed. While it is visible they go to the base class.
    const BOOL editing = m_editingPanel && m_editingPanel->GetSafeHwnd() && m_editingPanel->IsWindowVisible();
    return !editing && m_mosaicRect.PtInRect(point);
}

// The save message is sent, not posted, so the parent has dealt with it before OnMosaicClick can
// change what is picked.
void CPictureInfoBar::OnLButtonDown(UINT flags, CPoint point)
{
    if (!MosaicClickAllowed(point)) {
        CDialog::OnLButtonDown(flags, point);
        return;
    }
    // The edits belong to the picture shown before the click.
    GetParent()->SendMessage(info_bar::kSaveEditsMessage, 0, 0);
    g_thumbnailPanel.OnMosaicClick(point.x - m_mosaicRect.left, point.y - m_mosaicRect.top);
    InvalidateInfoRect();
    GetParent()->Invalidate(FALSE);
}

void CPictureInfoBar::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (!MosaicClickAllowed(point)) {
        CDialog::OnLButtonDblClk(flags, point);
        return;
    }
    // The point travels in the bar's client coordinates, without the mosaic's corner taken off as
    // OnLButtonDown does for the panel.
    GetParent()->SendMessage(info_bar::kShowMosaicPictureMessage, static_cast<WPARAM>(point.x), point.y);
}

// This and the next three handlers post their message, so the button's click is finished before
// the parent starts on the pictures.
void CPictureInfoBar::OnTurnLeft()
{
    GetParent()->PostMessage(WM_ROTATE_LEFT, 0, 0);
}

void CPictureInfoBar::OnTurnRight()
{
    GetParent()->PostMessage(WM_ROTATE_RIGHT, 0, 0);
}

void CPictureInfoBar::OnFlip()
{
    GetParent()->PostMessage(WM_FLIP_VERTICAL, 0, 0);
}

void CPictureInfoBar::OnMirror()
{
    GetParent()->PostMessage(WM_FLIP_HORIZONTAL, 0, 0);
}

void CPictureInfoBar::OnKeep()
{
    g_thumbnailPanel.PinMosaicCells();
    InvalidateInfoRect();
}

void CPictureInfoBar::OnClear()
{
    // If DrawMosaic returns 0 at the repaint that follows, OnPaint disables the buttons and
    // empties the fields.
    g_thumbnailPanel.RemovePickedMosaicCells();
    InvalidateInfoRect();
}

// Loads the menu on the first call, whichever comes first: an album being added or removed, or the
// user opening the menu. Callers therefore need no set-up step.
CMenu& CPictureInfoBar::AlbumMenuPopup()
{
    if (!m_albumMenu.GetSafeHmenu())
        m_albumMenu.LoadOwnerDrawMenu(info_bar::kAlbumMenu);
    return *m_albumMenu.GetSubMenu(0);
}

// Relies on the menu resource having the album list as the first entry of its pop-up; moving that
// entry means changing the position here.
CMenuEx& CPictureInfoBar::AlbumSubMenu()
{
    // The loaded menu's pop-ups are CMenuEx objects of their own, which draw the items appended to them.
    return *static_cast<CMenuEx*>(AlbumMenuPopup().GetSubMenu(0));
}

void CPictureInfoBar::AddAlbumMenuItem(const AlbumRecord& album)
{
    // The counter goes up with every addition and RemoveAlbumMenuItem does not lower it, so a
    // number is not handed out twice. After albums at offsets 0, 1 and 2, removing the second and
    // adding another gives offset 3; reusing 2 would clash with the third.
    const UINT command = command_ids::kFirstMosaicAlbumCommand + m_albumItemCount++;
    AlbumSubMenu().AppendOwnerDrawItem(MF_STRING, command, album.name);
    m_albumByCommand[command] = album.name;
    m_commandByAlbum[album.name] = command;
}

// Finds the item by name, so the record must carry the name it was added under. An album that is
// not listed gives FALSE and changes nothing.
BOOL CPictureInfoBar::RemoveAlbumMenuItem(const AlbumRecord& album)
{
    const auto found = m_commandByAlbum.find(album.name);
    if (found == m_commandByAlbum.end())
        return FALSE;
    AlbumSubMenu().DeleteMenu(found->second, MF_BYCOMMAND);
    // The entry behind found supplies the command here, so it has to be erased last.
    m_albumByCommand.erase(found->second);
    m_commandByAlbum.erase(found);
    return TRUE;
}

void CPictureInfoBar::OnAlbumMenu()
{
    // This test also covers RunAlbumMenuChoice, which uses the host without a check of its own.
    if (!m_menuHost)
        return;
    CMenu& popup = AlbumMenuPopup();
    // Set at each opening, because the user may have signed in or out since the last one.
    popup.EnableMenuItem(command_ids::kMosaicToWebSpaceCommand,
        MF_BYCOMMAND | (m_menuHost->IsSignedInToWebSpace() ? MF_ENABLED : MF_GRAYED));
    CRect button;
    m_addButton.GetWindowRect(&button);
    // With these flags the choice comes back as the return value and no command message is sent;
    // closing the menu without choosing gives 0.
    const auto chosen = static_cast<UINT>(popup.TrackPopupMenu(
        TPM_NONOTIFY | TPM_RETURNCMD | TPM_LEFTALIGN | TPM_RIGHTBUTTON, button.right, button.bottom, this));
    RunAlbumMenuChoice(chosen);
}

// Album commands are assigned at run time, so the map is asked first and the fixed commands are
// left to the switch.
void CPictureInfoBar::RunAlbumMenuChoice(UINT command)
{
    if (const auto album = m_albumByCommand.find(command); album != m_albumByCommand.end()) {
        // Copied: the host's work announces albums, which may change the map.
        const CString name = album->second;
        m_menuHost->StartMovePictures(name, IInfoBarMenuHost::kMosaicToAlbum);
        return;
    }
    switch (command) {
    case command_ids::kMosaicToNewAlbumCommand:
        // A cancelled dialog or a refused album yields no name, and the pictures then stay where
        // they are.
        if (const std::optional<CString> created = AskAndCreateAlbum())
            m_menuHost->StartMovePictures(*created, IInfoBarMenuHost::kMosaicToAlbum);
        break;
    case command_ids::kMosaicMoveToFolderCommand:
    case command_ids::kMosaicCopyToFolderCommand: {
        CFolderBrowser browser(GetSafeHwnd());
        if (!browser.Browse())
            break;
        if (command == command_ids::kMosaicMoveToFolderCommand)
            m_menuHost->StartMovePictures(browser.GetPath(), IInfoBarMenuHost::kMosaicToFolder);
        else
            m_menuHost->StartCopyPictures(browser.GetPath());
        break;
    }
    case command_ids::kMosaicToWebSpaceCommand:
        m_menuHost->UploadMosaicToWebSpace();
        break;
    default:
        // The menu closed without a choice.
        break;
    }
}

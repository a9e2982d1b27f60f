/*
 * Collects one set of choices and applies it to every picture of the panel's upload list.
 * OnInitDialog fills the combos, fetching the albums from the service while the dialog opens, and
 * OnOK builds the upload items and hands them to the panel's queue. The album combo and m_albums
 * run in parallel: OnOK uses the combo's index to look up the album, so both must be filled in the
 * same order.
 */
#include "UploadSettingsDlg.h"

#include "NewWebAlbumDlg.h"
#include "StringTable.h"
#include "UploadPanelDlg.h"
#include "UploadResources.h"
#include "UploadServiceClient.h"

namespace {

// The category names are consecutive strings, and the combo index is also the value sent: category
// 3 shows string 264 and is queued as 3.
constexpr UINT kFirstCategoryString = 261;
constexpr int kCategoryCount = 8;
constexpr UINT kAlbumAddressString = 280;
constexpr UINT kChooseAlbumString = 281;
constexpr int kTypedTagsLength = 255;

} // namespace

BEGIN_MESSAGE_MAP(CUploadSettingsDlg, CDialog)
ON_BN_CLICKED(CUploadSettingsDlg::kCreateAlbumId, &CUploadSettingsDlg::OnCreateAlbum)
END_MESSAGE_MAP()

CUploadSettingsDlg::CUploadSettingsDlg(CUploadPanelDlg& panel) : CDialog(IDD, &panel), m_panel(panel) {}

void CUploadSettingsDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kCategoryComboId, m_categoryCombo);
    DDX_Control(dx, kAlbumComboId, m_albumCombo);
    DDX_Control(dx, kTagsEditId, m_tagsEdit);
    DDX_Control(dx, IDOK, m_okButton);
    DDX_Control(dx, IDCANCEL, m_cancelButton);
}

BOOL CUploadSettingsDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the control members; the combos and
    // buttons cannot be used before it.
    CDialog::OnInitDialog();
    CheckDlgButton(kPublicId, BST_CHECKED);
    CheckDlgButton(kSize1024Id, BST_CHECKED);
    m_okButton.LoadStateBitmap(kDialogOkBitmap, 3);
    m_cancelButton.LoadStateBitmap(kDialogCancelBitmap, 3);
    for (int category = 0; category < kCategoryCount; ++category)
        m_categoryCombo.AddString(UploadControlStringTable().Load(kFirstCategoryString + category));
    m_categoryCombo.SetCurSel(0);
    FetchAlbums();
    for (const UploadAlbumRecord& album : m_albums)
        m_albumCombo.AddString(album.name);
    if (!m_albums.empty())
        m_albumCombo.SetCurSel(0);
    m_albumCombo.SetFocus();
    // FALSE keeps the focus just set; TRUE would let the dialog manager move it to the first
    // control.
    return FALSE;
}

void CUploadSettingsDlg::FetchAlbums()
{
    // The result code is dropped because a failure leaves m_albums empty, and OnOK then asks for
    // an album.
    CUploadServiceClient(kTextRequests).GetAlbums(m_albums);
}

int CUploadSettingsDlg::GetShareMode() const
{
    if (IsDlgButtonChecked(kPrivateId) == BST_CHECKED)
        return kSharePrivate;
    if (IsDlgButtonChecked(kFriendsId) == BST_CHECKED)
        return kShareFriends;
    return kSharePublic;
}

int CUploadSettingsDlg::IsSize1024() const
{
    // The original size wins should both buttons read as checked, and also when neither does.
    return IsDlgButtonChecked(kOriginalSizeId) != BST_CHECKED && IsDlgButtonChecked(kSize1024Id) == BST_CHECKED
        ? kSizeLimit1024
        : kSizeOriginal;
}

void CUploadSettingsDlg::OnCreateAlbum()
{
    UploadAlbumRecord album;
    CNewWebAlbumDlg dialog(album, m_panel, this);
    // An album without an id could not be named in an upload, so it is not offered.
    if (dialog.DoModal() == IDOK && !album.id.IsEmpty()) {
        m_albums.push_back(album);
        m_albumCombo.SetCurSel(m_albumCombo.AddString(album.name));
    }
    m_albumCombo.SetFocus();
}

void CUploadSettingsDlg::OnOK()
{
    if (m_albumCombo.GetCount() == 0) {
        m_panel.ShowMessage(UploadControlStringTable().Load(kChooseAlbumString));
        // Returning without EndDialog keeps the dialog open, so the user can still create an
        // album.
        return;
    }
    const int selection = m_albumCombo.GetCurSel();
    // With nothing selected the index is -1, and the first album is taken. It exists, since the
    // combo is not empty here and each of its entries came from m_albums.
    const size_t chosen = selection >= 0 && static_cast<size_t>(selection) < m_albums.size() ? selection : 0;
    m_chosenAlbumId = m_albums[chosen].id;

    CString tags;
    m_tagsEdit.GetWindowText(tags);
    std::vector<UploadItem> items;
    for (const ThumbItem& picture : m_panel.UploadList().Items()) {
        UploadItem item;
        item.path = picture.path;
        item.pictureId = picture.pictureId;
        item.sizeOption = IsSize1024();
        item.albumId = m_chosenAlbumId;
        item.category = m_categoryCombo.GetCurSel();
        item.shareMode = GetShareMode();
        item.tags = tags.Left(kTypedTagsLength);
        item.rotation = picture.rotation;
        item.height = picture.height;
        item.width = picture.width;
        items.push_back(std::move(item));
    }
    m_panel.Queue().AddItems(std::move(items), FALSE);
    CString address;
    // String 280 is itself the format and takes the album id as its argument.
    address.Format(UploadControlStringTable().Load(kAlbumAddressString).GetString(), m_chosenAlbumId.GetString());
    m_panel.SetAlbumPageAddress(address);
    EndDialog(IDOK);
}

// The information bar's edits written back: the tag, date and description the user typed go to every selected
// picture in one catalogue transaction, and the cells follow only once it has committed.

#include "InfoBarCommands.h"

#include "BrowseState.h"
#include "MainFrameView.h"
#include "MessageDlg.h"
#include "MessageMap.h"
#include "PictureInfoBar.h"
#include "PropertiesDlg.h"
#include "StringTable.h"
#include "ThumbnailCell.h"
#include "ThumbnailPanel.h"

#include <vector>

namespace {

constexpr UINT kDifferentTagsQuestion = 61245;
constexpr UINT kInfoNotSavedText = 30142;
constexpr UINT kInfoBarOkBox = 0;
constexpr UINT kInfoBarYesNoBox = 4;
// The catalogue's columns: the texts are cut to what they hold.
constexpr int kTagColumnLength = 64;
constexpr int kDateColumnLength = 20;
constexpr int kPlaceColumnLength = 60;
constexpr int kDescriptionColumnLength = 260;

// The selected pictures; folder cells carry folder ids, which no picture property belongs to.
std::vector<int> SelectedPictureIds()
{
    std::vector<int> ids;
    ids.reserve(g_selectedItems.size());
    for (const auto& [id, kind] : g_selectedItems) {
        if (kind != CThumbnailCell::kFolderKind)
            ids.push_back(id);
    }
    return ids;
}

} // namespace

BEGIN_MESSAGE_MAP(CInfoBarCommands, CCmdTarget)
ON_MESSAGE(info_bar::kSaveEditsMessage, &CInfoBarCommands::OnSaveInfoBarEdits)
END_MESSAGE_MAP()

int CInfoBarCommands::UpdateInfoBar()
{
    if (!m_bar.GetSafeHwnd())
        return 1;
    // Reading the selection's tag text is what tells the panel whether the selection shares one tag.
    m_bar.SetTagText(g_thumbnailPanel.GetSelectionTagText());
    m_tagsUniform = g_thumbnailPanel.GetSelectionTagFlag();
    m_place = g_thumbnailPanel.GetCurrentPlace();
    m_bar.SetDateText(g_thumbnailPanel.GetCurrentDateText());
    m_bar.SetDescriptionText(g_thumbnailPanel.GetCurrentDescription());
    m_bar.InvalidateInfoRect();
    return 1;
}

LRESULT CInfoBarCommands::OnSaveInfoBarEdits(WPARAM, LPARAM)
{
    if (g_selectedItems.empty() || !m_bar.GetSafeHwnd() || !m_bar.HasMosaic())
        return 0;
    if (m_bar.IsEdited())
        SaveInfoBarFields();
    if (m_properties.GetSafeHwnd() && m_properties.IsWindowVisible())
        m_properties.ShowSelection(m_host.GetSelectionKind());
    return 0;
}

void CInfoBarCommands::SaveInfoBarFields()
{
    if (!m_tagsUniform) {
        // Once asked, the edit is the user's answer: a No leaves the catalogue as it is.
        m_bar.GetTagText();
        if (ShowMessageBox(LoadStringResource(kDifferentTagsQuestion), kInfoBarYesNoBox, false) != IDYES)
            return;
    }
    const std::vector<int> ids = SelectedPictureIds();
    if (ids.empty())
        return;
    // The bar has no place field: the pictures keep the place the bar was given with the current picture.
    const PictureProperties properties{m_bar.GetTagText().Left(kTagColumnLength),
        m_bar.GetDateText().Left(kDateColumnLength), m_place.Left(kPlaceColumnLength),
        m_bar.GetDescriptionText().Left(kDescriptionColumnLength)};
    if (g_thumbnailPanel.ApplyPictureInfo(ids, properties) != 1) {
        // Nothing was written: the typed texts stay in the bar, still to be saved.
        m_bar.MarkEdited();
        ShowMessageBox(LoadStringResource(kInfoNotSavedText), kInfoBarOkBox, false);
        return;
    }
    m_tagsUniform = TRUE;
    CRect area;
    m_host.FrameWindow().InvalidateRect(
        m_host.GetViewMode() == kThumbnailView ? m_host.GetThumbnailRect(&area) : m_host.GetStripRect(&area), FALSE);
}

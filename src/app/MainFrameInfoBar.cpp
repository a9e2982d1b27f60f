// The information bar's edits written back: the tag, date and description the user typed go to every selected
// picture in one catalogue transaction, and the cells follow only once it has committed.

#include "MainFrame.h"

#include "BrowseState.h"
#include "MessageDlg.h"
#include "StringTable.h"
#include "ThumbnailCell.h"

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

LRESULT CMainFrame::OnSaveInfoBarEdits(WPARAM, LPARAM)
{
    if (g_selectedItems.empty() || !m_infoBar.GetSafeHwnd() || !m_infoBar.HasMosaic())
        return 0;
    if (m_infoBar.IsEdited())
        SaveInfoBarFields();
    if (CPropertiesDlg& properties = GetPropertiesWindow(); properties.GetSafeHwnd() && properties.IsWindowVisible())
        properties.ShowSelection(GetSelectionKind());
    return 0;
}

void CMainFrame::SaveInfoBarFields()
{
    if (!m_infoTagsUniform) {
        // Once asked, the edit is the user's answer: a No leaves the catalogue as it is.
        m_infoBar.GetTagText();
        if (ShowMessageBox(LoadStringResource(kDifferentTagsQuestion), kInfoBarYesNoBox, false) != IDYES)
            return;
    }
    const std::vector<int> ids = SelectedPictureIds();
    if (ids.empty())
        return;
    // The bar has no place field: the pictures keep the place the bar was given with the current picture.
    const PictureProperties properties{m_infoBar.GetTagText().Left(kTagColumnLength),
        m_infoBar.GetDateText().Left(kDateColumnLength), m_infoPlace.Left(kPlaceColumnLength),
        m_infoBar.GetDescriptionText().Left(kDescriptionColumnLength)};
    if (g_thumbnailPanel.ApplyPictureInfo(ids, properties) != 1) {
        // Nothing was written: the typed texts stay in the bar, still to be saved.
        m_infoBar.MarkEdited();
        ShowMessageBox(LoadStringResource(kInfoNotSavedText), kInfoBarOkBox, false);
        return;
    }
    m_infoTagsUniform = TRUE;
    CRect area;
    InvalidateRect(m_viewMode == kThumbnailView ? GetThumbnailRect(&area) : GetStripRect(&area), FALSE);
}

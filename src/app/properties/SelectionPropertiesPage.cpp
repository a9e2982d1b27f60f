/*
 * Sums up several selected items on one page. ShowSelection turns the thumbnail panel's selection
 * into paths, and ShowItems does the rest: it compares the types, adds up the sizes and writes the
 * texts into the controls. ShowItems can also be called with paths alone, without a selection in
 * the panel.
 */
#include "SelectionPropertiesPage.h"

#include "BrowseState.h"
#include "DesktopIcons.h"
#include "FileSystem.h"
#include "FolderPropertiesPage.h"
#include "PropertyTexts.h"
#include "ThumbnailPanel.h"

namespace {

constexpr const char16_t* kUnknownTypeName = u"未知类型";
constexpr const char16_t* kMixedTypesText = u"多种类型";
constexpr const char16_t* kCommonTypePrefix = u"类型均为 ";
constexpr const char16_t* kCommonPlacePrefix = u"全部位于 ";

void SetControlText(CWnd& page, int id, const CString& text)
{
    if (CWnd* control = page.GetDlgItem(id))
        control->SetWindowText(text);
}

} // namespace

// The top edge starts at 42, the width of a tab, so it stays open under the first tab; one rule
// separates the contents row from the type row.
CSelectionPropertiesPage::CSelectionPropertiesPage()
    : CPropertiesPage(kTemplate, {{42, kRightEnd}}, {{kContentsId, kTypeId}})
{}

void CSelectionPropertiesPage::DoDataExchange(CDataExchange* dx)
{
    CPropertiesPage::DoDataExchange(dx);
    DDX_Text(dx, kLocationId, m_location);
}

CString CSelectionPropertiesPage::GetTypeName(const CString& path)
{
    // Existence is tested first, so an item that has vanished is not given a file type.
    if (!PathExists(path))
        return kUnknownTypeName;
    if (IsFolder(path))
        return kFolderTypeText;
    return DesktopFileTypeName(path, false);
}

void CSelectionPropertiesPage::ShowSelection()
{
    // Working on a copy keeps the loop steady should the global selection change; the map yields
    // the indices in ascending order.
    const std::map<int, int> selection = g_selectedItems;
    std::vector<CString> paths;
    paths.reserve(selection.size());
    for (const auto& item : selection)
        paths.push_back(g_thumbnailPanel.GetPicturePath(item.first));
    ShowItems(paths);
}

void CSelectionPropertiesPage::ShowItems(const std::vector<CString>& paths)
{
    m_tally = {};
    CString commonType;
    bool mixed = false;
    if (!paths.empty()) {
        // One look at the first item's volume gives the cluster size for the whole selection, so
        // the mount table is not read again for each item.
        const int clusterSize = ClusterSizeOfVolume(paths.front());
        commonType = GetTypeName(paths.front());
        for (const CString& path : paths) {
            // Once two types differ, the rest need not be looked up.
            if (!mixed && GetTypeName(path) != commonType)
                mixed = true;
            TallyItem(path, clusterSize, m_tally);
        }
        // The last item's folder stands for the place of the whole selection.
        m_location = kCommonPlacePrefix + PathFolder(paths.back());
    }
    SetControlText(*this, kTypeId, mixed ? CString(kMixedTypesText) : kCommonTypePrefix + commonType);
    SetControlText(*this, kLocationId, m_location);
    SetControlText(*this, kSizeId, PropertySizeText(m_tally.size, SizeUnits::UpToGigabytes));
    SetControlText(*this, kSizeOnDiskId, PropertySizeText(m_tally.sizeOnDisk, SizeUnits::UpToGigabytes));
    SetControlText(*this, kContentsId, PropertyContentsText(m_tally));
    // UpdateData(FALSE) passes m_location to its control through DoDataExchange.
    if (IsWindowVisible())
        UpdateData(FALSE);
}

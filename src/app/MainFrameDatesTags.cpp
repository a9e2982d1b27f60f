// The date and tag pages of the main window: choosing a date or tag in its tree, loading its list on the view
// reload thread, and the panes following the catalogue's reports of dates and tags come and gone.

#include "MainFrame.h"

#include "CatalogCaches.h"
#include "CatalogStopFlags.h"
#include "MainWindowLinks.h"
#include "PictureCatalog.h"
#include "WindowSystem.h"

#include <mutex>

void CMainFrame::ChooseDateTreeItem()
{
    const CString key = m_datePane.GetTree().GetSelectedDateKey();
    {
        const std::lock_guard lock(m_viewSelectionLock);
        if (key == m_viewKey)
            return;
        m_viewKey = key;
    }
    m_viewNodeId = -1;
    StartViewReload();
}

void CMainFrame::ChooseTagTreeItem()
{
    CString tag = m_tagPane.GetTree().GetSelectedText();
    // The tree shows a leading "&" doubled.
    if (tag.Left(1) == u"&")
        tag = tag.Mid(1);
    std::map<int, int> tagIds;
    {
        const CCacheReadLock cacheLock;
        const auto [first, last] = g_tagIdByWord.equal_range(tag);
        for (auto found = first; found != last; ++found)
            tagIds.emplace(found->second, 0);
    }
    // The root, a group, or a word the catalogue no longer holds shows nothing new.
    if (tagIds.empty())
        return;
    {
        const std::lock_guard lock(m_viewSelectionLock);
        if (tag == m_viewKey)
            return;
        m_viewKey = tag;
        m_selectedTags = std::move(tagIds);
    }
    m_viewNodeId = -1;
    StartViewReload();
}

void CMainFrame::LoadDateList()
{
    if (!m_datePane.GetSafeHwnd())
        return;
    CString key;
    {
        const std::lock_guard lock(m_viewSelectionLock);
        m_selectedDates.clear();
        key = m_viewKey;
    }
    m_thumbScrollBar.SetScrollPos(0);
    SendMessage(info_bar::kSaveEditsMessage, 0, 0);
    std::map<int, int> dates;
    {
        CPictureCatalog catalog;
        catalog.LoadDateView(key, dates);
    }
    if (g_viewLoadStop)
        return;
    {
        const std::lock_guard lock(m_viewSelectionLock);
        m_selectedDates = std::move(dates);
    }
    mlt::gui::RunOnUiThread([&key] {
        g_thumbnailPanel.ShowDate(key);
        MainWindowLinks().SetShownDate(key);
    });
    FinishListReload();
}

void CMainFrame::LoadTagList()
{
    if (!m_tagPane.GetSafeHwnd())
        return;
    CString tag;
    std::map<int, int> tagIds;
    {
        const std::lock_guard lock(m_viewSelectionLock);
        tag = m_viewKey;
        tagIds = m_selectedTags;
    }
    m_thumbScrollBar.SetScrollPos(0);
    SendMessage(info_bar::kSaveEditsMessage, 0, 0);
    for (const auto& [tagId, unused] : tagIds) {
        if (g_viewLoadStop)
            return;
        CPictureCatalog catalog;
        catalog.LoadTagView(tagId);
    }
    if (g_viewLoadStop)
        return;
    mlt::gui::RunOnUiThread([&tag] { g_thumbnailPanel.ShowTag(tag); });
    FinishListReload();
}

/*
 * Turns a choice in the date or tag tree into the view key and asks the host for a reload. The
 * load methods then read that key back on the reload thread, query the catalogue, show the result
 * in the panel on the user-interface thread and let the host finish. The chosen ids pass between
 * threads under the selection lock, which is held just for the copy or swap. A raised stop flag
 * ends a load before anything is shown.
 */
#include "DateTagPages.h"

#include "CatalogCaches.h"
#include "CatalogStopFlags.h"
#include "DateTagPanes.h"
#include "MainFrameView.h"
#include "PictureCatalog.h"
#include "PictureInfoBar.h"
#include "ScrollBar.h"
#include "ThumbnailPanel.h"
#include "WindowSystem.h"

#include <mutex>

BEGIN_MESSAGE_MAP(CDateTagPages, CCmdTarget)
ON_MESSAGE(WM_SHOW_DATE, &CDateTagPages::OnShowDate)
END_MESSAGE_MAP()

void CDateTagPages::ChooseDateTreeItem()
{
    const CString key = m_host.GetDatePane().GetTree().GetSelectedDateKey();
    if (key == m_host.ViewKey())
        return;
    m_host.SetViewKey(key);
    m_host.SetViewNodeId(-1);
    m_host.StartViewReload();
}

void CDateTagPages::ChooseTagTreeItem()
{
    CString tag = m_host.GetTagPane().GetTree().GetSelectedText();
    // The tree shows a leading "&" doubled.
    if (tag.Left(1) == u"&")
        tag = tag.Mid(1);
    std::map<int, int> tagIds;
    {
        // One word can have several ids, and all of them are taken: "sea" stored with 3 and 5
        // gives {3, 5}. The cache lock ends with this block, before the host is called.
        const CCacheReadLock cacheLock;
        const auto [first, last] = g_tagIdByWord.equal_range(tag);
        for (auto found = first; found != last; ++found)
            tagIds.emplace(found->second, 0);
    }
    // The root, a group, or a word the catalogue no longer holds shows nothing new.
    if (tagIds.empty() || tag == m_host.ViewKey())
        return;
    // The reload that reads the key and the tags starts only after both are set.
    {
        const std::lock_guard lock(m_selectionLock);
        m_selectedTags = std::move(tagIds);
    }
    m_host.SetViewKey(tag);
    m_host.SetViewNodeId(-1);
    m_host.StartViewReload();
}

void CDateTagPages::PrepareListLoad()
{
    m_thumbScrollBar.SetScrollPos(0);
    // SendMessage returns only after the window has handled the message, so this step is over
    // before the catalogue is read.
    m_host.FrameWindow().SendMessage(info_bar::kSaveEditsMessage, 0, 0);
}

void CDateTagPages::LoadDateList()
{
    if (!m_host.GetDatePane().GetSafeHwnd())
        return;
    {
        const std::lock_guard lock(m_selectionLock);
        // Emptied before the load, so a stopped load leaves no dates of the previous key behind
        // for SelectedDates.
        m_selectedDates.clear();
    }
    const CString key = m_host.ViewKey();
    PrepareListLoad();
    // Filled as a local map, so the selection lock is not held during the catalogue query.
    std::map<int, int> dates;
    {
        CPictureCatalog catalog;
        catalog.LoadDateView(key, dates);
    }
    if (g_viewLoadStop)
        return;
    {
        const std::lock_guard lock(m_selectionLock);
        m_selectedDates = std::move(dates);
    }
    // The lambda borrows the local key, so it has to run before this method returns.
    mlt::gui::RunOnUiThread([this, &key] {
        g_thumbnailPanel.ShowDate(key);
        m_reportShownDate(key);
    });
    m_host.FinishListReload();
}

void CDateTagPages::LoadTagList()
{
    if (!m_host.GetTagPane().GetSafeHwnd())
        return;
    const CString tag = m_host.ViewKey();
    // Works on a copy, so a tag chosen meanwhile does not change the map under the loop.
    const std::map<int, int> tagIds = SelectedTags();
    PrepareListLoad();
    for (const auto& [tagId, unused] : tagIds) {
        if (g_viewLoadStop)
            return;
        CPictureCatalog catalog;
        catalog.LoadTagView(tagId);
    }
    if (g_viewLoadStop)
        return;
    mlt::gui::RunOnUiThread([&tag] { g_thumbnailPanel.ShowTag(tag); });
    m_host.FinishListReload();
}

std::map<int, int> CDateTagPages::SelectedDates()
{
    const std::lock_guard lock(m_selectionLock);
    return m_selectedDates;
}

std::map<int, int> CDateTagPages::SelectedTags()
{
    const std::lock_guard lock(m_selectionLock);
    return m_selectedTags;
}

LRESULT CDateTagPages::OnShowDate(WPARAM dateKey, LPARAM)
{
    // The string is borrowed from the sender and must live until the handler returns, so this
    // message is to be sent, not posted.
    const CString& key = *reinterpret_cast<const CString*>(dateKey);
    // Showing the same date again keeps the scroll position; only a different key goes back to the
    // top.
    if (key != m_lastShownDateKey && m_thumbScrollBar.GetSafeHwnd())
        m_thumbScrollBar.SetScrollPos(0);
    g_thumbnailPanel.ShowDate(key);
    if (m_host.GetViewMode() != kThumbnailView) {
        g_thumbnailPanel.ActivateGrid();
        g_thumbnailPanel.SelectCurrentIndex();
    }
    m_lastShownDateKey = key;
    CRect area;
    m_host.FrameWindow().InvalidateRect(m_host.GetScrollBarRect(&area), FALSE);
    m_host.FrameWindow().InvalidateRect(m_host.GetThumbnailRect(&area), FALSE);
    return 0;
}

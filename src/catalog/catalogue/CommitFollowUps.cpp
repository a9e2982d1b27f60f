/*
 * Gathers an operation's cache changes, thumbnail jobs and other steps without touching caches or
 * windows. Absorb moves an inner operation's gatherings behind those of the outer one; Apply
 * carries everything out and leaves the object empty for reuse. FindDateNode lets the operation
 * find a date node that the caches do not have yet.
 */
#include "CommitFollowUps.h"

#include "CacheEditor.h"
#include "CatalogCaches.h"

#include <iterator>

void CCommitFollowUps::AddFolder(const FolderRecord& record)
{
    m_folders.push_back(record);
}

void CCommitFollowUps::AddDateNode(int dateId, const CString& text)
{
    // A text already present keeps its first id; emplace does not overwrite.
    m_dateIds.emplace(text, dateId);
}

void CCommitFollowUps::AddPicture(PictureRecord record, CString fullPath)
{
    m_pictures.emplace_back(std::move(record), std::move(fullPath));
}

void CCommitFollowUps::QueueThumbnail(int pictureId, const CString& fullPath)
{
    m_thumbnailJobs.push_back({pictureId, fullPath, {}, 0});
}

void CCommitFollowUps::ReserveForPictures(size_t count)
{
    m_pictures.reserve(m_pictures.size() + count);
    m_thumbnailJobs.reserve(m_thumbnailJobs.size() + count);
}

void CCommitFollowUps::TellDateTree(const CString& date)
{
    m_dateTreeAdditions.push_back(date);
}

void CCommitFollowUps::Then(std::function<void()> step)
{
    m_steps.push_back(std::move(step));
}

namespace {

template <typename T>
void Append(std::vector<T>& to, std::vector<T>& from)
{
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

} // namespace

void CCommitFollowUps::Absorb(CCommitFollowUps&& inner)
{
    Append(m_folders, inner.m_folders);
    // merge moves only texts that are new here: with 5 held for a date and 7 coming in for the
    // same text, 5 stays and the 7 is left in the inner map.
    m_dateIds.merge(inner.m_dateIds);
    Append(m_pictures, inner.m_pictures);
    Append(m_thumbnailJobs, inner.m_thumbnailJobs);
    Append(m_dateTreeAdditions, inner.m_dateTreeAdditions);
    Append(m_steps, inner.m_steps);
    // Drops what merge left behind, so that nothing can be applied twice.
    inner = CCommitFollowUps();
}

std::optional<int> CCommitFollowUps::FindDateNode(const CString& text) const
{
    if (const auto found = m_dateIds.find(text); found != m_dateIds.end())
        return found->second;
    return std::nullopt;
}

void CCommitFollowUps::Apply()
{
    // Taken out first: a step may run another catalogue operation, which gathers follow-ups of its own.
    CCommitFollowUps taken = std::move(*this);
    *this = CCommitFollowUps();
    {
        // Folders and date nodes go in before the pictures. The block ends the editor's life
        // before the jobs are queued and the steps run, since a step may need the cache lock
        // itself.
        CCacheEditor editor;
        for (const FolderRecord& folder : taken.m_folders)
            editor.AddFolder(folder);
        for (const auto& [text, dateId] : taken.m_dateIds)
            editor.AddDateNode(dateId, text);
        for (auto& [record, fullPath] : taken.m_pictures)
            editor.AddPicture(std::move(record), fullPath);
        for (const CString& date : taken.m_dateTreeAdditions)
            editor.TellDateTreeAdded(date);
    }
    g_thumbnailJobQueue.AppendAll(std::move(taken.m_thumbnailJobs));
    for (const std::function<void()>& step : taken.m_steps)
        step();
}

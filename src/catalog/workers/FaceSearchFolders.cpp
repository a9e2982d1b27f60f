#include "FaceSearchFolders.h"

#include "CatalogPaths.h"
#include "FileSystem.h"

#include <algorithm>
#include <mutex>

CFaceSearchFolders g_faceSearchFolders;

void CFaceSearchFolders::SetChoices(std::vector<FaceSearchFolderChoice> choices)
{
    // Held with a separator at their end, so that /Photo does not take the pictures of /Photos.
    for (FaceSearchFolderChoice& choice : choices)
        choice.folder = PathWithTrailingSeparator(choice.folder);
    const std::unique_lock lock(m_mutex);
    m_choices = std::move(choices);
}

bool CFaceSearchFolders::AllowsPicture(const CString& picturePath) const
{
    const std::shared_lock lock(m_mutex);
    const auto holding = std::find_if(m_choices.rbegin(), m_choices.rend(), [&](const FaceSearchFolderChoice& choice) {
        return picturePath.Left(choice.folder.GetLength()) == choice.folder;
    });
    return holding == m_choices.rend() || holding->search;
}

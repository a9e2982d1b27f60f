/*
 * Decides whether an import may add a file name to a folder, remembering the names it has granted.
 */
#include "CataloguedNames.h"

#include "PictureRowWriter.h"
#include "Unicode.h"

bool CCataloguedNames::Claim(int folderId, const CString& fileName)
{
    const auto [folder, firstAsked] = m_folders.try_emplace(folderId);
    // Asked once per folder; the import's own later rows leave the answer unchanged.
    if (firstAsked)
        folder->second.heldPictures = m_rows.HoldsPictures(folderId);
    std::string name = WideToUtf8(fileName);
    if (folder->second.claimed.contains(name) || (folder->second.heldPictures && m_rows.Find(folderId, fileName) != 0))
        return false;
    folder->second.claimed.insert(std::move(name));
    return true;
}

/*
 * Tells whether a name is new in a folder. Folders without pictures when first asked about use an
 * in-memory set; others ask m_rows each time.
 */
#include "CataloguedNames.h"

#include "PictureRowWriter.h"
#include "Unicode.h"

bool CCataloguedNames::Claim(int folderId, const CString& fileName)
{
    const auto [folder, firstAsked] = m_folders.try_emplace(folderId);
    if (firstAsked && !m_rows.HoldsPictures(folderId))
        folder->second.emplace();
    if (!folder->second)
        return m_rows.Find(folderId, fileName) == 0;
    return folder->second->insert(WideToUtf8(fileName)).second;
}

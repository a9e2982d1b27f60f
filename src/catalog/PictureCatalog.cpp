#include "PictureCatalog.h"

#include "CacheAdditions.h"
#include "PictureFile.h"
#include "ProgramFolder.h"
#include "Unicode.h"

#include <sqlite3.h>

std::unique_ptr<CPictureCatalog> g_mainCatalog;

CPictureCatalog::CPictureCatalog() : m_pictureFile(std::make_unique<CPictureFile>(FALSE))
{
    // The path has no length limit of its own; SQLite takes any path the file system takes.
    try {
        Open(WideToUtf8(ProgramFile(u"MltTb.db")));
    } catch (const CSQLite3Exception&) {
        // A worker's object stays closed; its methods fail with their usual results.
    }
}

CPictureCatalog::CPictureCatalog(BlobOwnership) : CPictureCatalog()
{
    m_blobOwner = true;
}

CPictureCatalog::~CPictureCatalog()
{
    CloseAll();
}

void CPictureCatalog::CloseAll()
{
    if (m_blobOwner) {
        const auto objects = BlobFileObjects();
        for (size_t i = 0; i < objects.size(); ++i)
            if (m_blobOpened[i]) {
                objects[i]->Close();
                m_blobOpened[i] = false;
            }
    }
    Close();
}

bool CPictureCatalog::InTransaction() const
{
    return IsOpen() && sqlite3_get_autocommit(Handle()) == 0;
}

void CPictureCatalog::AddToCaches(const std::function<void(CCacheAdditions&)>& fill)
{
    if (m_pendingAdditions) {
        fill(*m_pendingAdditions);
        return;
    }
    CCacheAdditions additions;
    fill(additions);
    additions.Apply();
}

void CreateMainCatalog()
{
    g_mainCatalog.reset(new CPictureCatalog(CPictureCatalog::BlobOwnership{}));
}

void DestroyMainCatalog()
{
    g_mainCatalog.reset();
}

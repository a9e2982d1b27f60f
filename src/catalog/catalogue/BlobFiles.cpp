/*
 * Keeps one writer and one reader object for each blob file and maps a BlobKind to its objects,
 * its path and the catalogue columns that locate its records. Constructing the objects opens
 * nothing; Open must succeed before use. Open, Close and IsOpen take the object's lock, which is
 * not recursive, so a thread must not call them while it holds a CAccess on the same object.
 */
#include "BlobFiles.h"

#include "ProgramFolder.h"

// Face and Feature share a table and id column, so one row there can locate a record in two files.
const std::array<BlobColumns, 3> kBlobColumns = {{
    {"PICTURE_INFO", "PIC_OFFSET", "PIC_LENGTH", "PIC_ID", BlobKind::Thumbnail},
    {"PIC_PER_RELATION", "PIC_FACE_OFFSET", "PIC_FACE_LENGTH", "ID", BlobKind::Face},
    {"PIC_PER_RELATION", "PIC_CHARA_OFFSET", "PIC_CHARA_LENGTH", "ID", BlobKind::Feature},
}};

CBlobFileObject g_thumbBlobWriter(CBlobFileObject::Role::Writer);
CBlobFileObject g_thumbBlobReader(CBlobFileObject::Role::Reader);
CBlobFileObject g_faceBlobWriter(CBlobFileObject::Role::Writer);
CBlobFileObject g_faceBlobReader(CBlobFileObject::Role::Reader);
CBlobFileObject g_featureBlobWriter(CBlobFileObject::Role::Writer);
CBlobFileObject g_featureBlobReader(CBlobFileObject::Role::Reader);

bool CBlobFileObject::Open(const CString& path)
{
    std::lock_guard lock(m_lock);
    // Without modeNoTruncate, modeCreate would empty an existing file and lose the records that
    // catalogue rows point at. The reader never creates the file.
    const unsigned flags
        = m_role == Role::Writer ? CFile::modeWrite | CFile::modeCreate | CFile::modeNoTruncate : CFile::modeRead;
    return m_file.Open(path, flags);
}

void CBlobFileObject::Close()
{
    std::lock_guard lock(m_lock);
    m_file.Close();
}

bool CBlobFileObject::IsOpen()
{
    std::lock_guard lock(m_lock);
    return m_file.IsOpen();
}

CBlobFileObject& BlobWriter(BlobKind kind)
{
    // Thumbnail leaves the switch, so the return after it also serves a value outside the enum.
    switch (kind) {
    case BlobKind::Face:
        return g_faceBlobWriter;
    case BlobKind::Feature:
        return g_featureBlobWriter;
    case BlobKind::Thumbnail:
        break;
    }
    return g_thumbBlobWriter;
}

CBlobFileObject& BlobReader(BlobKind kind)
{
    switch (kind) {
    case BlobKind::Face:
        return g_faceBlobReader;
    case BlobKind::Feature:
        return g_featureBlobReader;
    case BlobKind::Thumbnail:
        break;
    }
    return g_thumbBlobReader;
}

CString BlobFilePath(BlobKind kind)
{
    switch (kind) {
    case BlobKind::Face:
        return ProgramFile(u"MltFacThumbs.db");
    case BlobKind::Feature:
        return ProgramFile(u"MltCharThumbs.db");
    case BlobKind::Thumbnail:
        break;
    }
    return ProgramFile(u"MltThumbs.db");
}

std::array<CBlobFileObject*, 6> BlobFileObjects()
{
    // Each writer precedes its reader, so opening in this order creates a missing file before the
    // reader needs it.
    return {&g_thumbBlobWriter, &g_thumbBlobReader, &g_faceBlobWriter, &g_faceBlobReader, &g_featureBlobWriter,
        &g_featureBlobReader};
}

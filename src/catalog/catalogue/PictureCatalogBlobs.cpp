#include "CatalogTransaction.h"
#include "Log.h"
#include "PictureCatalog.h"
#include "Unicode.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace {

const char* FreeRangeQuery(BlobKind kind)
{
    switch (kind) {
    case BlobKind::Face:
        return "select * from CALLBACK_INFO where KIND = 1 AND LENGTH >=";
    case BlobKind::Feature:
        return "select * from CALLBACK_INFO where KIND = 2 AND LENGTH >=";
    case BlobKind::Thumbnail:
        break;
    }
    return "select * from CALLBACK_INFO where KIND = 0 AND LENGTH >=";
}

// Offsets and lengths are stored as 32-bit ints: a record must end within their range.
constexpr std::int64_t kLargestBlobEnd = std::numeric_limits<std::int32_t>::max();

} // namespace

int CPictureCatalog::OpenBlobFiles()
{
    const auto objects = BlobFileObjects();
    for (size_t i = 0; i < objects.size(); ++i) {
        m_blobOpened[i] = objects[i]->Open(BlobFilePath(static_cast<BlobKind>(i / 2)));
        if (!m_blobOpened[i])
            return -1;
    }
    return 1;
}

// A blob file that ends before records its rows name has lost them: cut by a crash or by a copy that did not
// finish, or gone and made anew. Left named, those ranges would read whatever is appended there next, another
// picture's thumbnail or another person's face. The rows keep everything else; their ranges become those of
// records never stored, which the program stores again where it can.
void CPictureCatalog::ForgetRecordsPastBlobFileEnds()
{
    std::vector<std::pair<BlobKind, int>> forgottenPerFile;
    try {
        CCatalogTransaction transaction(*this);
        for (const BlobColumns& columns : kBlobColumns) {
            std::int64_t end = 0;
            {
                CBlobFileObject::CAccess access(BlobWriter(columns.kind));
                end = access.File().GetLength();
            }
            if (end < 0)
                continue;
            const CString offset = Utf8ToCString(columns.offsetColumn);
            const CString length = Utf8ToCString(columns.lengthColumn);
            const int forgotten = Execute(u"update " + Utf8ToCString(columns.table) + u" set " + offset + u" = 0, "
                    + length + u" = 0 where " + length + u" > 0 and " + offset + u" + " + length + u" > ?",
                {end});
            if (forgotten > 0)
                forgottenPerFile.emplace_back(columns.kind, forgotten);
        }
        transaction.Commit();
    } catch (const CSQLite3Exception&) {
        // A catalogue that cannot be written keeps the ranges; a read past a file's end gives nothing.
        return;
    }
    for (const auto& [kind, forgotten] : forgottenPerFile)
        LogWarning("%s ends before %d records that the catalogue names; their rows no longer name them",
            WideToUtf8(BlobFilePath(kind)).c_str(), forgotten);
}

std::vector<BYTE> CPictureCatalog::ReadThumbnailBlob(int offset, int length)
{
    return ReadBlob(BlobKind::Thumbnail, offset, length);
}

std::vector<BYTE> CPictureCatalog::ReadFaceBlob(int offset, int length)
{
    return ReadBlob(BlobKind::Face, offset, length);
}

std::vector<BYTE> CPictureCatalog::ReadFeatureBlob(int offset, int length)
{
    return ReadBlob(BlobKind::Feature, offset, length);
}

int CPictureCatalog::WriteThumbnailBlob(const void* data, int length)
{
    return WriteBlob(BlobKind::Thumbnail, data, length);
}

int CPictureCatalog::WriteFaceBlob(const void* data, int length)
{
    return WriteBlob(BlobKind::Face, data, length);
}

int CPictureCatalog::WriteFeatureBlob(const void* data, int length)
{
    return WriteBlob(BlobKind::Feature, data, length);
}

std::vector<BYTE> CPictureCatalog::ReadBlob(BlobKind kind, int offset, int length)
{
    if (offset < 0 || length < 1)
        return {};
    CBlobFileObject::CAccess access(BlobReader(kind));
    CFile& reader = access.File();
    // The range comes from a catalogue row: one that runs past the file's end names no record.
    if (!reader.IsOpen() || std::int64_t{offset} + length > reader.GetLength())
        return {};
    std::vector<BYTE> bytes(static_cast<size_t>(length));
    if (reader.Seek(offset, CFile::begin) != offset || reader.Read(bytes.data(), length) != length)
        return {};
    return bytes;
}

// Two writers must never get overlapping ranges: the free range is taken and the bytes written while this
// connection holds the database's write lock (its own exclusive transaction, or the caller's) and the writer's
// file lock, always taken in that order. A failed write puts a taken range back.
int CPictureCatalog::WriteBlob(BlobKind kind, const void* data, int length)
{
    if (!data || length <= 0)
        return -1;
    try {
        CCatalogTransaction transaction(*this);
        const std::span<const BYTE> blob(static_cast<const BYTE*>(data), static_cast<size_t>(length));
        std::optional<std::vector<int>> offsets;
        {
            CBlobFileObject::CAccess access(BlobWriter(kind));
            offsets = PlaceBlobs(access.File(), kind, {&blob, 1});
        }
        if (!offsets)
            return -1;
        transaction.Commit();
        return offsets->front();
    } catch (const CSQLite3Exception&) {
        return -1;
    }
}

// Each record goes into a free range that holds it; the others are appended to the file together, with one
// write, rather than one seek and write each.
std::optional<std::vector<int>> CPictureCatalog::PlaceBlobs(
    CFile& writer, BlobKind kind, std::span<const std::span<const BYTE>> blobs)
{
    if (!writer.IsOpen())
        return std::nullopt;
    std::vector<int> offsets(blobs.size());
    std::vector<size_t> toAppend;
    for (size_t i = 0; i < blobs.size(); ++i) {
        const std::span<const BYTE> blob = blobs[i];
        if (blob.size() > static_cast<size_t>(kLargestBlobEnd))
            return std::nullopt;
        const int length = static_cast<int>(blob.size());
        // A reused range is taken whole even when it is longer than the record: compaction reclaims the rest.
        const int freeOffset = TakeFreeRange(FreeRangeQuery(kind), length);
        if (freeOffset < 0) {
            toAppend.push_back(i);
            continue;
        }
        if (freeOffset > kLargestBlobEnd - length || writer.Seek(freeOffset, CFile::begin) != freeOffset
            || !writer.Write(blob.data(), length))
            return std::nullopt;
        offsets[i] = freeOffset;
    }
    if (toAppend.empty())
        return offsets;
    const std::int64_t end = writer.SeekToEnd();
    if (end < 0)
        return std::nullopt;
    std::vector<BYTE> appended;
    for (const size_t i : toAppend) {
        const std::int64_t offset = end + static_cast<std::int64_t>(appended.size());
        if (offset > kLargestBlobEnd - static_cast<std::int64_t>(blobs[i].size()))
            return std::nullopt;
        offsets[i] = static_cast<int>(offset);
        appended.insert(appended.end(), blobs[i].begin(), blobs[i].end());
    }
    if (!writer.Write(appended.data(), static_cast<std::int64_t>(appended.size())))
        return std::nullopt;
    return offsets;
}

int CPictureCatalog::TakeFreeRange(const char* queryPrefix, int length)
{
    CSQLite3Cursor range = Query(std::string(queryPrefix) + "?;", {length});
    if (range.AtEnd())
        return -1;
    const int id = range.FieldInt(0);
    const int offset = range.FieldInt(2);
    range.Finalize();
    Execute(u"Delete from CALLBACK_INFO where ID = ? ", {id});
    return offset;
}

/*
 * Keeps one file's thumbnail and, on request, the two work buffers that the face search fills.
 * SetPath comes first, LoadThumbnail then reads that file, and the getters give what the last load
 * left. The length, not the presence of bytes, tells whether there is a thumbnail to use.
 */
#include "PictureFile.h"

#include "FileSystem.h"
#include "PictureAtSize.h"
#include "PictureThumbnails.h"
#include "StatusSettings.h"
#include "Unicode.h"

#include <new>
#include <utility>

CPictureFile::CPictureFile(BOOL faceBuffers)
{
    if (faceBuffers != FALSE)
        AllocateFaceBuffers();
}

CPictureFile::~CPictureFile() = default;

void CPictureFile::AllocateFaceBuffers()
{
    // Set before the allocation and left set when it fails, so EnableFaceBuffers then returns TRUE
    // without trying again.
    m_faceBuffersEnabled = TRUE;
    try {
        m_featureBuffer = std::make_unique<BYTE[]>(kFaceFeatureBytes);
        m_cropBuffer = std::make_unique<BYTE[]>(kFaceCropBytes);
    } catch (const std::bad_alloc&) {
        // Both buffers exist or neither does.
        m_featureBuffer.reset();
        m_cropBuffer.reset();
    }
}

void CPictureFile::SetPath(const CString& path)
{
    m_path = path;
}

BOOL CPictureFile::EnableFaceBuffers(BOOL enable)
{
    // Once enabled the buffers stay enabled: even a call with FALSE gets TRUE.
    if (m_faceBuffersEnabled != FALSE)
        return m_faceBuffersEnabled;
    if (enable == FALSE)
        return FALSE;
    AllocateFaceBuffers();
    return TRUE;
}

int CPictureFile::LoadThumbnail(int* width, int* height, BOOL applyMinSize)
{
    if (!PathExists(m_path))
        return 0;
    CString extension;
    ExtensionOf(m_path, &extension);
    extension.MakeLower();
    if (extension.IsEmpty())
        return 0;

    const auto type = static_cast<DWORD>(ImageTypeFromExtension(extension));
    EncodedBytes jpeg;
    int sourceWidth = 0;
    int sourceHeight = 0;
    const bool made = ReadHeadFirst(
        WideToUtf8(m_path).c_str(),
        [&](InputBytes head) { return ThumbnailFromHead(head, jpeg, sourceWidth, sourceHeight); },
        [&](InputBytes whole) {
            return MakeThumbnailJpeg(whole, type, jpeg, sourceWidth, sourceHeight, DecodeJpegToFit);
        });
    // A failed read drops the previous thumbnail instead of leaving it to pass for this file's.
    m_thumbnail = made ? std::move(jpeg) : EncodedBytes{};
    m_thumbnailLength = static_cast<int>(m_thumbnail.size());
    *width = made ? sourceWidth : 0;
    *height = made ? sourceHeight : 0;
    if (applyMinSize != FALSE && (*width < g_minPictureWidth || *height < g_minPictureHeight))
        m_thumbnailLength = 0;
    return 0;
}

void CPictureFile::ExtensionOf(const CString& path, CString* out)
{
    const int dot = path.ReverseFind(u'.');
    *out = dot < 0 ? CString() : path.Mid(dot + 1);
}

int CPictureFile::ImageTypeFromExtension(const CString& extension)
{
    return static_cast<int>(::ImageTypeFromExtension(extension.View()));
}

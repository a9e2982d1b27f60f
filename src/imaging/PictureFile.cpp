#include "PictureFile.h"

#include "FileSystem.h"
#include "StatusSettings.h"
#include "Unicode.h"

#include <new>

CPictureFile::CPictureFile(BOOL faceBuffers)
{
    if (faceBuffers != FALSE)
        AllocateFaceBuffers();
}

CPictureFile::~CPictureFile() = default;

void CPictureFile::AllocateFaceBuffers()
{
    m_faceBuffersEnabled = TRUE;
    try {
        m_featureBuffer = std::make_unique<BYTE[]>(kFaceFeatureBytes);
        m_cropBuffer = std::make_unique<BYTE[]>(kFaceCropBytes);
    } catch (const std::bad_alloc&) {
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

    const int type = ImageTypeFromExtension(extension);
    const std::string path = WideToUtf8(m_path);
    m_picture.Destroy();
    m_picture.Startup(static_cast<DWORD>(type), path.c_str(), 1);
    m_thumbnailData = m_picture.ReadIppThumb(&m_thumbnailLength);
    *width = static_cast<int>(m_picture.GetSrcWidth());
    *height = static_cast<int>(m_picture.GetSrcHeight());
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

#include "xImage.h"

#include "FileBytes.h"
#include "ImageCodecs.h"
#include "JpegCodec.h"

#include <cstdlib>
#include <cstring>
#include <limits>

void CxImage::Startup(DWORD imageType, const char* path, int /*readMode*/)
{
    // The read mode told the original library which read would follow; every read here works alike after it.
    m_startupType = imageType;
    m_startupPath = path != nullptr ? path : "";
}

bool CxImage::Decode(const BYTE* buffer, DWORD size, DWORD imageType)
{
    Destroy();
    m_frameCount = 0;
    if (buffer == nullptr || size == 0)
        return false;
    DecodeOptions options;
    options.frame = m_frame;
    DecodedPicture decoded;
    DWORD decodedType = kImageTypeNone;
    if (!DecodePicture(InputBytes(buffer, size), imageType, options, decoded, decodedType))
        return false;
    AdoptDecoded(std::move(decoded), decodedType);
    return true;
}

bool CxImage::Load(const char* path, DWORD imageType)
{
    std::vector<BYTE> bytes;
    std::size_t fileSize = 0;
    if (!ReadFileBytes(path, bytes, kMaxPictureFileBytes, fileSize)
        || bytes.size() > std::numeric_limits<DWORD>::max()) {
        Destroy();
        return false;
    }
    return Decode(bytes.data(), static_cast<DWORD>(bytes.size()), imageType);
}

bool CxImage::LoadResource(std::span<const BYTE> resource, DWORD imageType)
{
    return resource.size() <= std::numeric_limits<DWORD>::max()
        && Decode(resource.data(), static_cast<DWORD>(resource.size()), imageType);
}

bool CxImage::Save(const char* path, DWORD imageType) const
{
    EncodedBytes bytes;
    return IsValid() && EncodePicture(m_dib, m_alpha, imageType, bytes) && WriteFileBytes(path, bytes);
}

bool CxImage::Encode(BYTE*& buffer, long& size, DWORD imageType) const
{
    buffer = nullptr;
    size = 0;
    EncodedBytes bytes;
    if (!IsValid() || !EncodePicture(m_dib, m_alpha, imageType, bytes) || bytes.empty())
        return false;
    buffer = static_cast<BYTE*>(std::malloc(bytes.size()));
    if (buffer == nullptr)
        return false;
    std::memcpy(buffer, bytes.data(), bytes.size());
    size = static_cast<long>(bytes.size());
    return true;
}

void CxImage::FreeMemory(void* buffer)
{
    std::free(buffer);
}

bool CxImage::IppEncode(BYTE* buffer, int width, int height, int channels, int* length) const
{
    if (buffer == nullptr || length == nullptr || channels != 3 || width <= 0 || height <= 0)
        return false;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    const std::size_t capacity = rowBytes * static_cast<std::size_t>(height);
    EncodedBytes jpeg;
    if (!CompressJpeg(
            width, height, 3, [&](int y) { return static_cast<const BYTE*>(buffer + rowBytes * y); }, kJpegQuality,
            jpeg))
        return false;
    // The file replaces the pixels in their own buffer, which is all the room there is.
    if (jpeg.size() > capacity)
        return false;
    std::memcpy(buffer, jpeg.data(), jpeg.size());
    *length = static_cast<int>(jpeg.size());
    return true;
}

/*
 * Produces small versions of picture files, either as JPEG bytes or as a bitmap held by this
 * object. The two thumbnail readers use the path and type recorded by Startup, so it must be
 * called first, and they offer ReadHeadFirst one way to work from the file's head and one from the
 * whole file. The returned pointers lead into memory this object owns.
 */
#include "xImage.h"

#include "ImageCodecs.h"
#include "PictureThumbnails.h"

// The bytes belong to m_thumbnail: the caller must not free them, and the next call makes the
// pointer stale.
BYTE* CxImage::ReadIppThumb(int* length)
{
    m_thumbnail.clear();
    if (length != nullptr)
        *length = 0;
    EncodedBytes jpeg;
    int width = 0;
    int height = 0;
    const bool made = ReadHeadFirst(
        m_startupPath.c_str(), [&](InputBytes head) { return ThumbnailFromHead(head, jpeg, width, height); },
        [&](InputBytes whole) { return MakeThumbnailJpeg(whole, m_startupType, jpeg, width, height); });
    if (!made)
        return nullptr;
    m_thumbnail = std::move(jpeg);
    // The source size is recorded only on success; a failed call leaves the earlier values.
    m_srcWidth = static_cast<DWORD>(width);
    m_srcHeight = static_cast<DWORD>(height);
    if (length != nullptr)
        *length = static_cast<int>(m_thumbnail.size());
    return m_thumbnail.data();
}

BYTE* CxImage::ReadIppImage(
    const char* path, DWORD imageType, int maxSide, int& length, int& bitsOffset, ReducedJpegDecoder fastJpeg)
{
    std::vector<BYTE> bytes;
    std::size_t fileSize = 0;
    DecodedPicture reduced;
    DWORD decodedType = kImageTypeNone;
    if (!ReadFileBytes(path, bytes, kMaxPictureFileBytes, fileSize)
        || !DecodeReducedWith(fastJpeg, bytes, imageType, maxSide, reduced, decodedType)) {
        // A failure reports length 0 but keeps the held picture, unlike LoadFitted, which destroys
        // it.
        length = 0;
        return nullptr;
    }
    AdoptDecoded(std::move(reduced), decodedType);
    return HeldBitmap(length, bitsOffset);
}

bool CxImage::LoadFitted(const char* path, DWORD imageType, int side, const PictureBounds& bounds)
{
    std::vector<BYTE> bytes;
    std::size_t fileSize = 0;
    DecodedPicture reduced;
    DWORD decodedType = kImageTypeNone;
    if (!ReadFileBytes(path, bytes, kMaxPictureFileBytes, fileSize)
        || !DecodeReduced(bytes, imageType, side, reduced, decodedType, bounds)) {
        Destroy();
        return false;
    }
    AdoptDecoded(std::move(reduced), decodedType);
    return true;
}

BYTE* CxImage::ReadThumbBmp(int* length, int& bitsOffset, ReducedJpegDecoder fastJpeg)
{
    DecodedPicture thumbnail;
    // Starts as JPEG because the head route does not set a type; the whole-file route is given the
    // variable to fill in.
    DWORD decodedType = kImageTypeJpg;
    const bool made = ReadHeadFirst(
        m_startupPath.c_str(), [&](InputBytes head) { return DecodeThumbnailFromHead(head, thumbnail); },
        [&](InputBytes whole) { return DecodeThumbnail(whole, m_startupType, thumbnail, decodedType, fastJpeg); });
    // Stays 0 on failure, so the caller gets length 0 along with a null pointer, while bitsOffset
    // is left alone.
    int size = 0;
    BYTE* bitmap = nullptr;
    if (made) {
        AdoptDecoded(std::move(thumbnail), decodedType);
        bitmap = HeldBitmap(size, bitsOffset);
    }
    if (length != nullptr)
        *length = size;
    return bitmap;
}

// Exposes the bitmap's own block without copying: the pixels begin bitsOffset bytes in, and the
// pointer is good only while this bitmap is held.
BYTE* CxImage::HeldBitmap(int& length, int& bitsOffset)
{
    length = static_cast<int>(m_dib.BlockSize());
    bitsOffset = static_cast<int>(m_dib.BitsOffset());
    return m_dib.Block();
}

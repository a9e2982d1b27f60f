/*
 * Moves pictures between files or memory and the held bitmap. Loading reads bytes, decodes them
 * into a separate DecodedPicture and hands that to AdoptDecoded; BMP files of one known layout
 * skip the decoder and are read straight into pixel memory. Saving encodes the bitmap and its
 * alpha, and some variants carry over metadata from another file after fitting it to the pixels
 * being written. Startup only records a type and a path for reads that come later.
 */
#include "xImage.h"

#include "ExifFitting.h"
#include "FileBytes.h"
#include "FileSystem.h"
#include "ImageCodecs.h"
#include "JpegCodec.h"
#include "JpegHead.h"
#include "JpegMetadata.h"
#include "PictureRewrite.h"
#include "Unicode.h"

#include "Codecs.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Metadata sits in the head of a JPEG file; the whole file is read only when its head reaches past this.
constexpr std::size_t kMetadataHeadBytes = 256 * 1024;

// Returns the metadata markers of a JPEG file, or an empty list when it can't be read, so callers
// can save without metadata instead of failing.
std::vector<JpegMarker> ReadJpegMetadata(const char* path)
{
    std::vector<BYTE> bytes;
    std::size_t fileSize = 0;
    if (!ReadFileBytes(path, bytes, kMetadataHeadBytes, fileSize))
        return {};
    // The second read happens only if the first was cut short and the head did not end within it.
    // A 200 KiB file is already complete after the first read; a 5 MiB file is read again only
    // when its head runs past 256 KiB.
    if (bytes.size() < fileSize && !ScanJpegHead(bytes).complete
        && !ReadFileBytes(path, bytes, kMaxPictureFileBytes, fileSize))
        return {};
    return JpegMetadataMarkers(bytes);
}

// The picture is written as the program shows it, upright: its Exif must no longer ask other programs to turn
// it, and must describe these pixels.
std::vector<JpegMarker> MetadataFittedTo(const CDib& picture, const char* metadataSource)
{
    std::vector<JpegMarker> metadata = ReadJpegMetadata(metadataSource);
    FitExifMarkersToPicture(metadata, picture);
    return metadata;
}

} // namespace

void CxImage::Startup(DWORD imageType, const char* path, int /*readMode*/)
{
    // The read mode told the original library which read would follow; every read here works alike after it.
    m_startupType = imageType;
    // A null path is kept as an empty string, because the thumbnail readers later call c_str() on
    // it.
    m_startupPath = path != nullptr ? path : "";
}

bool CxImage::Decode(const BYTE* buffer, DWORD size, DWORD imageType)
{
    DecodeOptions options;
    options.frame = m_frame;
    return DecodeWith(buffer, size, imageType, options);
}

bool CxImage::DecodeWith(const BYTE* buffer, DWORD size, DWORD imageType, const DecodeOptions& options)
{
    // The old picture goes before the input is even checked, so a failed decode never leaves the
    // previous picture looking like the result.
    Destroy();
    m_frameCount = 0;
    if (buffer == nullptr || size == 0)
        return false;
    DecodedPicture decoded;
    DWORD decodedType = kImageTypeNone;
    if (!DecodePicture(InputBytes(buffer, size), imageType, options, decoded, decodedType))
        return false;
    AdoptDecoded(std::move(decoded), decodedType);
    return true;
}

bool CxImage::Load(const char* path, DWORD imageType)
{
    // The direct BMP read is only a shortcut: when it refuses the file or fails, the general
    // decoder below reads the file again from the start.
    if (imageType == kImageTypeBmp && LoadOwnBmp(path))
        return true;
    return LoadReduced(path, imageType, 0);
}

bool CxImage::LoadReduced(const char* path, DWORD imageType, int minSide)
{
    std::vector<BYTE> bytes;
    std::size_t fileSize = 0;
    // DecodeWith takes its size as a DWORD, so a longer buffer is refused here and not cut short
    // by the cast. The picture is destroyed on this path too, to match what a failed decode leaves
    // behind.
    if (!ReadFileBytes(path, bytes, kMaxPictureFileBytes, fileSize)
        || bytes.size() > std::numeric_limits<DWORD>::max()) {
        Destroy();
        return false;
    }
    DecodeOptions options;
    options.frame = m_frame;
    options.reduceToSide = minSide;
    return DecodeWith(bytes.data(), static_cast<DWORD>(bytes.size()), imageType, options);
}

bool CxImage::LoadOwnBmp(const char* path)
{
    const CPictureFileHandle file(path);
    std::array<BYTE, kBmpHeadSize> head{};
    // Reading the head also moves the file on to the pixels, which the later ReadFully takes from
    // that position.
    if (!file.IsOpen() || !ReadFully(file.Handle(), head.data(), head.size()))
        return false;
    const auto size = OwnBmpSize(head, file.Size());
    if (!size)
        return false;
    const auto [width, height] = *size;
    DecodedPicture decoded;
    // A picture of the same size is read over in its own memory, which costs no fresh pages.
    if (m_dib.IsValid() && m_dib.Bpp() == 24 && m_dib.Width() == width && m_dib.Height() == height)
        decoded.dib = std::move(m_dib);
    else if (!decoded.dib.CreateForOverwrite(width, height, 24))
        return false;
    // Must come after the bitmap was moved into decoded, or the memory to be reused would be
    // released here. From this point a failed read leaves no picture, while the earlier returns
    // keep the old one.
    Destroy();
    // The block size less the offset of the bits is the byte count of all rows. They land in place
    // unconverted, so the file's row layout has to equal the bitmap's.
    if (!ReadFully(file.Handle(), decoded.dib.Bits(), decoded.dib.BlockSize() - decoded.dib.BitsOffset()))
        return false;
    decoded.sourceWidth = width;
    decoded.sourceHeight = height;
    AdoptDecoded(std::move(decoded), kImageTypeBmp);
    return true;
}

bool CxImage::LoadResource(std::span<const BYTE> resource, DWORD imageType)
{
    // An oversized resource is turned down before Decode runs, so the held picture survives; an
    // empty one reaches Decode, which drops the picture and returns false.
    return resource.size() <= std::numeric_limits<DWORD>::max()
        && Decode(resource.data(), static_cast<DWORD>(resource.size()), imageType);
}

bool CxImage::Save(const char* path, DWORD imageType) const
{
    EncodedBytes bytes;
    // The order matters: the file is written only once the whole picture has been encoded.
    return IsValid() && EncodePicture(m_dib, m_alpha, imageType, bytes) && WriteFileBytes(path, bytes);
}

bool CxImage::SaveJpegWithMetadataOf(const char* path, const char* metadataSource) const
{
    return SaveJpegWithMetadataOf(path, metadataSource, kJpegQuality);
}

bool CxImage::SaveJpegWithMetadataOf(const char* path, const char* metadataSource, int quality) const
{
    if (!IsValid() || path == nullptr || *path == '\0')
        return false;
    // The metadata is in memory before the output is opened, so both paths may name the same file.
    const std::vector<JpegMarker> metadata = MetadataFittedTo(m_dib, metadataSource);
    CReplacingFile file(Utf8ToCString(path));
    const JpegByteSink toFile = [&file](std::span<const BYTE> bytes) { return file.Write(bytes.data(), bytes.size()); };
    // The encoder hands its bytes to the file as it goes, so Commit runs only after the encoding
    // has succeeded.
    return EncodeJpeg(m_dib, toFile, metadata, JpegMarkerPlace::InsteadOfJfifHeader, quality) && file.Commit();
}

bool CxImage::SaveKeepingMetadataOf(const char* path, DWORD imageType, const char* original) const
{
    if (imageType == kImageTypeJpg)
        return SaveJpegWithMetadataOf(path, original);
    std::vector<BYTE> originalBytes;
    std::size_t fileSize = 0;
    // Without a readable original there is nothing to keep.
    if (!ReadFileBytes(original, originalBytes, kMaxPictureFileBytes, fileSize))
        originalBytes.clear();
    EncodedBytes bytes;
    return IsValid() && EncodeKeepingMetadataOf(m_dib, m_alpha, imageType, originalBytes, bytes)
        && WriteFileBytes(path, bytes);
}

bool CxImage::SavePngWithExifOf(const char* path, const char* exifSource) const
{
    if (!IsValid() || path == nullptr || *path == '\0')
        return false;
    const std::vector<JpegMarker> metadata = MetadataFittedTo(m_dib, exifSource);
    EncodedBytes bytes;
    // Encoding finishes before the output file is opened, so a picture that can't be encoded
    // leaves the file at path untouched.
    if (!EncodePngWithExif(m_dib, m_alpha, ExifTiffOf(metadata), bytes))
        return false;
    CReplacingFile file(Utf8ToCString(path));
    return file.Write(bytes.data(), bytes.size()) && file.Commit();
}

bool CxImage::Encode(BYTE*& buffer, long& size, DWORD imageType) const
{
    buffer = nullptr;
    size = 0;
    EncodedBytes bytes;
    if (!IsValid() || !EncodePicture(m_dib, m_alpha, imageType, bytes) || bytes.empty())
        return false;
    // Allocated with malloc because FreeMemory releases it with free; the caller owns the buffer
    // and must give it back that way.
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

// Encodes the caller's own pixels, not the held picture: packed rows of 3 bytes per pixel,
// replaced by the JPEG on success.
bool CxImage::IppEncode(BYTE* buffer, int width, int height, int channels, int* length) const
{
    if (buffer == nullptr || length == nullptr || channels != 3 || width <= 0 || height <= 0)
        return false;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    // For 100 x 50 pixels a row takes 300 bytes and the buffer holds 15000, which the finished
    // JPEG may not exceed.
    const std::size_t capacity = rowBytes * static_cast<std::size_t>(height);
    EncodedBytes jpeg;
    if (!CompressJpeg(
            width, height, 3, [&](int y) { return static_cast<const BYTE*>(buffer + rowBytes * y); }, kJpegQuality,
            jpeg))
        return false;
    // The file replaces the pixels in their own buffer, which is all the room there is.
    if (jpeg.size() > capacity)
        return false;
    // The encoder reads its rows from this buffer, so the JPEG is built elsewhere and copied only
    // at the end. On any failure the pixels and *length stay as they were.
    std::memcpy(buffer, jpeg.data(), jpeg.size());
    *length = static_cast<int>(jpeg.size());
    return true;
}

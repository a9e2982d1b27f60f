#include "EditedPictureFile.h"

#include "FileSystem.h"
#include "JpegMetadata.h"

#include <memory>
#include <span>
#include <string>

bool SaveEditedPicture(const CxImage& picture, DWORD imageType, const CString& target, const CString& metadataSource)
{
    BYTE* buffer = nullptr;
    long size = 0;
    if (!picture.Encode(buffer, size, imageType))
        return false;
    const std::unique_ptr<BYTE, void (*)(void*)> encoded(buffer, &CxImage::FreeMemory);
    std::span<const BYTE> bytes(encoded.get(), static_cast<std::size_t>(size));
    std::string original;
    if (imageType == kImageTypeJpg && ReadWholeFile(metadataSource, original)) {
        const auto joined
            = WithJpegMetadataOf(std::span(reinterpret_cast<const BYTE*>(original.data()), original.size()), bytes);
        return WriteWholeFileAtomically(target, std::string(joined.begin(), joined.end()));
    }
    return WriteWholeFileAtomically(target, std::string(bytes.begin(), bytes.end()));
}

#pragma once
// An Exif block (the TIFF structure that follows "Exif\0\0" in a JPEG's APP1 segment, or fills PNG's eXIf
// chunk), brought in line with its picture when the picture changes: the Orientation tag, the pixel dimensions
// and the embedded thumbnail. Entries change where they stand; what has to grow (an Orientation tag the block
// lacks, a larger thumbnail) goes to the end of the block, so that every offset in it stays valid.

#include "Orientation.h"
#include "WinTypes.h"

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

class CExifBlock {
public:
    // None when the bytes are no TIFF structure with a readable first directory.
    static std::optional<CExifBlock> Parse(std::span<const BYTE> tiff);
    // A block holding nothing but the Orientation tag, for a picture that had no Exif.
    static CExifBlock WithOrientationOnly(Orientation orientation);

    const std::vector<BYTE>& Bytes() const { return m_tiff; }
    // Upright when the block has no Orientation tag.
    Orientation GetOrientation() const;
    void SetOrientation(Orientation orientation);
    // The block says no more than WithOrientationOnly says.
    bool HoldsOnlyOrientation() const;
    // Writes the size into the dimension tags the block has: the Exif directory's pixel dimensions, the first
    // directory's image width and length.
    void SetPixelSize(int width, int height);
    // The embedded JPEG thumbnail; empty when there is none.
    std::span<const BYTE> Thumbnail() const;
    // False, changing nothing, when the block has no thumbnail to replace.
    bool ReplaceThumbnail(std::span<const BYTE> jpeg);
    void DropThumbnail();

private:
    CExifBlock(std::vector<BYTE> tiff, bool bigEndian) : m_tiff(std::move(tiff)), m_bigEndian(bigEndian) {}

    void Put16(std::size_t at, std::uint16_t value);
    void Put32(std::size_t at, std::uint32_t value);
    // Writes a SHORT or LONG entry's value, widening a SHORT that cannot hold it.
    void PutEntryNumber(std::size_t entry, std::uint32_t value);
    // Copies the first directory to the end of the block with one entry more.
    void AddToFirstDirectory(std::uint16_t tag, std::uint16_t value);
    // Cuts the embedded thumbnail off when it is the last thing in the block.
    void CutTrailingThumbnail();

    std::vector<BYTE> m_tiff;
    bool m_bigEndian = false;
};

#pragma once
// Reading the directories of a TIFF structure in place, as an Exif block holds one: every read is checked
// against the bytes, so a malformed block gives "none", never a read outside it.

#include "Orientation.h"
#include "WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace exif_tag {
constexpr std::uint16_t kImageWidth = 0x100;
constexpr std::uint16_t kImageLength = 0x101;
constexpr std::uint16_t kOrientation = 0x112;
constexpr std::uint16_t kThumbnailOffset = 0x201;
constexpr std::uint16_t kThumbnailLength = 0x202;
constexpr std::uint16_t kExifDirectory = 0x8769;
constexpr std::uint16_t kPixelXDimension = 0xA002;
constexpr std::uint16_t kPixelYDimension = 0xA003;
} // namespace exif_tag

namespace tiff_format {
constexpr std::uint16_t kShort = 3;
constexpr std::uint16_t kLong = 4;
} // namespace tiff_format

class CTiffView {
public:
    static constexpr std::size_t kHeaderSize = 8;
    static constexpr std::size_t kEntrySize = 12;

    // A view that is not valid when the bytes do not start as a TIFF structure does.
    explicit CTiffView(std::span<const BYTE> tiff);

    bool IsValid() const { return m_valid; }
    bool IsBigEndian() const { return m_bigEndian; }
    std::span<const BYTE> Bytes() const { return m_tiff; }

    std::optional<std::uint16_t> U16(std::size_t at) const;
    std::optional<std::uint32_t> U32(std::size_t at) const;

    // The first directory (IFD0), when its entries and its link to the next one lie inside the bytes.
    std::optional<std::size_t> FirstDirectory() const;
    // The directory that the first one links to (IFD1, the thumbnail's), checked as FirstDirectory is.
    std::optional<std::size_t> ThumbnailDirectory() const;
    // The directory that an entry of the first directory points to (the Exif directory), checked the same way.
    std::optional<std::size_t> LinkedDirectory(std::uint16_t tag) const;
    // The number of entries of a directory that lies whole inside the bytes.
    std::optional<std::uint16_t> EntryCount(std::size_t directory) const;
    // Where the entry of the tag stands in the directory.
    std::optional<std::size_t> FindEntry(std::size_t directory, std::uint16_t tag) const;
    // The SHORT or LONG value of an entry.
    std::optional<std::uint32_t> EntryNumber(std::size_t entry) const;
    // Where the directory's link to the next directory stands.
    std::optional<std::size_t> NextLinkOf(std::size_t directory) const;

    // Upright when there is no Orientation tag.
    Orientation GetOrientation() const;
    // The embedded JPEG thumbnail, checked to lie inside and to start as a JPEG; empty when there is none.
    std::span<const BYTE> Thumbnail() const;

private:
    std::optional<std::size_t> CheckedDirectory(std::optional<std::uint32_t> offset) const;

    std::span<const BYTE> m_tiff;
    bool m_bigEndian = false;
    bool m_valid = false;
};

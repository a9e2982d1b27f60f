#pragma once
// CExifReader: reads a JPEG file's marker segments ("sections") up to its first scan from an open file and
// decodes the Exif block of the APP1 segment, the comment segment and the frame header into an ExifInfo.
// The marker syntax is that of JPEG (ITU T.81), the Exif block the Exif 2.x / TIFF 6.0 directory format.
//
// Every offset and count in the block is checked against the segment before it is read; directories are
// followed at most kMaxDirectoryDepth deep and each at most once, so linked or looping directories end; and
// together they hold no more entries than the block has room for, so overlapping ones end soon too.

#include "ExifInfo.h"
#include "WinTypes.h"

#include <cstddef>
#include <cstdio>
#include <memory>
#include <set>
#include <span>
#include <vector>

class CExifReader {
public:
    static constexpr int kMaxSections = 20;
    static constexpr int kMaxDirectoryDepth = 8;
    // The pseudo section that holds the image data after the start of scan.
    static constexpr int kImageDataMarker = 0x123;

    // Fills the caller's record, or, when info is null, a zeroed record of its own.
    explicit CExifReader(ExifInfo* info);
    CExifReader(const CExifReader&) = delete;
    CExifReader& operator=(const CExifReader&) = delete;
    ~CExifReader();

    // Flags: bit 0 (1) decodes the Exif block and the comment; bit 1 (2) also reads the rest of the file as
    // the image-data section. True when the sections up to the first start of scan were read.
    bool ReadJpegSections(std::FILE* file, int flags);

    ExifInfo* GetInfo() const { return m_info; }
    // The text of the last failure, empty when there was none.
    const char* GetErrorText() const { return m_errorText; }
    int GetSectionCount() const { return m_sectionCount; }
    int GetSectionMarker(int index) const { return m_sections[index].marker; }

private:
    struct Section {
        // The whole segment, its two length bytes first.
        std::vector<BYTE> data;
        int marker = 0;
        unsigned size = 0;
    };

    // The main directory (IFD0) and those below it describe the picture; the one its next link leads to
    // (IFD1) describes the thumbnail, and only the thumbnail's offset and length are taken from there.
    enum class DirectoryRole { Picture, Thumbnail };

    bool DecodeExifBlock(std::span<const BYTE> block, unsigned segmentSize);
    bool ReadDirectory(std::size_t start, std::span<const BYTE> tiff, int depth, DirectoryRole role);
    // The record's fields that a tag fills.
    void StoreValue(int tag, int format, std::span<const BYTE> value);
    double ConvertValue(std::span<const BYTE> value, int format) const;
    void ReadComment(const Section& section);
    void ReadFrameHeader(const Section& section);
    bool ReadImageData(std::FILE* file);
    void Fail(const char* text);
    void Discard();

    std::uint16_t Get16(const BYTE* p) const;
    std::uint32_t Get32(const BYTE* p) const;

    ExifInfo* m_info;
    char m_errorText[256] = {};
    int m_largestDimension = 0;
    // 0 Intel ("II", little-endian), 1 Motorola ("MM", big-endian).
    int m_byteOrder = 0;
    Section m_sections[kMaxSections];
    int m_sectionCount = 0;
    std::unique_ptr<ExifInfo> m_ownedInfo;
    bool m_haveComment = false;
    std::set<std::size_t> m_visitedDirectories;
    // The entries the block's directories may still hold: directories that share their bytes could otherwise
    // make a block of 64 KB read tens of millions of entries.
    std::size_t m_entriesLeft = 0;
};

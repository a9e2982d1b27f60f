/*
 * Walks a JPEG file marker by marker, keeps segments in a fixed table and turns the frame header,
 * the comment and the Exif block into fields of one ExifInfo. ReadJpegSections drives the walk;
 * for an Exif segment DecodeExifBlock sets the byte order, ReadDirectory recurses through the
 * linked directories, and StoreValue writes single values converted by ConvertValue. Get16 and
 * Get32 depend on m_byteOrder, so it must be set before a directory is read. The thumbnail pointer
 * refers to bytes held in the section table, so a decoded Exif segment has to stay there. A failed
 * Exif block leaves an error text but does not stop the walk.
 */
#include "ExifReader.h"

#include "Log.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace {

constexpr int kMarkerEndOfImage = 0xD9;
constexpr int kMarkerStartOfScan = 0xDA;
constexpr int kMarkerJfif = 0xE0;
constexpr int kMarkerExif = 0xE1;
constexpr int kMarkerComment = 0xFE;
// The seventh 0xFF in a row before a marker code ends the reading; up to six are skipped.
constexpr int kMaxPadding = 7;
constexpr std::size_t kEntrySize = 12;

constexpr int kFlagDecodeExif = 1;
constexpr int kFlagReadImage = 2;

// Orientations 5 to 8 turn the picture a quarter: rows become columns.
constexpr int kFirstTransposingOrientation = 5;

// Bytes of one component of each format code 0..12.
constexpr unsigned kFormatBytes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};

// ReadDirectory handles the two thumbnail tags and the two directory links itself, and StoreValue
// handles the others. A tag added here has no effect until one of those switches has a case for
// it.
enum ExifTag : int {
    kTagThumbnailOffset = 0x201,
    kTagThumbnailLength = 0x202,
    kTagMake = 0x10F,
    kTagModel = 0x110,
    kTagOrientation = 0x112,
    kTagXResolution = 0x11A,
    kTagYResolution = 0x11B,
    kTagResolutionUnit = 0x128,
    kTagExposureTime = 0x829A,
    kTagFNumber = 0x829D,
    kTagExifDirectory = 0x8769,
    kTagExposureProgram = 0x8822,
    kTagIsoEquivalent = 0x8827,
    kTagExifVersion = 0x9000,
    kTagDateTimeOriginal = 0x9003,
    kTagCompressedBitsPerPixel = 0x9102,
    kTagShutterSpeed = 0x9201,
    kTagAperture = 0x9202,
    kTagBrightness = 0x9203,
    kTagExposureBias = 0x9204,
    kTagMaxAperture = 0x9205,
    kTagSubjectDistance = 0x9206,
    kTagMeteringMode = 0x9207,
    kTagLightSource = 0x9208,
    kTagFlash = 0x9209,
    kTagFocalLength = 0x920A,
    kTagUserComment = 0x9286,
    kTagPixelXDimension = 0xA002,
    kTagPixelYDimension = 0xA003,
    kTagInteroperabilityDirectory = 0xA005,
    kTagFocalPlaneXResolution = 0xA20E,
    kTagFocalPlaneYResolution = 0xA20F,
    kTagFocalPlaneUnit = 0xA210,
    kTagWhiteBalance = 0xA403,
};

// Numbers from the block may be anything: out-of-range values are clamped rather than converted undefined.
int ToInt(double value)
{
    // Comparisons with NaN are false, so clamp would not bound it and the cast would be undefined;
    // it has to be caught first. A value of 1e12 becomes 2147483647.
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(value, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// Negative numbers become 0, which ReadDirectory takes as "no thumbnail" when it is an offset or a
// length.
std::uint32_t ToUnsigned(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<std::uint32_t>(std::clamp(value, 0.0, static_cast<double>(UINT32_MAX)));
}

// Only finite values need the clamp, because converting a finite double beyond the float range is
// undefined. Infinity and NaN pass through as they are, so fields filled from here may hold them.
float ToFloat(double value)
{
    if (std::isfinite(value))
        value = std::clamp(value, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX));
    return static_cast<float>(value);
}

// True for 0xC0 to 0xCF except 0xC4, 0xC8 and 0xCC, which lie in the same range but do not start a
// frame: 0xC4 holds Huffman tables, for instance. Reading one of those as a frame header would
// overwrite the picture size with unrelated bytes.
bool IsFrameHeader(int marker)
{
    return (marker >= 0xC0 && marker <= 0xC3) || (marker >= 0xC5 && marker <= 0xC7)
        || (marker >= 0xC9 && marker <= 0xCB) || (marker >= 0xCD && marker <= 0xCF);
}

// A resolution unit code as inches; other codes leave the field as it was.
void StoreUnit(double code, float& field)
{
    // The field receives the length of one unit in inches, so a count of units times the field
    // gives inches. Codes 1 and 2 are both taken as inches.
    switch (ToInt(code)) {
    case 1:
    case 2:
        field = 1.0f;
        break;
    case 3:
        field = 0.3937007874f;
        break;
    case 4:
        field = 0.03937007874f;
        break;
    case 5:
        field = 0.00003937007874f;
        break;
    default:
        break;
    }
}

// Copies text of at most `limit` characters, stopping at a NUL, and terminates it.
void CopyText(char* field, std::span<const BYTE> value, std::size_t limit)
{
    // The limit leaves out the terminator, so the field needs room for limit + 1 characters. The
    // value need not hold a NUL, as its own size also ends the loop; an empty value gives an empty
    // string.
    std::size_t count = 0;
    while (count < limit && count < value.size() && value[count] != 0) {
        field[count] = static_cast<char>(value[count]);
        ++count;
    }
    field[count] = '\0';
}

// Takes the limit from the array itself and keeps one place for the terminator: a field of 32
// receives at most 31 characters.
template <std::size_t N>
void CopyText(char (&field)[N], std::span<const BYTE> value)
{
    CopyText(field, value, N - 1);
}

} // namespace

// m_info is never null after construction, so the other methods use it unchecked. A caller's
// record is not owned here and must outlive the reader's use of it.
CExifReader::CExifReader(ExifInfo* info) : m_info(info)
{
    if (m_info == nullptr) {
        m_ownedInfo = std::make_unique<ExifInfo>();
        m_info = m_ownedInfo.get();
    }
}

CExifReader::~CExifReader() = default;

// Keeps only the latest text and cuts it to the buffer. An unusable orientation is reported here
// too while decoding goes on, so a text alone does not mean that the reading returned false.
void CExifReader::Fail(const char* text)
{
    std::snprintf(m_errorText, sizeof(m_errorText), "%s", text);
}

// Drops the newest section and releases its bytes, so the next segment reuses the slot. Call it
// only right after a section was added and while nothing points into its data.
void CExifReader::Discard()
{
    --m_sectionCount;
    m_sections[m_sectionCount] = Section{};
}

// Builds the number byte by byte, so p needs no alignment and the machine's own byte order does
// not matter. The bytes 2A 00 give 42 in Intel order, 00 2A give 42 in Motorola order. The caller
// makes sure that two bytes are there.
std::uint16_t CExifReader::Get16(const BYTE* p) const
{
    return m_byteOrder == 0 ? static_cast<std::uint16_t>(p[0] | p[1] << 8)
                            : static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

// The byte order decides both which half comes first and how Get16 reads each half. In Intel order
// 12 00 00 00 has the low half 0x12 and the high half 0, giving 18.
std::uint32_t CExifReader::Get32(const BYTE* p) const
{
    const std::uint32_t low = Get16(m_byteOrder == 0 ? p : p + 2);
    const std::uint32_t high = Get16(m_byteOrder == 0 ? p + 2 : p);
    return high << 16 | low;
}

// Reads one segment per round until the start of scan, the only way to a true result. The width
// and height are swapped there and not in ReadFrameHeader, because the Exif segment and the frame
// header may come in either order and both are known only by then. Sections and record fields
// gathered before a failure stay in place.
bool CExifReader::ReadJpegSections(std::FILE* file, int flags)
{
    if (file == nullptr || std::fgetc(file) != 0xFF || std::fgetc(file) != 0xD8)
        return false;
    for (;;) {
        if (m_sectionCount >= kMaxSections) {
            Fail("Too many sections in jpg file");
            return false;
        }
        int marker = 0;
        for (int padding = 0;; ++padding) {
            marker = std::fgetc(file);
            if (marker != 0xFF)
                break;
            // This return, like the one for an end-of-image marker, only writes to the log and
            // leaves the error text as it was.
            if (padding + 1 >= kMaxPadding) {
                LogTrace("too many padding bytes");
                return false;
            }
        }
        const int high = std::fgetc(file);
        const int low = high == EOF ? EOF : std::fgetc(file);
        if (marker == EOF || low == EOF) {
            Fail("Premature end of file?");
            return false;
        }
        // The length counts its own two bytes, so less than 2 is impossible and would make the
        // length - 2 below wrap around. The bytes 00 10 mean 16: fourteen more are read.
        const unsigned length = static_cast<unsigned>(high << 8 | low);
        if (length < 2) {
            Fail("invalid marker");
            return false;
        }
        Section& section = m_sections[m_sectionCount];
        try {
            section.data.resize(length);
        } catch (const std::bad_alloc&) {
            Fail("Could not allocate memory");
            return false;
        }
        // The length bytes are put back in front, so the payload starts at index 2 in all segments
        // read here.
        section.data[0] = static_cast<BYTE>(high);
        section.data[1] = static_cast<BYTE>(low);
        section.marker = marker;
        section.size = length;
        // The section counts from here on, before its payload is read, so Discard can remove it
        // below and a cut-off segment stays in the table after the failure.
        ++m_sectionCount;
        if (std::fread(section.data.data() + 2, 1, length - 2, file) != length - 2) {
            Fail("Premature end of file?");
            return false;
        }

        if (IsFrameHeader(marker)) {
            ReadFrameHeader(section);
        } else if (marker == kMarkerEndOfImage) {
            LogTrace("No image in jpeg!");
            return false;
        } else if (marker == kMarkerStartOfScan) {
            // The frame header gives the stored size; the program shows the picture turned as its Exif says.
            if (m_info->orientation >= kFirstTransposingOrientation)
                std::swap(m_info->width, m_info->height);
            return (flags & kFlagReadImage) == 0 || ReadImageData(file);
        } else if (marker == kMarkerJfif) {
            // Giving the slot back leaves more of the kMaxSections places for segments that are
            // kept.
            Discard();
        } else if (marker == kMarkerExif) {
            // Other data also travels under this marker, XMP for example, so the name at the start
            // decides. A block that is tried stays in the table even when decoding fails, since
            // the record may already point to a thumbnail inside it.
            const std::span<const BYTE> block(section.data.data() + 2, length - 2);
            if ((flags & kFlagDecodeExif) != 0 && block.size() >= 4 && std::memcmp(block.data(), "Exif", 4) == 0)
                m_info->isExif = DecodeExifBlock(block, length);
            else
                Discard();
        } else if (marker == kMarkerComment) {
            // Only the first comment segment is used; later ones are dropped so that they neither
            // replace its text nor take up slots.
            if ((flags & kFlagDecodeExif) != 0 && !m_haveComment) {
                ReadComment(section);
                m_haveComment = true;
            } else {
                Discard();
            }
        }
    }
}

// Expects the file position just after the start-of-scan segment and stores everything from there
// to the end of the file as one pseudo section. The size comes from seeking to the end and back,
// so the file must be seekable.
bool CExifReader::ReadImageData(std::FILE* file)
{
    // The image data takes one more slot; a table already full cannot hold it.
    if (m_sectionCount >= kMaxSections) {
        Fail("Too many sections in jpg file");
        return false;
    }
    const long start = std::ftell(file);
    if (start < 0 || std::fseek(file, 0, SEEK_END) != 0) {
        Fail("could not read the rest of the image");
        return false;
    }
    const long end = std::ftell(file);
    if (end < start || std::fseek(file, start, SEEK_SET) != 0) {
        Fail("could not read the rest of the image");
        return false;
    }
    Section& section = m_sections[m_sectionCount];
    const auto size = static_cast<std::size_t>(end - start);
    try {
        section.data.resize(size);
    } catch (const std::bad_alloc&) {
        Fail("could not allocate data for entire image");
        return false;
    }
    // This marker is larger than a byte, so it cannot be mistaken for one read from the file.
    // Unlike the other sections, this one has no length bytes in front.
    section.marker = kImageDataMarker;
    section.size = static_cast<unsigned>(size);
    ++m_sectionCount;
    if (std::fread(section.data.data(), 1, size, file) != size) {
        Fail("could not read the rest of the image");
        return false;
    }
    return true;
}

// Indexes count from the two length bytes, so the precision is at 2 and the height starts at 3.
// Height bytes 0B B8 give 3000 and width bytes 0F A0 give 4000. A segment too short for the
// component count at 7 leaves the record untouched.
void CExifReader::ReadFrameHeader(const Section& section)
{
    // Precision, height, width and component count follow the length bytes.
    if (section.size < 8)
        return;
    const BYTE* data = section.data.data();
    m_info->height = data[3] << 8 | data[4];
    m_info->width = data[5] << 8 | data[6];
    m_info->isColor = data[7] == 3 ? 1 : 0;
    m_info->process = section.marker;
}

void CExifReader::ReadComment(const Section& section)
{
    // The end is capped at the field's size while copying starts at 2, so at most 998 characters
    // are written and the terminator still fits.
    std::size_t end = std::min<std::size_t>(section.size, sizeof(m_info->comments));
    // Writers that store the comment as a C string leave its terminating zero in the segment.
    while (end > 2 && section.data[end - 1] == 0)
        --end;
    std::size_t out = 0;
    for (std::size_t i = 2; i < end; ++i) {
        const BYTE c = section.data[i];
        // Drops the CR of a CR LF pair, leaving one line feed; a CR on its own becomes '?' below.
        if (c == '\r' && i + 1 < section.size && section.data[i + 1] == '\n')
            continue;
        const bool printable = c >= 0x20 && c < 0x7F;
        m_info->comments[out++] = printable || c == '\n' || c == '\t' ? static_cast<char>(c) : '?';
    }
    m_info->comments[out] = '\0';
}

// Prepares the state for one block, checks its header and then reads the directories. False means
// that a check failed somewhere, but fields stored before that point keep their values.
bool CExifReader::DecodeExifBlock(std::span<const BYTE> block, unsigned segmentSize)
{
    m_info->flashUsed = 0;
    m_info->comments[0] = '\0';
    m_largestDimension = 0;
    m_visitedDirectories.clear();
    // Each entry takes 12 bytes, so a block of 1200 bytes may yield at most 100 entries over all
    // its directories together.
    m_entriesLeft = block.size() / kEntrySize;

    if (block.size() < 6 || std::memcmp(block.data(), "Exif\0\0", 6) != 0) {
        Fail("Incorrect Exif header");
        return false;
    }
    if (block.size() >= 8 && std::memcmp(block.data() + 6, "II", 2) == 0) {
        m_byteOrder = 0;
    } else if (block.size() >= 8 && std::memcmp(block.data() + 6, "MM", 2) == 0) {
        m_byteOrder = 1;
    } else {
        Fail("Invalid Exif alignment marker.");
        return false;
    }
    // The 14 bytes are the six of the Exif name plus the eight of the TIFF header. The number 42
    // is read in the byte order just set, so a wrong order mark shows up here.
    if (block.size() < 14 || Get16(block.data() + 8) != 42) {
        Fail("Invalid Exif start (1)");
        return false;
    }
    // The TIFF block starts after "Exif\0\0" and holds the bytes that really follow in the segment.
    const std::span<const BYTE> tiff = block.subspan(6, std::min<std::size_t>(segmentSize - 8, block.size() - 6));
    // Offsets count from the TIFF header, which is eight bytes long, so 8 is the first place a
    // directory can start. It is always read; the offset stated in the header adds a second
    // directory only when it is larger.
    if (!ReadDirectory(8, tiff, 0, DirectoryRole::Picture))
        return false;
    const std::uint32_t firstDirectory = Get32(block.data() + 10);
    if (firstDirectory > 8 && !ReadDirectory(firstDirectory, tiff, 0, DirectoryRole::Picture))
        return false;
    // This waits until all directories are read because the pixel sizes, the unit and the
    // resolution may come in any order. With 3000 pixels, a unit of 1 inch and 6000 pixels per
    // unit the width is 0.5 inch. The test also keeps the division from having a zero divisor.
    if (m_info->focalPlaneXRes != 0.0f)
        m_info->ccdWidth
            = ToFloat(static_cast<double>(m_largestDimension) * m_info->focalPlaneUnits / m_info->focalPlaneXRes);
    return true;
}

// Reads the entries at start, follows links to other directories by calling itself with depth + 1,
// and stores values as it goes. A failure in a linked directory is passed up and ends the whole
// decoding. Start and every offset inside count from the beginning of tiff.
bool CExifReader::ReadDirectory(std::size_t start, std::span<const BYTE> tiff, int depth, DirectoryRole role)
{
    // A directory reached twice (a loop of links) has given its values already.
    if (!m_visitedDirectories.insert(start).second)
        return true;
    if (depth > kMaxDirectoryDepth) {
        Fail("Maximum directory nesting exceeded");
        return false;
    }
    // The first test has to come first: with start beyond the end, the unsigned subtraction would
    // wrap to a huge number and pass.
    if (start > tiff.size() || tiff.size() - start < 2) {
        Fail("Illegally sized directory");
        return false;
    }
    const std::size_t count = Get16(tiff.data() + start);
    const std::size_t entriesEnd = start + 2 + kEntrySize * count;
    if (entriesEnd > tiff.size()) {
        Fail("Illegally sized directory");
        return false;
    }
    // The entries of a sound block lie apart from each other.
    if (count > m_entriesLeft) {
        Fail("Directory entries overlap");
        return false;
    }
    m_entriesLeft -= count;

    std::uint32_t thumbnailOffset = 0;
    std::uint32_t thumbnailLength = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const BYTE* entry = tiff.data() + start + 2 + kEntrySize * i;
        const int tag = Get16(entry);
        const int format = Get16(entry + 2);
        const std::uint64_t components = Get32(entry + 4);
        // The format indexes kFormatBytes, so it must be checked before the size is looked up.
        if (format > 12) {
            Fail("Illegal format code in EXIF dir");
            return false;
        }
        // The count is any 32-bit number; in 64 bits neither this product nor the sum with the
        // offset below can overflow and slip past the size check.
        const std::uint64_t byteCount = components * kFormatBytes[format];
        std::span<const BYTE> value(entry + 8, 4);
        // Up to four bytes sit in the entry itself, more are stored elsewhere and the entry holds
        // their offset. Two 16-bit numbers take 4 bytes and are inline; one fraction takes 8 and
        // is reached by offset.
        if (byteCount > 4) {
            const std::uint64_t offset = Get32(entry + 8);
            if (offset + byteCount > tiff.size()) {
                Fail("Illegal pointer offset value in EXIF.");
                return false;
            }
            value = tiff.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(byteCount));
        } else {
            value = value.first(static_cast<std::size_t>(byteCount));
        }

        switch (tag) {
        case kTagThumbnailOffset:
            thumbnailOffset = ToUnsigned(ConvertValue(value, format));
            break;
        case kTagThumbnailLength:
            thumbnailLength = ToUnsigned(ConvertValue(value, format));
            break;
        case kTagExifDirectory:
        case kTagInteroperabilityDirectory: {
            // The link is taken straight from the entry as 32 bits, whatever its format says.
            // Links of 8 or less are skipped without an error, others past the end fail. The
            // linked directory keeps the role of this one, so what lies below the thumbnail's
            // directory does not reach the picture's fields.
            const std::uint32_t link = Get32(entry + 8);
            if (link <= 8)
                break;
            if (link >= tiff.size()) {
                Fail("Illegal subdirectory link");
                return false;
            }
            if (!ReadDirectory(link, tiff, depth + 1, role))
                return false;
            break;
        }
        default:
            if (role == DirectoryRole::Picture)
                StoreValue(tag, format, value);
            break;
        }
    }

    // The link to the next directory; a directory that ends with the block has none.
    const std::uint32_t next = tiff.size() - entriesEnd >= 4 ? Get32(tiff.data() + entriesEnd) : 0;
    if (next != 0) {
        if (next >= tiff.size()) {
            Fail("Illegal subdirectory link");
            return false;
        }
        // The main directory's next one is the thumbnail's.
        if (!ReadDirectory(next, tiff, depth + 1, depth == 0 ? DirectoryRole::Thumbnail : role))
            return false;
    }
    // Checked after the loop because offset and length are separate entries in any order. A range
    // that does not fit is ignored without failing. Linked directories have finished by now, so
    // this directory's thumbnail replaces one found in them. The section array never moves, so the
    // pointer stays good while later segments are read.
    if (thumbnailOffset != 0 && thumbnailLength != 0
        && std::uint64_t{thumbnailOffset} + thumbnailLength <= tiff.size()) {
        m_info->thumbnailSize = thumbnailLength;
        m_info->thumbnailPointer = tiff.data() + thumbnailOffset;
    }
    return true;
}

// Called only for directories with the picture's role. Values are stored in the order they are
// met, so a repeated tag generally overwrites the earlier one; the cases that test for 0 or take a
// maximum differ.
void CExifReader::StoreValue(int tag, int format, std::span<const BYTE> value)
{
    const auto number = [&] { return ConvertValue(value, format); };
    ExifInfo& info = *m_info;
    switch (tag) {
    case kTagExifVersion:
        CopyText(info.version, value, 4);
        break;
    case kTagMake:
        CopyText(info.cameraMake, value);
        break;
    case kTagModel:
        CopyText(info.cameraModel, value);
        break;
    case kTagDateTimeOriginal:
        CopyText(info.dateTime, value);
        break;
    case kTagOrientation: {
        // The range is tested on the double, before conversion, so 0.5 or 9 is refused. The result
        // is 0 then, which the swap of width and height treats as not turned.
        const double orientation = number();
        if (orientation >= 1 && orientation <= 8) {
            info.orientation = ToInt(orientation);
        } else {
            Fail("Undefined rotation value");
            info.orientation = 0;
        }
        break;
    }
    case kTagFlash:
        // Only the lowest three bits count: 25 gives 1, while 24 and 16 give 0.
        info.flashUsed = (ToInt(number()) & 7) != 0 ? 1 : 0;
        break;
    case kTagFocalLength:
        info.focalLength = ToFloat(number());
        break;
    case kTagExposureTime:
        info.exposureTime = ToFloat(number());
        break;
    case kTagShutterSpeed:
        // The shutter speed is a base-2 logarithm: 7 gives 1/128 second. It only fills a gap, and
        // the exposure time tag overwrites it without a test, so a non-zero exposure time wins in
        // either order.
        if (info.exposureTime == 0.0f)
            info.exposureTime = ToFloat(1.0 / std::exp2(number()));
        break;
    case kTagFNumber:
        info.apertureFNumber = ToFloat(number());
        break;
    case kTagAperture:
    case kTagMaxAperture:
        // The aperture value is twice the base-2 logarithm of the f-number, so 6 gives 2 to the
        // power 3, f/8. As with the shutter speed, the direct f-number tag takes precedence.
        if (info.apertureFNumber == 0.0f)
            info.apertureFNumber = ToFloat(std::exp2(number() / 2));
        break;
    case kTagSubjectDistance:
        info.distance = ToFloat(number());
        break;
    case kTagExposureBias:
        info.exposureBias = ToFloat(number());
        break;
    case kTagLightSource:
        info.lightSource = ToInt(number());
        break;
    case kTagWhiteBalance:
        info.whiteBalance = ToInt(number());
        break;
    case kTagMeteringMode:
        info.meteringMode = ToInt(number());
        break;
    case kTagExposureProgram:
        info.exposureProgram = ToInt(number());
        break;
    case kTagIsoEquivalent: {
        const int iso = ToInt(number());
        // Numbers below 50 are scaled: 2 is stored as 400, while 50 stays 50. The product is made
        // as a double and clamped, so it cannot overflow an int.
        info.isoEquivalent = iso < 50 ? ToInt(iso * 200.0) : iso;
        break;
    }
    case kTagCompressedBitsPerPixel:
        info.compressionLevel = ToInt(number());
        break;
    case kTagFocalPlaneXResolution:
        info.focalPlaneXRes = ToFloat(number());
        break;
    case kTagFocalPlaneYResolution:
        info.focalPlaneYRes = ToFloat(number());
        break;
    case kTagFocalPlaneUnit:
        StoreUnit(number(), info.focalPlaneUnits);
        break;
    case kTagXResolution:
        info.xResolution = ToFloat(number());
        break;
    case kTagYResolution:
        info.yResolution = ToFloat(number());
        break;
    case kTagResolutionUnit:
        StoreUnit(number(), info.resolutionUnit);
        break;
    case kTagBrightness:
        info.brightness = ToFloat(number());
        break;
    case kTagPixelXDimension:
    case kTagPixelYDimension:
        // The larger of both dimensions is kept, so the sensor width comes out the same for
        // upright and lying pictures.
        m_largestDimension = std::max(m_largestDimension, ToInt(number()));
        break;
    case kTagUserComment: {
        // Trailing spaces are cut first, so a comment padded with blanks to a fixed size does not
        // fill the field.
        std::size_t length = value.size();
        while (length > 0 && value[length - 1] == ' ')
            --length;
        const std::span<const BYTE> text = value.first(length);
        if (text.size() >= 5 && std::memcmp(text.data(), "ASCII", 5) == 0) {
            // The character code name takes eight bytes, "ASCII" and three fillers. The text
            // starts at the first byte from 5 to 9 that is neither NUL nor a space, usually 8; if
            // there is none, the comment is left unchanged.
            for (std::size_t i = 5; i < 10 && i < text.size(); ++i) {
                if (text[i] != 0 && text[i] != ' ') {
                    CopyText(info.comments, text.subspan(i), 199);
                    break;
                }
            }
        } else {
            CopyText(info.comments, text, 199);
        }
        break;
    }
    default:
        break;
    }
}

// Reads only the first component of a value, so a list of several numbers gives its first. Text
// and undefined data, formats 2 and 7, read as 0.
double CExifReader::ConvertValue(std::span<const BYTE> value, int format) const
{
    // A value shorter than its format (a count of 0) reads as 0, never past the entry.
    if (format < 0 || format > 12 || value.size() < kFormatBytes[format])
        return 0;
    const BYTE* p = value.data();
    switch (format) {
    case 1:
        return p[0];
    case 3:
        return Get16(p);
    case 4:
        return Get32(p);
    case 5:
    case 10: {
        const auto numerator = static_cast<std::int32_t>(Get32(p));
        const auto denominator = static_cast<std::int32_t>(Get32(p + 4));
        // A zero denominator gives 0, which the record also uses for values not present. The
        // division is done in double, so 1/125 gives 0.008 and not 0.
        return denominator == 0 ? 0.0 : static_cast<double>(numerator) / denominator;
    }
    case 6:
        return static_cast<signed char>(p[0]);
    case 8:
        return static_cast<std::int16_t>(Get16(p));
    case 9:
        return static_cast<std::int32_t>(Get32(p));
    case 11: {
        float single = 0;
        std::memcpy(&single, p, sizeof(single));
        return single;
    }
    case 12: {
        double twice = 0;
        std::memcpy(&twice, p, sizeof(twice));
        return twice;
    }
    default:
        return 0;
    }
}

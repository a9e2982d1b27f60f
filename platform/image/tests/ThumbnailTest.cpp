/*
 * Checks the ways of getting a small picture from a file: ReadIppThumb for JPEG bytes, and
 * ReadThumbBmp and ReadIppImage for bitmaps. Each test writes a file it has built itself into the
 * fixture's folder, then reads it back by path, after a Startup call for the two thumbnail
 * readers. The helpers build the Exif and TGA bytes by hand, so that a test decides the embedded
 * thumbnail, the orientation or the alpha. Sizes, corner colours or exact bytes then tell whether
 * the embedded thumbnail or the reduced picture was used. The last test puts a named pipe in the
 * file's place and uses a watchdog thread to tell a refusal from a blocked read.
 */
#include "PictureFixtures.h"
#include "PictureThumbnails.h"
#include "TestPatience.h"
#include "TestPictures.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace mlt::test;

namespace {

// Puts the low byte first, as a TIFF block marked II requires: 0x0112 becomes 12 01.
void AppendU16(std::vector<BYTE>& out, unsigned value)
{
    out.push_back(static_cast<BYTE>(value));
    out.push_back(static_cast<BYTE>(value >> 8));
}

// The low half goes first, so 26 becomes 1A 00 00 00.
void AppendU32(std::vector<BYTE>& out, std::uint32_t value)
{
    AppendU16(out, value & 0xFFFF);
    AppendU16(out, value >> 16);
}

// A JPEG file with an Exif block whose second directory points to the thumbnail.
std::vector<BYTE> JpegWithThumbnail(
    const std::vector<BYTE>& main, const std::vector<BYTE>& thumbnail, std::uint32_t orientation = 1)
{
    // The mark II declares little-endian numbers and 42 identifies TIFF. The next four bytes give
    // the first directory's offset, 8, right after this header. Offsets count from the start of
    // this block, not from the start of the file.
    std::vector<BYTE> tiff = {'I', 'I', 42, 0};
    AppendU32(tiff, 8);
    // IFD0: the orientation, then the link to IFD1 at 8 + 2 + 12 + 4 = 26.
    AppendU16(tiff, 1);
    // An entry takes 12 bytes: tag, type, count and value. This is the orientation, one 16-bit
    // number (type 3). Written as 32 bits little-endian, it still lands in the first two bytes of
    // the value field, where a reader looks for it.
    AppendU16(tiff, 0x112);
    AppendU16(tiff, 3);
    AppendU32(tiff, 1);
    AppendU32(tiff, orientation);
    AppendU32(tiff, 26);
    // IFD1: thumbnail offset and length, no further link; the thumbnail follows at 26 + 2 + 24 + 4 = 56.
    AppendU16(tiff, 2);
    // Tags 0x201 and 0x202 hold the offset and the length of the JPEG thumbnail, each as one
    // 32-bit number (type 4). The offset 56 holds only while both directories keep their number of
    // entries.
    AppendU16(tiff, 0x201);
    AppendU16(tiff, 4);
    AppendU32(tiff, 1);
    AppendU32(tiff, 56);
    AppendU16(tiff, 0x202);
    AppendU16(tiff, 4);
    AppendU32(tiff, 1);
    AppendU32(tiff, static_cast<std::uint32_t>(thumbnail.size()));
    AppendU32(tiff, 0);
    tiff.insert(tiff.end(), thumbnail.begin(), thumbnail.end());

    // The start-of-image marker, then the APP1 marker that introduces an Exif block.
    std::vector<BYTE> file = {0xFF, 0xD8, 0xFF, 0xE1};
    file.reserve(file.size() + 8 + tiff.size() + main.size());
    // The segment length counts its own 2 bytes and the 6 of the Exif mark, but not the marker
    // before it. Unlike the TIFF numbers it is big-endian: a thumbnail of 1000 bytes gives 8 +
    // 1056 = 1064, written 04 28. With 16 bits for the length, the thumbnail can be at most 65535
    // - 8 - 56 = 65471 bytes.
    const std::size_t length = 2 + 6 + tiff.size();
    file.push_back(static_cast<BYTE>(length >> 8));
    file.push_back(static_cast<BYTE>(length));
    file.insert(file.end(), {'E', 'x', 'i', 'f', 0, 0});
    file.insert(file.end(), tiff.begin(), tiff.end());
    // The first two bytes of the main JPEG are its start-of-image marker, which the new file
    // already has.
    file.insert(file.end(), main.begin() + 2, main.end());
    return file;
}

// The thumbnail the catalogue keeps for the file, decoded; the reader is left with the picture's source size.
CxImage CatalogueThumbnail(const std::string& path, DWORD type, CxImage& reader)
{
    reader.Startup(type, path.c_str(), 1);
    int length = 0;
    const BYTE* bytes = reader.ReadIppThumb(&length);
    // An ASSERT macro returns without a value and so cannot stand in a function that returns a
    // picture. On failure the caller gets an empty picture, whose width is 0.
    EXPECT_NE(nullptr, bytes) << path;
    return bytes != nullptr ? CxImage(bytes, static_cast<DWORD>(length), kImageTypeJpg) : CxImage();
}

// GoogleTest builds a new fixture for each test, so files of the same name in different tests do
// not meet.
class Thumbnails : public testing::Test {
protected:
    CString Write(const char16_t* name, const std::vector<BYTE>& bytes)
    {
        CString path = m_folder.File(name);
        // The string is built from the byte range, so zero bytes inside the file do not cut it
        // short.
        WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
        return path;
    }

    CTempFolder m_folder;
};

TEST_F(Thumbnails, AnEmbeddedThumbnailIsTakenAsItIs)
{
    // Plain green, unlike the gradients of the main picture, so the two cannot be confused.
    const std::vector<BYTE> thumbnail = Encoded(FilledPicture(160, 120, Rgb{0, 200, 0}), kImageTypeJpg);
    const std::vector<BYTE> file = JpegWithThumbnail(Encoded(SmoothPicture(640, 480), kImageTypeJpg), thumbnail);
    const std::string path = PathText(Write(u"camera.jpg", file));

    CxImage picture;
    picture.Startup(kImageTypeJpg, path.c_str(), 1);
    int length = 0;
    const BYTE* bytes = picture.ReadIppThumb(&length);
    ASSERT_NE(nullptr, bytes);
    ASSERT_EQ(static_cast<int>(thumbnail.size()), length);
    // Equal bytes show that the thumbnail was neither decoded nor compressed again.
    EXPECT_EQ(0, std::memcmp(bytes, thumbnail.data(), thumbnail.size()));
    // The source size is that of the main picture, not the 160 × 120 of the thumbnail.
    EXPECT_EQ(640u, picture.GetSrcWidth());
    EXPECT_EQ(480u, picture.GetSrcHeight());

    // As a bitmap: the decoded thumbnail, green.
    CxImage holder;
    holder.Startup(kImageTypeJpg, path.c_str(), 0);
    int bitsOffset = 0;
    const BYTE* bitmap = holder.ReadThumbBmp(&length, bitsOffset);
    ASSERT_NE(nullptr, bitmap);
    EXPECT_EQ(160u, holder.GetWidth());
    EXPECT_EQ(120u, holder.GetHeight());
    EXPECT_EQ(640u, holder.GetSrcWidth());
    // A 24-bit bitmap has no palette, so its pixels follow the 40-byte header directly.
    EXPECT_EQ(40, bitsOffset);
    EXPECT_EQ(static_cast<int>(holder.GetSize()), length);
    EXPECT_NEAR(200, PixelAt(holder, 80, 60).g, 3);
}

// A few bytes of thumbnail that declare a picture of gigabytes: whoever decoded the stored thumbnail would take
// that memory. The picture itself, reduced, is the thumbnail instead.
TEST_F(Thumbnails, AnEmbeddedThumbnailDeclaringAHugePictureIsPassedOverForThePicture)
{
    std::vector<BYTE> bomb = Encoded(FilledPicture(16, 16, Rgb{0, 200, 0}), kImageTypeJpg);
    // FF C0 starts a baseline frame header. Two bytes of length and one of precision follow the
    // marker, so height and width fill bytes 5 to 8. Setting these to FF declares 65535 × 65535
    // pixels, nearly 13 GB at three bytes each.
    const BYTE frameMarker[] = {0xFF, 0xC0};
    const auto frame = std::search(bomb.begin(), bomb.end(), std::begin(frameMarker), std::end(frameMarker));
    ASSERT_NE(bomb.end(), frame);
    // The frame header's height and width, big-endian, after its length and precision.
    std::fill_n(frame + 5, 4, BYTE{0xFF});
    const CxImage source = SmoothPicture(640, 480);
    const std::string path = PathText(Write(u"camera.jpg", JpegWithThumbnail(Encoded(source, kImageTypeJpg), bomb)));

    CxImage picture;
    const CxImage thumbnail = CatalogueThumbnail(path, kImageTypeJpg, picture);
    EXPECT_EQ(640u, picture.GetSrcWidth());
    // 640 × 480 divided by 4 is 160 × 120.
    ASSERT_EQ(160u, thumbnail.GetWidth());
    EXPECT_EQ(120u, thumbnail.GetHeight());
    // The source's last corner has red 639 × 255 / 640 = 254, while the embedded green picture has
    // none, so this also tells which of the two was used.
    EXPECT_NEAR(PixelAt(source, 639, 479).r, PixelAt(thumbnail, 159, 119).r, 10);
}

TEST_F(Thumbnails, APictureTaggedWithAnOrientationGivesUprightThumbnailsAndPictures)
{
    // Orientation 6 means that the stored picture must be turned a quarter to the right for
    // viewing, so 320 × 160 becomes 160 × 320.
    const std::vector<BYTE> main = Encoded(QuartersPicture(320, 160), kImageTypeJpg);
    const std::vector<BYTE> thumbnail = Encoded(QuartersPicture(32, 16), kImageTypeJpg);
    for (const bool embedded : {true, false}) {
        SCOPED_TRACE(embedded ? "embedded thumbnail" : "no thumbnail");
        // Three bytes of a JPEG's beginning cannot be decoded as a thumbnail, yet the Exif block
        // around them still carries the orientation. The second round therefore tests the turning
        // of the reduced main picture.
        const std::vector<BYTE> file
            = embedded ? JpegWithThumbnail(main, thumbnail, 6) : JpegWithThumbnail(main, {0xFF, 0xD8, 0xFF}, 6);
        const std::string path = PathText(Write(u"tagged.jpg", file));

        CxImage catalogue;
        catalogue.Startup(kImageTypeJpg, path.c_str(), 1);
        int length = 0;
        const BYTE* bytes = catalogue.ReadIppThumb(&length);
        ASSERT_NE(nullptr, bytes);
        // The source size is reported as it is after turning.
        EXPECT_EQ(160u, catalogue.GetSrcWidth());
        EXPECT_EQ(320u, catalogue.GetSrcHeight());
        EXPECT_EQ(QuartersOf(CxImage(bytes, static_cast<DWORD>(length), kImageTypeJpg)), kQuartersTurnedRight);

        CxImage cell;
        cell.Startup(kImageTypeJpg, path.c_str(), 0);
        int bitsOffset = 0;
        ASSERT_NE(nullptr, cell.ReadThumbBmp(&length, bitsOffset));
        EXPECT_EQ(160u, cell.GetSrcWidth());
        EXPECT_EQ(QuartersOf(cell), kQuartersTurnedRight);

        CxImage reduced;
        ASSERT_NE(nullptr, reduced.ReadIppImage(path.c_str(), kImageTypeJpg, 100, length, bitsOffset));
        // The limit applies to the longer side of the upright picture: 320 becomes 100.
        EXPECT_EQ(100u, reduced.GetHeight());
        EXPECT_EQ(320u, reduced.GetSrcHeight());
        EXPECT_EQ(QuartersOf(reduced), kQuartersTurnedRight);

        CxImage whole;
        ASSERT_TRUE(whole.Load(path.c_str(), kImageTypeJpg));
        EXPECT_EQ(160u, whole.GetWidth());
        EXPECT_EQ(320u, whole.GetHeight());
        EXPECT_EQ(QuartersOf(whole), kQuartersTurnedRight);
    }
}

TEST_F(Thumbnails, WithoutAnEmbeddedThumbnailThePictureIsReducedToFit160)
{
    const CxImage source = SmoothPicture(800, 400);
    const std::string path = PathText(Write(u"plain.jpg", Encoded(source, kImageTypeJpg)));
    CxImage picture;
    const CxImage thumbnail = CatalogueThumbnail(path, kImageTypeJpg, picture);
    EXPECT_EQ(800u, picture.GetSrcWidth());
    EXPECT_EQ(400u, picture.GetSrcHeight());
    // The longer side sets the scale: 800 / 160 = 5, and 400 / 5 = 80.
    ASSERT_EQ(160u, thumbnail.GetWidth());
    ASSERT_EQ(80u, thumbnail.GetHeight());
    // Scaled, not cropped: the corners keep the source's corner colours.
    EXPECT_NEAR(PixelAt(source, 799, 399).r, PixelAt(thumbnail, 159, 79).r, 10);
    EXPECT_NEAR(PixelAt(source, 0, 399).g, PixelAt(thumbnail, 0, 79).g, 10);

    // Other types are reduced the same way; small pictures keep their size.
    const std::string png = PathText(Write(u"small.png", Encoded(PatternPicture(30, 20), kImageTypePng)));
    // 30 × 20 already fits within 160 and is not enlarged.
    EXPECT_EQ(30u, CatalogueThumbnail(png, kImageTypePng, picture).GetWidth());
    EXPECT_EQ(30u, picture.GetSrcWidth());
}

// The head and the rest of a file are read into one buffer that the thread keeps between files: files of
// different sizes one after another each give the thumbnail of their own whole bytes.
TEST_F(Thumbnails, FilesLargerAndSmallerThanTheHeadReadGiveTheThumbnailsOfTheirWholeBytes)
{
    // The pattern jumps from pixel to pixel and compresses badly, which makes the file large.
    const std::vector<BYTE> large = Encoded(PatternPicture(1200, 900), kImageTypeJpg);
    // Without this the large file might fit into the head read, and the reading of the rest would
    // go untested.
    ASSERT_GT(large.size(), kPictureHeadBytes);
    const std::vector<BYTE> small = Encoded(SmoothPicture(400, 300), kImageTypeJpg);
    const std::string largePath = PathText(Write(u"large.jpg", large));
    const std::string smallPath = PathText(Write(u"small.jpg", small));
    // The small file comes again after the large one, when bytes left over from the large file
    // could still lie in the kept buffer.
    for (const auto& [path, bytes] : {std::pair{smallPath, small}, {largePath, large}, {smallPath, small}}) {
        EncodedBytes expected;
        int width = 0;
        int height = 0;
        // The expected thumbnail is made straight from the bytes in memory, without the file
        // reading under test.
        ASSERT_TRUE(MakeThumbnailJpeg(bytes, kImageTypeJpg, expected, width, height));
        CxImage picture;
        picture.Startup(kImageTypeJpg, path.c_str(), 1);
        int length = 0;
        const BYTE* thumbnail = picture.ReadIppThumb(&length);
        ASSERT_NE(nullptr, thumbnail) << path;
        EXPECT_EQ(expected, EncodedBytes(thumbnail, thumbnail + length)) << path;
    }
}

TEST_F(Thumbnails, ReadIppImageGivesABitmapReducedToTheSide)
{
    const std::string path = PathText(Write(u"big.jpg", Encoded(SmoothPicture(1000, 600), kImageTypeJpg)));
    CxImage picture;
    int length = 0;
    int bitsOffset = 0;
    BYTE* block = picture.ReadIppImage(path.c_str(), kImageTypeJpg, 240, length, bitsOffset);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(240u, picture.GetWidth());
    // 600 × 240 / 1000 = 144.
    EXPECT_EQ(144u, picture.GetHeight());
    EXPECT_EQ(1000u, picture.GetSrcWidth());
    // The returned block starts with the bitmap header, so it can be read as one.
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(block);
    EXPECT_EQ(240, header->biWidth);
    EXPECT_EQ(144, header->biHeight);
    EXPECT_EQ(40, bitsOffset);
    // A row of 240 × 3 = 720 bytes is already a multiple of four and needs no padding.
    EXPECT_EQ(40 + 240 * 3 * 144, length);
    picture.IppDataDestroy();
    EXPECT_FALSE(picture.IsValid());

    // A grey JPEG gives an 8-bit bitmap with its grey palette.
    CxImage grey(64, 64, 8);
    const std::string greyPath = PathText(Write(u"grey.jpg", Encoded(grey, kImageTypeJpg)));
    // The same object takes a new picture after its data was destroyed.
    block = picture.ReadIppImage(greyPath.c_str(), kImageTypeJpg, 32, length, bitsOffset);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(8, picture.GetBpp());
    // The 1024 bytes are the 256 palette entries of 4 bytes, which lie between the header and the
    // pixels.
    EXPECT_EQ(40 + 1024, bitsOffset);
}

TEST_F(Thumbnails, MissingAndUnreadableFilesGiveNothing)
{
    CxImage picture;
    picture.Startup(kImageTypeJpg, PathText(m_folder.File(u"missing.jpg")).c_str(), 1);
    // Starting from 7 shows that a failed read sets the length to 0 rather than leaving it alone.
    int length = 7;
    EXPECT_EQ(nullptr, picture.ReadIppThumb(&length));
    EXPECT_EQ(0, length);
    int bitsOffset = 0;
    EXPECT_EQ(nullptr, picture.ReadThumbBmp(&length, bitsOffset));

    // The file opens like a JPEG but ends in the middle of its first segment's length, so it can
    // be opened and read but not decoded.
    const std::string broken = PathText(Write(u"broken.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0x00}));
    picture.Startup(kImageTypeJpg, broken.c_str(), 1);
    EXPECT_EQ(nullptr, picture.ReadIppThumb(&length));
    EXPECT_EQ(nullptr, picture.ReadIppImage(broken.c_str(), kImageTypeJpg, 100, length, bitsOffset));
    EXPECT_EQ(0, length);
}

// A PNG whose corners are transparent black and whose middle is opaque red.
std::vector<BYTE> PngWithTransparentCorners(int side)
{
    // The 18-byte TGA header declares uncompressed true colour (type 2), 32 bits per pixel, 8 of
    // them alpha. Only the low byte of width and height is filled in, so a side can be at most
    // 255.
    std::vector<BYTE> tga
        = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<BYTE>(side), 0, static_cast<BYTE>(side), 0, 32, 8};
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // For a side of 200 the middle runs from 50 to 149 both ways. It is symmetric, so the
            // order of the rows does not matter.
            const bool middle = x >= side / 4 && x < side * 3 / 4 && y >= side / 4 && y < side * 3 / 4;
            // The bytes are blue, green, red and alpha.
            tga.insert(tga.end(), {0, 0, static_cast<BYTE>(middle ? 220 : 0), static_cast<BYTE>(middle ? 255 : 0)});
        }
    }
    const CxImage picture(tga.data(), static_cast<DWORD>(tga.size()), kImageTypeTga);
    return Encoded(picture, kImageTypePng);
}

TEST_F(Thumbnails, TransparentPartsLieOverTheThumbnailBackgroundNotBlack)
{
    const std::string path = PathText(Write(u"round.png", PngWithTransparentCorners(200)));
    // The tolerance of 8 per channel allows for the loss in the thumbnail that is stored as JPEG.
    const auto near = [](Rgb actual, Rgb expected) {
        return std::abs(actual.r - expected.r) <= 8 && std::abs(actual.g - expected.g) <= 8
            && std::abs(actual.b - expected.b) <= 8;
    };
    const Rgb background{249, 249, 249};
    const Rgb red{220, 0, 0};
    const struct {
        const char* what;
        // Each read returns its picture, or an invalid one on failure, which the loop below
        // catches before it looks at pixels.
        std::function<CxImage()> read;
    } reads[] = {
        {"stored thumbnail",
            [&] {
                CxImage picture;
                picture.Startup(kImageTypePng, path.c_str(), 1);
                int length = 0;
                const BYTE* jpeg = picture.ReadIppThumb(&length);
                return jpeg ? CxImage(jpeg, static_cast<DWORD>(length), kImageTypeJpg) : CxImage();
            }},
        {"embedded thumbnail",
            [&] {
                CxImage picture;
                picture.Startup(kImageTypePng, path.c_str(), 0);
                int length = 0;
                int bitsOffset = 0;
                picture.ReadThumbBmp(&length, bitsOffset);
                return picture;
            }},
        {"reduced picture",
            [&] {
                CxImage picture;
                int length = 0;
                int bitsOffset = 0;
                picture.ReadIppImage(path.c_str(), kImageTypePng, 100, length, bitsOffset);
                return picture;
            }},
    };
    for (const auto& read : reads) {
        SCOPED_TRACE(read.what);
        const CxImage picture = read.read();
        ASSERT_TRUE(picture.IsValid());
        const int side = static_cast<int>(picture.GetWidth());
        // Pixel (1, 1) lies in the transparent border and the centre in the red square at any of
        // these reduced sizes. At 160, for example, the square runs from 40 to 119. Dropping the
        // alpha would show the stored black, 249 away from the background.
        EXPECT_TRUE(near(PixelAt(picture, 1, 1), background));
        EXPECT_TRUE(near(PixelAt(picture, side / 2, side / 2), red));
    }
}

// A named pipe with a picture's name: a reader that opened it would wait for a writer for ever. After the
// grace time the guard opens the writing end, so that a reader that blocked returns and the test fails rather
// than hangs. A reader that refuses the pipe ends the wait at once, so the grace time is long: a loaded machine
// must not pass for a blocked reader.
class CPipeGuard {
public:
    explicit CPipeGuard(std::string path) : m_path(std::move(path))
    {
        EXPECT_EQ(0, ::mkfifo(m_path.c_str(), 0600));
        // The thread uses the lock, the condition and the flags, so it starts in the body, once
        // all of them exist.
        m_watchdog = std::thread([this] {
            std::unique_lock lock(m_lock);
            // The predicate makes the wait return true as soon as m_finished is set, even if that
            // happened before the wait began, and ignores wake-ups without cause. False means that
            // the grace time ran out.
            if (m_done.wait_for(
                    lock, std::chrono::milliseconds(mlt::test::kWaitPatience), [this] { return m_finished; }))
                return;
            // Set before the pipe is opened, so that the flag is already true when the released
            // reader returns and the test asks for it.
            m_blocked = true;
            // Opening the writing end lets a reader that is blocked in its own open go on. Closing
            // it again gives that reader the end of the file instead of a wait for data.
            const int writer = ::open(m_path.c_str(), O_WRONLY | O_CLOEXEC);
            if (writer >= 0)
                ::close(writer);
        });
    }
    // The watchdog holds a pointer to this object, so the guard must stay where it was built.
    CPipeGuard(const CPipeGuard&) = delete;
    CPipeGuard& operator=(const CPipeGuard&) = delete;
    ~CPipeGuard()
    {
        {
            // The flag changes under the lock, so the watchdog cannot miss it between testing it
            // and going to sleep. The inner block frees the lock before the join, because the
            // watchdog needs it to wake up.
            std::lock_guard lock(m_lock);
            m_finished = true;
        }
        m_done.notify_one();
        // The thread has to end before the members it uses are destroyed, and destroying a
        // std::thread that was not joined ends the program.
        m_watchdog.join();
    }

    const std::string& Path() const { return m_path; }
    // Whether a reader had to be let go.
    bool Blocked() const { return m_blocked; }

private:
    std::string m_path;
    std::mutex m_lock;
    std::condition_variable m_done;
    // Read and written only under m_lock.
    bool m_finished = false;
    // Atomic because the test reads it without the lock while the watchdog may still be running.
    std::atomic<bool> m_blocked{false};
    std::thread m_watchdog;
};

TEST_F(Thumbnails, ANamedPipeWithAPicturesNameIsRefusedAtOnce)
{
    const struct {
        const char* what;
        // Returns true if the read gave any picture, which for a pipe counts as a failure.
        std::function<bool(const char* path)> read;
    } reads[] = {
        {"load", [](const char* path) { return CxImage().Load(path, kImageTypeJpg); }},
        {"stored thumbnail",
            [](const char* path) {
                CxImage picture;
                picture.Startup(kImageTypeJpg, path, 1);
                int length = 0;
                return picture.ReadIppThumb(&length) != nullptr;
            }},
        {"embedded thumbnail",
            [](const char* path) {
                CxImage picture;
                picture.Startup(kImageTypeJpg, path, 0);
                int length = 0;
                int bitsOffset = 0;
                return picture.ReadThumbBmp(&length, bitsOffset) != nullptr;
            }},
        {"reduced picture",
            [](const char* path) {
                CxImage picture;
                int length = 0;
                int bitsOffset = 0;
                return picture.ReadIppImage(path, kImageTypeJpg, 100, length, bitsOffset) != nullptr;
            }},
    };
    for (const auto& read : reads) {
        SCOPED_TRACE(read.what);
        // Every round uses the same name, and mkfifo fails on a name that exists, so the pipe of
        // the round before is removed first. In the first round there is nothing to remove, and
        // the result of unlink is ignored.
        const std::string path = PathText(m_folder.File(u"pipe.jpg"));
        ::unlink(path.c_str());
        // Each read gets its own guard, so the grace time starts anew and a blocked read is
        // reported under its own name.
        const CPipeGuard pipe(path);
        EXPECT_FALSE(read.read(pipe.Path().c_str()));
        // A blocked reader that was let go may also return false, so only this check tells it from
        // one that refused the pipe.
        EXPECT_FALSE(pipe.Blocked()) << "the read waited for a writer";
    }
}

} // namespace

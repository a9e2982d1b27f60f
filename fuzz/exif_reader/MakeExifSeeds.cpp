// Writes the seed files of the Exif reader's fuzz target into the folder given on the command line.

#include "ExifBuilder.h"

#include <filesystem>
#include <fstream>
#include <string>

using namespace mlt::test;

namespace {

// The stream is a temporary, so the file is flushed and closed when the statement ends. Binary
// mode keeps bytes such as 10 from being translated on platforms that do so.
void Write(const std::filesystem::path& folder, const std::string& name, const Bytes& bytes)
{
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// One set of entries serves both byte orders, so the two seeds differ in how numbers are stored,
// not in what they say.
Bytes Camera(bool bigEndian)
{
    CExifBuilder exif(bigEndian);
    // Directory 0 is used without being added. The indexes returned here are what the later calls
    // take to say where an entry goes.
    const int exifDirectory = exif.AddDirectory();
    const int thumbnailDirectory = exif.AddDirectory();
    const int interoperability = exif.AddDirectory();
    exif.AddAscii(0, 0x10F, "Maker");
    exif.AddAscii(0, 0x110, "Model");
    exif.AddShort(0, 0x112, 1);
    exif.AddRational(0, 0x11A, 72, 1);
    exif.AddShort(0, 0x128, 2);
    exif.AddDirectoryLink(0, 0x8769, exifDirectory);
    // The thumbnail directory hangs on directory 0's next link, whereas the other two are reached
    // through entries of their parent.
    exif.LinkNext(0, thumbnailDirectory);
    exif.AddRational(exifDirectory, 0x829A, 1, 60);
    exif.AddRational(exifDirectory, 0x9201, 6, 1, true);
    exif.AddRational(exifDirectory, 0x9202, 4, 1);
    exif.AddShort(exifDirectory, 0x8827, 8);
    exif.AddAscii(exifDirectory, 0x9003, "2009:05:17 14:03:21");
    // Five letters and three zeros make an eight-byte prefix. The text after it ends in a space,
    // which gives a reader something to trim.
    exif.AddUndefined(exifDirectory, 0x9286, {'A', 'S', 'C', 'I', 'I', 0, 0, 0, 'h', 'i', ' '});
    exif.AddLong(exifDirectory, 0xA002, 640);
    exif.AddRational(exifDirectory, 0xA20E, 1000, 1);
    exif.AddShort(exifDirectory, 0xA210, 3);
    exif.AddDirectoryLink(exifDirectory, 0xA005, interoperability);
    exif.AddAscii(interoperability, 1, "R98");
    exif.SetThumbnail(thumbnailDirectory, {0xFF, 0xD8, 0xFF, 0xD9});
    // The comment segment holds a line break and a control byte besides a plain letter.
    return JpegFile({Segment(0xE1, exif.ExifPayload()), Segment(0xFE, {'c', '\r', '\n', 1})}, 640, 480, 3);
}

// Directory 0 names itself as its successor, so a reader that follows the links without a limit or
// a record of visits would never finish.
Bytes Looping()
{
    CExifBuilder exif(false);
    exif.AddAscii(0, 0x110, "Loop");
    exif.LinkNext(0, 0);
    return JpegFile({Segment(0xE1, exif.ExifPayload())}, 8, 8, 1, 0xC2);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    Write(folder, "intel.jpg", Camera(false));
    Write(folder, "motorola.jpg", Camera(true));
    Write(folder, "looping.jpg", Looping());
    // A seed with a segment of another kind and no Exif block at all.
    Write(folder, "jfif.jpg", JpegFile({Segment(0xE0, {'J', 'F', 'I', 'F', 0, 1, 1})}, 16, 16, 3));
    return 0;
}

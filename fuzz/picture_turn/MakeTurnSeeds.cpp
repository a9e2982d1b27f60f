// Writes the seed files of the picture turn fuzz target into the folder given on the command line, each behind
// its byte that chooses the turn: small JPEGs of every sampling, of whole and partial blocks, baseline and
// progressive, bare or with an Exif block holding an orientation and a thumbnail; and a GIF, a PNG and a TIFF.

#include "PictureFixtures.h"
#include "SampledJpeg.h"

#include <filesystem>
#include <fstream>
#include <string>

using namespace mlt::test;

namespace {

Bytes WithExif(const Bytes& jpeg, std::uint16_t orientation, const Bytes& thumbnail)
{
    CExifBuilder exif(orientation % 2 == 0);
    exif.AddShort(0, 0x112, orientation);
    const int details = exif.AddDirectory();
    exif.AddDirectoryLink(0, 0x8769, details);
    exif.AddShort(details, 0xA002, 20);
    exif.AddShort(details, 0xA003, 12);
    const int thumbnailDirectory = exif.AddDirectory();
    exif.LinkNext(0, thumbnailDirectory);
    exif.SetThumbnail(thumbnailDirectory, thumbnail);
    return WithSegmentFirst(jpeg, Segment(0xE1, exif.ExifPayload()));
}

void Write(const std::filesystem::path& folder, const std::string& name, int turn, const Bytes& file)
{
    std::ofstream out(folder / name, std::ios::binary);
    out.put(static_cast<char>(turn));
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const Bytes thumbnail = SampledJpeg(8, 8, k420);
    int turn = 0;
    for (const JpegSampling& sampling : {k444, k422, k420, kGrey}) {
        for (const auto& [width, height] : {std::pair{32, 16}, std::pair{20, 12}}) {
            for (const bool progressive : {false, true}) {
                const std::string name = "jpeg-" + std::to_string(turn);
                const Bytes jpeg = SampledJpeg(width, height, sampling, {}, progressive);
                const auto orientation = static_cast<std::uint16_t>(1 + turn % 8);
                Write(folder, name, turn, jpeg);
                Write(folder, name + "-exif", turn + 1, WithExif(jpeg, orientation, thumbnail));
                turn += 2;
            }
        }
    }
    const CxImage quarters = QuartersPicture(6, 4);
    Write(folder, "quarters.gif", 1, PictureBytes(quarters, kImageTypeGif));
    Write(folder, "quarters.png", 2, PictureBytes(quarters, kImageTypePng));
    Write(folder, "quarters.tif", 3, PictureBytes(quarters, kImageTypeTif));
    return 0;
}

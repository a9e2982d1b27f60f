/*
 * Makes a folder of large JPEG files once and returns the kept one on later calls. One generated
 * base picture is shifted and tinted into up to 24 variants, each encoded to a file, and the
 * remaining names are linked to those. Failures travel up as false and end as an empty path.
 */
#include "CameraFolder.h"

#include "CameraPictures.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kDistinctPictures = 24;

std::filesystem::path CacheRoot()
{
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache)
        return cache;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".cache";
    return std::filesystem::temp_directory_path();
}

std::string FileName(int index)
{
    char name[32];
    std::snprintf(name, sizeof name, "DSC_%05d.JPG", index + 1);
    return name;
}

// The base picture moved by a different amount for each variant, so that no two share their blocks, and tinted.
CxImage Variant(CxImage& base, int variant)
{
    CxImage picture(kWidth, kHeight, 24);
    // Variant 5 starts 685 pixels across and 455 rows on, wrapping at the edges, and has 8 added
    // to channel 2. The tint runs from -12 to 12 in steps of 4 and is 0 for variants such as 3.
    const int shiftX = (variant * 137) % kWidth;
    const int shiftY = (variant * 91) % kHeight;
    const int tint = variant % 7 * 4 - 12;
    for (int y = 0; y < kHeight; ++y) {
        const BYTE* from = base.GetBits(static_cast<DWORD>((y + shiftY) % kHeight));
        BYTE* to = picture.GetBits(static_cast<DWORD>(y));
        for (int x = 0; x < kWidth; ++x) {
            const BYTE* pixel = from + static_cast<std::ptrdiff_t>((x + shiftX) % kWidth) * 3;
            for (int channel = 0; channel < 3; ++channel) {
                const int value = pixel[channel] + (channel == variant % 3 ? tint : 0);
                to[static_cast<std::ptrdiff_t>(x) * 3 + channel] = static_cast<BYTE>(value < 0 ? 0
                        : value > 255                                                          ? 255
                                                                                               : value);
            }
        }
    }
    return picture;
}

bool WriteFile(const std::filesystem::path& path, const std::vector<BYTE>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing first brings out write errors still hidden in the buffer; a file that never opened
    // also gives false.
    return static_cast<bool>(file.flush());
}

bool MakeFolder(const std::filesystem::path& folder, int pictures)
{
    std::error_code error;
    // create_directories returns false for a folder that already exists, so the remains of an
    // interrupted run have to go first.
    std::filesystem::remove_all(folder, error);
    if (!std::filesystem::create_directories(folder, error))
        return false;
    CxImage base = CameraLikePicture(kWidth, kHeight);
    const int distinct = pictures < kDistinctPictures ? pictures : kDistinctPictures;
    for (int index = 0; index < distinct; ++index)
        if (!WriteFile(folder / FileName(index), EncodedJpeg(Variant(base, index))))
            return false;
    for (int index = distinct; index < pictures; ++index) {
        // With 24 distinct files, index 30 takes index 6, so DSC_00031.JPG shares the data of
        // DSC_00007.JPG.
        const std::filesystem::path original = folder / FileName(index % distinct);
        std::filesystem::create_hard_link(original, folder / FileName(index), error);
        // Where a hard link fails, a full copy takes its place.
        if (error && !std::filesystem::copy_file(original, folder / FileName(index), error))
            return false;
    }
    return true;
}

} // namespace

std::filesystem::path CameraFolder(int pictures)
{
    const std::filesystem::path root = CacheRoot() / "mirelto-bench";
    const std::filesystem::path folder = root / ("camera-12mp-" + std::to_string(pictures));
    std::error_code error;
    // An existing folder is taken as it is, so a change to how pictures are made shows only after
    // it is deleted.
    if (std::filesystem::is_directory(folder, error))
        return folder;
    // Made under another name and renamed when whole, so that a run stopped halfway never leaves a short folder.
    const std::filesystem::path making = root / ("making-camera-12mp-" + std::to_string(pictures));
    if (!MakeFolder(making, pictures)) {
        std::filesystem::remove_all(making, error);
        return {};
    }
    std::filesystem::rename(making, folder, error);
    return error ? std::filesystem::path() : folder;
}

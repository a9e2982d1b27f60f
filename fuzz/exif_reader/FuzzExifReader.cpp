// Any bytes as a JPEG file for the Exif reader, with the Exif block, the comment and the image data read.

#include "ExifReader.h"

#include <cstdint>
#include <cstdio>
#include <vector>

// The reader reports two of its failures on the standard output, as the program it comes from did; the fuzz run
// would drown its own log in them.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return std::freopen("/dev/null", "w", stdout) != nullptr ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::vector<std::uint8_t> bytes(data, data + size);
    std::FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
    if (file == nullptr)
        return 0;
    CExifReader reader(nullptr);
    reader.ReadJpegSections(file, 3);
    std::fclose(file);
    // The thumbnail must lie inside what the reader kept: touching it shows any slip to the sanitizer.
    const ExifInfo* info = reader.GetInfo();
    unsigned sum = 0;
    for (unsigned i = 0; i < info->thumbnailSize; ++i)
        sum += info->thumbnailPointer[i];
    volatile unsigned sink = sum;
    (void)sink;
    return 0;
}

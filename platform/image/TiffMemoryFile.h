#pragma once
// TIFF files in memory for libtiff: read from the input bytes or written into a growing buffer, with libtiff's
// messages silenced and its allocations bounded.

#include "Codecs.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <tiffio.h>

struct TiffMemoryFile {
    std::vector<BYTE> written;
    InputBytes data;
    std::size_t position = 0;
    bool writing = false;

    std::size_t Size() const { return writing ? written.size() : data.size(); }
    const BYTE* Bytes() const { return writing ? written.data() : data.data(); }
};

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// Opens the file with TIFFClientOpen's mode ("r", "w", "wb" …); null when libtiff refuses it. libtiff allocates
// no single buffer beyond maxAllocation, nor beyond the library's own cap.
TiffHandle OpenTiffMemoryFile(
    TiffMemoryFile& file, const char* mode, std::optional<std::uint64_t> maxAllocation = std::nullopt);

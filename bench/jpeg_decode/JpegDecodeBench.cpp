// Decode throughput of our JPEG decoder and of libjpeg-turbo on the same pictures: a 12-megapixel 4:2:0
// baseline picture at full size, at half (as an export to screen sizes reads it), at one eighth and at one eighth
// from the DC values alone (as a new thumbnail reads it), a progressive picture and a 160-pixel thumbnail.
#include "JpegDecoder.h"
#include "JpegMemoryStream.h"
#include "JpegTestPictures.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include <jpeglib.h>

namespace {

using mlt::jpeg::test::Bytes;

// The width and height are those of the encoded picture; the decoded size follows from scale. The
// name is both the key in Encoded and part of the benchmark's name, so it must be unique.
struct BenchPicture {
    const char* name;
    int width;
    int height;
    bool progressive;
    int scale; // JpegScale
};

const BenchPicture kPictures[] = {
    {"baseline420_12mp", 4000, 3000, false, kJpegScaleFull},
    {"baseline420_12mp_half", 4000, 3000, false, kJpegScaleHalf},
    {"baseline420_12mp_eighth", 4000, 3000, false, kJpegScaleEighth},
    {"baseline420_12mp_eighth_dc_only", 4000, 3000, false, kJpegScaleEighthDcOnly},
    {"progressive420_2mp", 1600, 1200, true, kJpegScaleFull},
    {"thumbnail160", 160, 120, false, kJpegScaleFull},
};

// Encodes a picture on first request and keeps it for the process. Both decoders call it before
// their timed loops, so encoding is never measured and both read identical bytes. The reference
// stays valid as entries are added, because a std::map does not move its elements.
const Bytes& Encoded(const BenchPicture& picture)
{
    static std::map<std::string, Bytes> cache;
    Bytes& bytes = cache[picture.name];
    if (bytes.empty()) {
        mlt::jpeg::test::TurboEncoding encoding;
        encoding.h = 2;
        encoding.v = 2;
        encoding.quality = 90;
        encoding.progressive = picture.progressive;
        bytes = mlt::jpeg::test::EncodeWithTurbo(
            mlt::jpeg::test::MakePicture(picture.width, picture.height, 3), encoding);
    }
    return bytes;
}

void DecodeOurs(benchmark::State& state, const BenchPicture& picture)
{
    const Bytes& jpeg = Encoded(picture);
    // The side, in output pixels, of what an 8 × 8 source block becomes. Sizes are rounded up: a
    // block of 1 turns 3000 rows into (3000 + 7) / 8 = 375.
    const int block = JpegScaledBlock(picture.scale);
    const int width = (picture.width * block + 7) / 8;
    const int height = (picture.height * block + 7) / 8;
    // Rows are padded to a multiple of four bytes: 501 pixels take 1503 bytes, and (1503 + 3) & ~3
    // gives 1504.
    const int step = (width * 3 + 3) & ~3;
    std::vector<uint8_t> pixels(static_cast<size_t>(step) * height);
    for (auto _ : state) {
        // Stream and decoder are made anew in each pass, so set-up and header parsing are timed,
        // as they are for the other decoder. The stream is declared first so that it outlives the
        // decoder pointing to it.
        CJpegMemoryStream stream;
        stream.Open(jpeg.data(), static_cast<int>(jpeg.size()));
        CJpegDecoder decoder;
        decoder.SetSource(&stream);
        int w = 0, h = 0, channels = 0, colour = 0, sampling = 0, precision = 0;
        decoder.ReadHeader(&w, &h, &channels, &colour, &sampling, &precision);
        decoder.SetDestination(pixels.data(), step, width, height, 3, kJpegColourBgr, 0, 8, picture.scale);
        if (decoder.ReadData() != kJpegOk) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    // Items are source pixels whatever the scale, so a 4000 × 3000 picture counts 12,000,000 per
    // pass even at one eighth, and rates can be compared across scales.
    state.SetItemsProcessed(state.iterations() * picture.width * picture.height);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(jpeg.size()));
}

void DecodeTurbo(benchmark::State& state, const BenchPicture& picture)
{
    const Bytes& jpeg = Encoded(picture);
    std::vector<uint8_t> pixels;
    for (auto _ : state) {
        jpeg_decompress_struct info{};
        jpeg_error_mgr errors{};
        // The error manager must be in place before jpeg_create_decompress, which already reports
        // through it. The standard one ends the process on a fatal error, so no result is tested
        // below.
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
        jpeg_read_header(&info, TRUE);
        // Set after jpeg_read_header, which fills in the defaults, and before
        // jpeg_start_decompress, which fixes the output format. It gives the same BGR order as
        // DecodeOurs.
        info.out_color_space = JCS_EXT_BGR;
        info.scale_num = 1;
        // Relies on the scale values counting up from 1 in halving steps: 1 gives 1/1, 2 gives
        // 1/2, 4 gives 1/8.
        info.scale_denom = 1u << (picture.scale - 1);
        jpeg_start_decompress(&info);
        const size_t step = (info.output_width * 3 + 3) & ~3u;
        pixels.resize(step * info.output_height);
        // jpeg_read_scanlines may deliver fewer rows than asked for, so progress is taken from
        // output_scanline and the row pointers are rebuilt each time. The last request is cut to
        // the rows left, keeping them inside the buffer.
        while (info.output_scanline < info.output_height) {
            JSAMPROW rows[16];
            const JDIMENSION count = std::min<JDIMENSION>(16, info.output_height - info.output_scanline);
            for (JDIMENSION i = 0; i < count; ++i) {
                rows[i] = pixels.data() + (info.output_scanline + i) * step;
            }
            jpeg_read_scanlines(&info, rows, count);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * picture.width * picture.height);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(jpeg.size()));
}

int RegisterAll()
{
    for (const BenchPicture& picture : kPictures) {
        const std::string base = std::string("BM_Decode/") + picture.name;
        benchmark::RegisterBenchmark((base + "/ours").c_str(), DecodeOurs, picture)->Unit(benchmark::kMillisecond);
        // The reference decoder has no form that reads the DC values alone.
        if (picture.scale != kJpegScaleEighthDcOnly) {
            benchmark::RegisterBenchmark((base + "/turbo").c_str(), DecodeTurbo, picture)
                ->Unit(benchmark::kMillisecond);
        }
    }
    return 0;
}

// Initialising this constant runs RegisterAll before main, so the benchmarks are known when the
// library looks for them.
const int g_registered = RegisterAll();

} // namespace

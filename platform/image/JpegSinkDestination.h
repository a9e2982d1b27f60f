#pragma once
// A libjpeg destination that hands the compressed bytes to a sink one buffer at a time, so that no whole file is
// held in memory by libjpeg, and nothing it allocated is left to free when an error ends the encoding.

#include "JpegCodec.h"

#include <cstddef>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

struct SinkDestination {
    static constexpr std::size_t kBufferSize = 64 * 1024;

    jpeg_destination_mgr manager{};
    const JpegByteSink* sink = nullptr;
    std::vector<JOCTET> buffer = std::vector<JOCTET>(kBufferSize);

    // Makes this the codec's destination; the sink is set before the encoding starts.
    void Install(jpeg_compress_struct& codec)
    {
        manager.init_destination = &SinkDestination::Start;
        manager.empty_output_buffer = &SinkDestination::Flush;
        manager.term_destination = &SinkDestination::Finish;
        codec.dest = &manager;
    }

    static SinkDestination& Of(j_compress_ptr codec) { return *reinterpret_cast<SinkDestination*>(codec->dest); }

    static void Start(j_compress_ptr codec)
    {
        SinkDestination& self = Of(codec);
        self.manager.next_output_byte = self.buffer.data();
        self.manager.free_in_buffer = self.buffer.size();
    }

    static boolean Flush(j_compress_ptr codec)
    {
        SinkDestination& self = Of(codec);
        if (!(*self.sink)(std::span<const BYTE>(self.buffer.data(), self.buffer.size())))
            ERREXIT(codec, JERR_FILE_WRITE);
        Start(codec);
        return TRUE;
    }

    static void Finish(j_compress_ptr codec)
    {
        SinkDestination& self = Of(codec);
        if (!(*self.sink)(std::span<const BYTE>(self.buffer.data(), self.buffer.size() - self.manager.free_in_buffer)))
            ERREXIT(codec, JERR_FILE_WRITE);
    }
};

// Writing and reading replies of the service: one that carries a 10 MB picture as a Base64 value, and one that
// carries 10,000 small structs. Throughput is given in bytes of XML text per second.

#include "XmlRpcResponse.h"
#include "XmlRpcVariant.h"

#include <benchmark/benchmark.h>
#include <string>

using XmlRpc::XmlRpcDateTime;
using XmlRpc::XmlRpcVariant;

namespace {

// Builds the same bytes on every run, so timings of different builds compare like with like. The
// caller makes it before the timed loop starts.
XmlRpcVariant PictureValue()
{
    // 10 << 20 is 10,485,760 bytes of raw picture. Base64 turns three bytes into four characters,
    // so the XML text is about a third longer.
    XmlRpcVariant::BinaryData picture(10 << 20);
    // The multiplication binds tighter than the shift, so the cast keeps bits 13 to 20 of the
    // product.
    for (std::size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
    XmlRpcVariant value;
    value.member("gid") = 123456;
    value.member("picture") = XmlRpcVariant(std::move(picture));
    return value;
}

XmlRpcVariant SmallStructs()
{
    XmlRpcVariant list;
    list.requireArray(10000);
    for (int i = 0; i < 10000; ++i) {
        // A reference into the list, so the members below are set in place and no struct is copied
        // in afterwards.
        XmlRpcVariant& picture = list.element(i);
        picture.member("gid") = 100000 + i;
        // A bare ampersand is not allowed in XML text, so each title makes the writer escape and
        // the reader unescape.
        picture.member("title") = "Picture " + std::to_string(i) + " & friends";
        picture.member("width") = 1024;
        picture.member("height") = 768;
        picture.member("public") = i % 2 == 0;
        // The remainder keeps the seconds within 0 to 59: struct 61 gets second 1.
        picture.member("modified") = XmlRpcDateTime{2007, 10, 20, 8, 20, i % 60};
    }
    return list;
}

std::string ResponseText(const XmlRpcVariant& value)
{
    std::string text = "<?xml version=\"1.0\"?>\r\n<methodResponse><params><param>";
    value.appendXml(text);
    text += "</param></params></methodResponse>\r\n";
    return text;
}

void Write(benchmark::State& state, const XmlRpcVariant& value)
{
    // Kept outside the loop because the text dies with each pass. The value doesn't change, so the
    // last length holds for all passes.
    std::size_t size = 0;
    for (auto _ : state) {
        const std::string text = ResponseText(value);
        size = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void Parse(benchmark::State& state, const XmlRpcVariant& value)
{
    // Written once before the loop, so only reading is timed.
    const std::string text = ResponseText(value);
    for (auto _ : state) {
        // A fresh value each pass, so no pass reads into an earlier result. Its destruction is
        // part of the measured time.
        XmlRpcVariant result;
        bool fault = false;
        // SkipWithError doesn't leave the loop body: this pass runs to its end, and then the loop
        // stops.
        if (!XmlRpc::XmlRpcParseReplyBody(text, result, fault))
            state.SkipWithError("reply not read");
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_WriteBase64Response(benchmark::State& state)
{
    Write(state, PictureValue());
}

void BM_ParseBase64Response(benchmark::State& state)
{
    Parse(state, PictureValue());
}

void BM_WriteSmallStructsResponse(benchmark::State& state)
{
    Write(state, SmallStructs());
}

void BM_ParseSmallStructsResponse(benchmark::State& state)
{
    Parse(state, SmallStructs());
}

} // namespace

BENCHMARK(BM_WriteBase64Response)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseBase64Response)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteSmallStructsResponse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseSmallStructsResponse)->Unit(benchmark::kMillisecond);

// The face model files in the program's folder, which anyone who may write there can change: any bytes read as
// the filter bank ("w.raw") and as the face graph ("m.txt", with the real bank), as the start-up reads them.

#include "FaceFeatureRecord.h"
#include "FaceGraphModel.h"
#include "FuzzInputFile.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace {

const GaborFilterBank& RealBank()
{
    static const std::optional<GaborFilterBank> bank = ReadGaborFilterBank(MLT_FACE_MODEL_DIR "/w.raw");
    if (!bank)
        __builtin_trap();
    return *bank;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const CFuzzInputFile file("face_model");
    file.Write(std::string_view(reinterpret_cast<const char*>(data), size));
    if (const std::optional<GaborFilterBank> bank = ReadGaborFilterBank(file.Path().c_str());
        bank && bank->JetLength() != kRecordJetLength)
        __builtin_trap();
    // A graph read is one the fitting can walk: the record's counts, its edges between its vertices.
    if (const std::optional<FaceGraph> graph = ReadFaceGraphModel(file.Path().c_str(), RealBank())) {
        if (static_cast<int>(graph->vertices.size()) != kRecordVertexCount
            || static_cast<int>(graph->edges.size()) != kRecordEdgeCount)
            __builtin_trap();
        for (const Edge& edge : graph->edges) {
            if (edge.first < 0 || edge.first >= kRecordVertexCount || edge.second < 0
                || edge.second >= kRecordVertexCount)
                __builtin_trap();
        }
    }
    return 0;
}

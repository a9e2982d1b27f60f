/*
 * Loads the face model into the program's globals once, pastes scaled portraits into a picture and
 * writes bytes to a file, throwing std::runtime_error when one of these steps fails.
 */
#include "FacePhotographs.h"

#include "FaceGraphModel.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

void LoadBenchFaceModel()
{
    if (g_faceModelLoaded.load() != 0)
        return;
    const std::string folder = MLT_FACE_MODEL_DIR;
    if (LoadFaceGraphModel(&g_faceGraphModel, &g_faceGraphTemplate, &g_gaborFilterBank, (folder + "/w.raw").c_str(),
            (folder + "/m.txt").c_str())
        != 0)
        throw std::runtime_error("cannot load the face model from " + folder);
    // Set only after a successful load, so a failed one is tried again on the next call.
    g_faceModelLoaded.store(1);
}

CxImage WithPortraits(CxImage picture, const std::vector<BenchPortrait>& portraits)
{
    const int height = static_cast<int>(picture.GetHeight());
    for (const BenchPortrait& p : portraits) {
        CxImage portrait;
        if (!portrait.Load((std::string(MLT_FACES_TEST_DATA) + "/" + p.name).c_str(), kImageTypePng)
            || !portrait.IppResize(p.side, p.side, kResampleLinear)
            || (p.mirrored && !portrait.IppRotate180(nullptr, true)))
            throw std::runtime_error(std::string("cannot prepare ") + p.name);
        // Both pictures keep their rows bottom up.
        for (int y = 0; y < p.side; ++y) {
            // Row 0 is the lowest, so both indexes count down: in a picture 3,000 high, the top
            // line of a portrait at y 100 goes to row 2,899. The copy has no bounds check and
            // takes three bytes per pixel, so portraits must lie wholly inside a 24-bit picture.
            const BYTE* from = portrait.GetBits(static_cast<DWORD>(p.side - 1 - y));
            BYTE* to = picture.GetBits(static_cast<DWORD>(height - 1 - (p.y + y))) + 3 * p.x;
            std::copy(from, from + 3 * p.side, to);
        }
    }
    return picture;
}

void WriteBenchFile(const std::string& path, const std::vector<BYTE>& bytes)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        throw std::runtime_error("cannot write " + path);
}

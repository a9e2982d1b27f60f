// mlt_face_model PHOTOGRAPHS OUTPUT: writes OUTPUT/w.raw and OUTPUT/m.txt from the photographs in the folder
// PHOTOGRAPHS (src/faces/tests/data).

#include "FaceModelMaker.h"

#include <opencv2/imgcodecs.hpp>

#include <cstdio>
#include <exception>
#include <string>

namespace {

// Public-domain portraits; their provenance is recorded beside them.
const char* const kPhotographs[] = {"astronaut.png", "officer.png"};

} // namespace

// Returns 2 for a wrong call and 1 for a photograph that cannot be read, a run without jets or an
// exception, so a calling script can tell them apart from success.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PHOTOGRAPHS OUTPUT\n", argv[0]);
        return 2;
    }
    const std::string photographs = argv[1];
    const std::string output = argv[2];
    try {
        const GaborFilterBank bank = MakeGaborBank();
        FaceGraph graph = MakeMeanGraph();
        std::vector<BunchSource> sources;
        for (const char* name : kPhotographs) {
            const cv::Mat photograph = cv::imread(photographs + "/" + name, cv::IMREAD_COLOR);
            if (photograph.empty()) {
                std::fprintf(stderr, "cannot read %s/%s\n", photographs.c_str(), name);
                return 1;
            }
            // Each variant is a source of its own with its own name, so one photograph can add
            // several jets to a bunch.
            for (BunchSource& variant : VariantsOf(name, photograph))
                sources.push_back(std::move(variant));
        }
        // A variant without a usable face is only reported; the run goes on with the jets of the
        // others.
        for (const std::string& missed : GatherBunches(graph, bank, sources))
            std::fprintf(stderr, "no face with two eyes in %s\n", missed.c_str());
        // A face adds one jet to every refined vertex, so the first refined vertex's bunch tells
        // for all of them whether anything was gathered, and how much. Checked before writing, so
        // that a run without jets leaves both files as they were.
        if (graph.bunches[kFirstRefinedVertex].jets.empty()) {
            std::fprintf(stderr, "no jets gathered\n");
            return 1;
        }
        WriteGaborBank(bank, output + "/w.raw");
        WriteFaceGraph(graph, output + "/m.txt");
        std::printf("%d jets per bunch from %d pictures\n",
            static_cast<int>(graph.bunches[kFirstRefinedVertex].jets.size()), static_cast<int>(sources.size()));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}

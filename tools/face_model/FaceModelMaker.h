#pragma once
// Makes the face model: the textbook Gabor filter bank and our 25-vertex face graph, whose refined vertices
// get bunches of jets taken by the program's own pipeline (detector, preparation, landmark search, jets) from
// photographs and their mirrored and rescaled variants.

#include "FaceGraphModel.h"

#include <opencv2/core/mat.hpp>

#include <string>
#include <vector>

// Five wavelengths from 4 to 16 pixels in half octaves, eight orientations each; per coefficient the even
// filter and its odd partner; masks reach three envelope deviations each way.
GaborFilterBank MakeGaborBank();

// The mean graph without bunches: vertices and edges in their roles.
FaceGraph MakeMeanGraph();

struct BunchSource {
    std::string name;
    cv::Mat picture; // blue, green, red
};

// The photograph, mirrored, and both at 0.9 and 1.1 times their size.
std::vector<BunchSource> VariantsOf(const std::string& name, const cv::Mat& photograph);

// Adds one jet per refined vertex from the largest face with two eyes of each source to the graph's bunches;
// returns the names of the sources that gave none.
std::vector<std::string> GatherBunches(
    FaceGraph& graph, const GaborFilterBank& bank, const std::vector<BunchSource>& sources);

// The two files, in the formats the program reads.
void WriteGaborBank(const GaborFilterBank& bank, const std::string& path);
void WriteFaceGraph(const FaceGraph& graph, const std::string& path);

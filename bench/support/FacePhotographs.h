#pragma once
// Photographs with faces for the face benchmarks: the faces' test portraits laid on a camera-like picture, and
// the program's face model loaded as start-up loads it.

#include "xImage.h"

#include <string>
#include <vector>

// One test portrait ("astronaut.png", ...) scaled to side × side at (x, y) from the top left, mirrored if asked.
struct BenchPortrait {
    const char* name;
    int x;
    int y;
    int side;
    bool mirrored;
};

// The face model that the face search needs; loaded once. Throws when it cannot be read.
void LoadBenchFaceModel();
// The picture with the portraits laid on it.
CxImage WithPortraits(CxImage picture, const std::vector<BenchPortrait>& portraits);
// Writes the bytes as the file; throws when it cannot.
void WriteBenchFile(const std::string& path, const std::vector<BYTE>& bytes);

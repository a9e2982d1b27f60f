#pragma once
// Whole pictures for the tests of the face search: the public-domain photographs of tests/data laid on a
// light-grey canvas.

#include "xImage.h"

#include <vector>

namespace faces_test {

// A photograph of tests/data ("astronaut.png", ...); fails the test when it cannot be read.
CxImage TestPhotograph(const char* name);

// A photograph scaled to `side` pixels, its top-left corner at (x, y) from the canvas's top left.
struct PlacedPhotograph {
    const char* name;
    int x;
    int y;
    int side;
};

CxImage PortraitCanvas(int width, int height, const std::vector<PlacedPhotograph>& photographs);

} // namespace faces_test

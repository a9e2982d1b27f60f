#pragma once
// Faces stored in the main catalogue as the face search stores them, for the face windows' tests and benchmark:
// each with a 128 x 128 JPEG crop of a colour of its own and a small feature record, three to a picture.

#include "WinTypes.h"

#include <array>
#include <vector>

// The colour of a crop (blue, green, red), told apart by the number.
std::array<BYTE, 3> TestFaceCropColour(int number);
// A crop that decodes to a square of that colour.
std::vector<BYTE> TestFaceCrop(int number);
// Stores that many faces on pictures 1, 2 … of g_mainCatalog; their ids in storing order, empty on a failure.
std::vector<int> StoreTestFaces(int count);

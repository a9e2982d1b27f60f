#pragma once
// The face model of src/faces/model, loaded into the program's model objects as start-up loads it.

namespace faces_test {

// Loads the model once per test program; fails the test when it cannot be read.
void LoadFaceModel();

// The folder of "w.raw" and "m.txt".
const char* FaceModelFolder();

} // namespace faces_test

/*
 * Reads the face model into the program's global objects, with g_faceModelLoaded as the guard
 * against a second load.
 */
#include "TestFaceModel.h"

#include "FaceGraphModel.h"

#include <gtest/gtest.h>

#include <string>

namespace faces_test {

const char* FaceModelFolder()
{
    return MLT_FACE_MODEL_DIR;
}

void LoadFaceModel()
{
    if (g_faceModelLoaded.load() != 0)
        return;
    const std::string folder = FaceModelFolder();
    ASSERT_EQ(LoadFaceGraphModel(&g_faceGraphModel, &g_faceGraphTemplate, &g_gaborFilterBank,
                  (folder + "/w.raw").c_str(), (folder + "/m.txt").c_str()),
        0);
    // ASSERT_EQ leaves the function on failure, so the flag stays 0.
    g_faceModelLoaded.store(1);
}

} // namespace faces_test

#pragma once
// A catalogue of the test's own in a temporary program folder, with faces stored in it, for the face windows.

#include "FaceList.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class FaceWindowsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Stores that many faces; their ids.
    std::vector<int> StoreFaces(int count);
    // A person of the catalogue; its id.
    int AddPerson(const char16_t* name);
    // The person the catalogue gives the face; 0 for none.
    static int PersonOfFace(int faceId);
    static int ActionOfFace(int faceId);
    static int CountFaceRows();
    // Lets the window's paints and the crop worker's repaints run until the grid shows every crop it asked for.
    static void WaitForCrops(const class CFaceGridView& view);

private:
    mlt::test::CTempFolder m_folder;
};

// The main catalogue reopened on a small file system of its own under the program folder, which the test fills
// up to make the disk full. The catalogue is closed by the test's fixture, the file system when this goes.
class CCatalogueOnSmallDisk {
public:
    CCatalogueOnSmallDisk();
    // False where mounting is not allowed; the catalogue then stays where it was.
    bool Open();
    void Fill();
    void Free();

private:
    mlt::test::CTestMount m_disk;
};

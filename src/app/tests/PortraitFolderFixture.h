#pragma once
// The main window showing a folder with the astronaut photograph of the face tests, the face model loaded and
// message boxes logged, for the tests of the face commands and of the face drawn by hand.

#include "CommandsFrameFixture.h"

#include "TestFaceModel.h"

#include <filesystem>

class PortraitFolderFixture : public CommandsFrameFixture {
public:
    void SetUp() override
    {
        CommandsFrameFixture::SetUp();
        faces_test::LoadFaceModel();
        LogMessageBoxes();
        g_pictureExtensions = {u".png"};
        m_folder = m_pictures.Path() + u"/portraits";
        std::filesystem::create_directories(ToFsPath(m_folder));
        std::filesystem::copy_file(
            std::string(MLT_FACES_TEST_DATA) + "/astronaut.png", ToFsPath(m_folder + u"/astronaut.png"));
        Open();
        ASSERT_TRUE(ShowFolder(m_folder));
        const auto catalogued = CataloguedNames(m_folder);
        ASSERT_EQ(1u, catalogued.size());
        m_pictureId = catalogued.front().first;
    }

    CString m_folder;
    int m_pictureId = 0;
};

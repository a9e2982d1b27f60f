#pragma once
// A fixture with a folder of its own for the pictures a test writes, removed after the test.

#include "CString.h"
#include "FileBytes.h"
#include "Unicode.h"
#include "xImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>

namespace mlt::test {

class PictureFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::filesystem::temp_directory_path()
            / ("mlt_pictures_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    // Saves the picture as JPEG under the name; its path.
    CString Write(const CxImage& picture, const char* name) const
    {
        const std::string path = (m_folder / name).string();
        EXPECT_TRUE(picture.Save(path.c_str(), kImageTypeJpg));
        return Utf8ToCString(path);
    }
    // Writes the bytes of a picture file under the name; its path.
    CString Write(std::span<const BYTE> bytes, const char* name) const
    {
        const std::string path = (m_folder / name).string();
        EXPECT_TRUE(WriteFileBytes(path.c_str(), bytes));
        return Utf8ToCString(path);
    }
    CString Missing() const { return Utf8ToCString((m_folder / "missing.jpg").string()); }

private:
    std::filesystem::path m_folder;
};

} // namespace mlt::test

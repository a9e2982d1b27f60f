#pragma once
// Points the program folder at a fresh temporary folder for each test.

#include "ProgramFolder.h"
#include "TestSupport.h"
#include "Unicode.h"

#include <cstdlib>
#include <gtest/gtest.h>

class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("MIRELTO_DATA_DIR", WideToUtf8(m_folder.Path()).c_str(), 1);
        RecomputeProgramFolder();
    }
    void TearDown() override { ::unsetenv("MIRELTO_DATA_DIR"); }

    CString File(const char16_t* name) const { return m_folder.File(name); }
    const CString& Folder() const { return m_folder.Path(); }

private:
    mlt::test::CTempFolder m_folder;
};

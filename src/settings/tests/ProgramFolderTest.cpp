#include "FileSystem.h"
#include "SettingsFixture.h"

#include <vector>

namespace {

using ProgramFolderTest = SettingsFixture;

// The pictures the program offers come from the program folder's own folder first, then from the one shipped
// beside the executable; when both are one folder, however it is spelt, it is offered once.
TEST_F(ProgramFolderTest, OfferedPicturesComeFromTheProgramFolderThenFromBesideTheExecutable)
{
    const CString executableFolder = GetExecutableFolder();
    EXPECT_EQ((std::vector<CString>{File(u"PhotoFrame"), PathJoin(executableFolder, u"PhotoFrame")}),
        OfferedPictureFolders(u"PhotoFrame"));

    ::setenv("MIRELTO_DATA_DIR", WideToUtf8(executableFolder + u"/.").c_str(), 1);
    RecomputeProgramFolder();
    EXPECT_EQ(std::vector<CString>{ProgramFile(u"Backgrounds")}, OfferedPictureFolders(u"Backgrounds"));
}

} // namespace

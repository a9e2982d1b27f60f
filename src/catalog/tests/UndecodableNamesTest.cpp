// Pictures whose names are not valid UTF-8 (names another system or an old camera wrote): catalogued, thumbnailed,
// renamed and deleted under the exact bytes of their names, and never taken for one another.

#include "CatalogFixture.h"
#include "FileSystem.h"
#include "PictureFileTransfer.h"
#include "PictureScanner.h"
#include "ThumbnailWorker.h"

#include <filesystem>
#include <set>
#include <string>

namespace {

// Two Latin-1 names that differ only in bytes no UTF-8 decoder takes, and a valid UTF-8 name.
const std::set<std::string> kNames = {"\xFF\xFE.jpg", "\xFF\xFD.jpg", "caf\xC3\xA9.jpg"};

// Works on real files in a folder of the fixture and compares names as plain byte strings on both
// sides: what the directory holds and what the rows store. Both sides are gathered into sets, so
// two names that a lossy conversion merged into one show up as a missing element.
class UndecodableNamesTest : public CatalogFixture {
protected:
    void SetUp() override
    {
        CatalogFixture::SetUp();
        ::setenv("XDG_DATA_HOME", WideToUtf8(PathJoin(Folder(), u"data")).c_str(), 1);
        m_folder = PathJoin(Folder(), u"archive");
        ASSERT_TRUE(CreateFolder(m_folder));
        for (const std::string& name : kNames)
            WritePicture(PathJoin(m_folder, Utf8ToCString(name)), 64, 48);
        // Proves that the conversion on the way to the disk kept the raw bytes, so a later
        // mismatch comes from the catalogue and not from the preparation.
        ASSERT_EQ(kNames, BytesOfNamesIn(m_folder));
    }
    void TearDown() override
    {
        ::unsetenv("XDG_DATA_HOME");
        CatalogFixture::TearDown();
    }

    // The names as the file system holds them, read without the program's conversions.
    static std::set<std::string> BytesOfNamesIn(const CString& folder)
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(WideToUtf8(folder)))
            names.insert(entry.path().filename().string());
        return names;
    }
    // The names the rows store, byte for byte.
    std::set<std::string> StoredNames()
    {
        std::set<std::string> names;
        for (CSQLite3Cursor row = Catalog().Query("select PIC_FILENAME from PICTURE_INFO"); !row.AtEnd(); row.Step())
            names.insert(row.FieldText(0));
        return names;
    }
    CString PathOf(const std::string& name) const { return PathJoin(m_folder, Utf8ToCString(name)); }

    const CScopedPictureExtensions m_extensions{{u".jpg"}};
    CString m_folder;
};

TEST_F(UndecodableNamesTest, AreCataloguedThumbnailedRenamedAndDeletedUnderTheirOwnBytes)
{
    ASSERT_EQ(1, g_pictureScanner.ScanFolderNow(m_folder, 0));
    EXPECT_EQ(kNames, StoredNames()) << "each row holds its file's name, none collapsed into another";
    // The bytes spelled out: 636166 is "caf", C3A9 the two UTF-8 bytes of the accented letter,
    // 2E6A7067 ".jpg".
    EXPECT_EQ("636166C3A92E6A7067", Text("select hex(PIC_FILENAME) from PICTURE_INFO where PIC_FILENAME like 'caf%'"))
        << "a valid UTF-8 name is stored as it always was";
    {
        CPictureCatalog catalog;
        // Passes repeat until one returns false; stopping earlier could leave a picture without
        // its size and thumbnail.
        while (CThumbnailWorker::RunOnePass(catalog)) {}
    }
    // The third column is a comparison, so it reads 1 for a thumbnail of whatever length above
    // zero.
    EXPECT_EQ(
        std::vector<std::string>(3, "64|48|1"), Rows("select PIC_NWIDTH, PIC_NHIGTH, PIC_LENGTH > 0 from PICTURE_INFO"))
        << "each thumbnailed from its file";

    const int renamed = Catalog().GetPictureIdByPath(PathOf("\xFF\xFE.jpg"));
    const int deleted = Catalog().GetPictureIdByPath(PathOf("\xFF\xFD.jpg"));
    ASSERT_GT(renamed, 0);
    ASSERT_GT(deleted, 0);
    // If both paths led to one row, the rename and the deletion below would hit the same picture.
    ASSERT_NE(renamed, deleted);

    ASSERT_EQ(1, Catalog().RenamePictureFile({{renamed, PathOf("\xFF\xFE-2.jpg")}}));
    EXPECT_EQ(PathOf("\xFF\xFE-2.jpg"), Catalog().GetPicturePath(renamed));

    const FileTransferResult result
        = CPictureFileTransfer(Catalog(), g_pictureScanner).DeleteItems({{deleted, true, PathOf("\xFF\xFD.jpg")}});
    EXPECT_EQ(1, result.done);
    EXPECT_EQ(0, result.failed);
    EXPECT_TRUE(Catalog().GetPicturePath(deleted).IsEmpty());
    // SetUp pointed XDG_DATA_HOME at the "data" folder, so the deleted file lands here and not in
    // the trash of whoever runs the test.
    const CString trash = PathJoin(Folder(), u"data/Trash");
    EXPECT_EQ(std::set<std::string>{"\xFF\xFD.jpg"}, BytesOfNamesIn(PathJoin(trash, u"files")));
    // The info file bears the trashed file's raw name plus ".trashinfo", while the path inside it
    // is percent-encoded: byte FF is written as "%FF".
    const std::string info = mlt::test::ReadFileBytes(PathJoin(trash, Utf8ToCString("info/\xFF\xFD.jpg.trashinfo")));
    EXPECT_NE(std::string::npos, info.find("/archive/%FF%FD.jpg\n")) << info;

    EXPECT_EQ((std::set<std::string>{"\xFF\xFE-2.jpg", "caf\xC3\xA9.jpg"}), BytesOfNamesIn(m_folder));
    EXPECT_EQ((std::set<std::string>{"\xFF\xFE-2.jpg", "caf\xC3\xA9.jpg"}), StoredNames());
    ExpectCacheInvariants();
}

} // namespace

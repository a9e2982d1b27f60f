/*
 * Gives each test a fresh catalogue in its own temporary folder and removes it afterwards, so no
 * test sees another's faces. The data directory is set first, then the program folder recomputed,
 * then the catalogue created, since each step builds on the one before. The small disk class
 * repeats these steps on a mounted file system.
 */
#include "FaceWindowsFixture.h"

#include "CatalogCaches.h"
#include "FaceGridView.h"
#include "FileSystem.h"
#include "GuiTestSupport.h"
#include "PictureCatalog.h"
#include "ProgramFolder.h"
#include "StoredFaces.h"
#include "UiFont.h"
#include "Unicode.h"

#include <cstdlib>

void FaceWindowsTest::SetUp()
{
    CreateUiFont();
    ::setenv("MIRELTO_DATA_DIR", WideToUtf8(m_folder.Path()).c_str(), 1);
    RecomputeProgramFolder();
    EmptyCatalogCaches();
    CreateMainCatalog();
    ASSERT_EQ(1, g_mainCatalog->CreateSchemaAndOpenBlobs());
    // Both settings are global, and a test may have left them changed.
    g_faceNamingMode = kFaceNamingMode;
    g_faceListLastSearchOnly = 0;
}

void FaceWindowsTest::TearDown()
{
    CPictureCatalog::ClearFaceList();
    DestroyMainCatalog();
    EmptyCatalogCaches();
    ::unsetenv("MIRELTO_DATA_DIR");
}

std::vector<int> FaceWindowsTest::StoreFaces(int count)
{
    std::vector<int> ids = StoreTestFaces(count);
    EXPECT_EQ(static_cast<std::size_t>(count), ids.size());
    return ids;
}

int FaceWindowsTest::AddPerson(const char16_t* name)
{
    PersonRecord person;
    person.name = name;
    // AddPerson writes the new id into the record, so it is read only afterwards.
    EXPECT_EQ(CPictureCatalog::kNodeAdded, g_mainCatalog->AddPerson(person));
    return person.personId;
}

int FaceWindowsTest::PersonOfFace(int faceId)
{
    return g_mainCatalog->TableInt(u"select PER_ID from PIC_PER_RELATION where ID = ?", {faceId});
}

int FaceWindowsTest::ActionOfFace(int faceId)
{
    return g_mainCatalog->TableInt(u"select V_ACT from TRAIN_INFO where ID = ?", {faceId});
}

int FaceWindowsTest::CountFaceRows()
{
    return g_mainCatalog->TableInt(u"select count(*) from PIC_PER_RELATION");
}

void FaceWindowsTest::WaitForCrops(const CFaceGridView& view)
{
    // The first pumping lets the grid paint and ask for its crops; before that it would look
    // finished without having started. The last one delivers the remaining repaints.
    mlt::test::PumpFor(20);
    EXPECT_TRUE(mlt::test::PumpUntil([&view] { return !view.IsDecodingCrops(); }));
    mlt::test::PumpFor(20);
}

CCatalogueOnSmallDisk::CCatalogueOnSmallDisk() : m_disk(ProgramFile(u"small")) {}

bool CCatalogueOnSmallDisk::Open()
{
    const CString folder = ProgramFile(u"small");
    // The disk is mounted before the current catalogue is closed, so a refusal leaves that one
    // open and usable.
    if (!CreateFolder(folder) || !m_disk.Fresh(4 * 1024 * 1024))
        return false;
    DestroyMainCatalog();
    EmptyCatalogCaches();
    ::setenv("MIRELTO_DATA_DIR", WideToUtf8(folder).c_str(), 1);
    RecomputeProgramFolder();
    CreateMainCatalog();
    return g_mainCatalog->CreateSchemaAndOpenBlobs() == 1;
}

void CCatalogueOnSmallDisk::Fill()
{
    ASSERT_TRUE(m_disk.Fill());
}

void CCatalogueOnSmallDisk::Free()
{
    EXPECT_TRUE(DeleteFile(ProgramFile(mlt::test::CTestMount::kFillerName)));
}

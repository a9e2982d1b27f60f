// Pictures downloaded from the web service: where their files land, what is catalogued with them, and the
// web ids given out from the granted range.

#include "CatalogFixture.h"
#include "ConfigSettings.h"
#include "DateText.h"
#include "DownloadedPictures.h"
#include "FileSystem.h"
#include "FolderMonitor.h"
#include "PictureFile.h"
#include "ProfileFile.h"
#include "ShownListWindow.h"
#include "xImage.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Each test builds a DownloadImport with Picture, hands it to the catalogue directly or through
// Import, and compares what was asked for with three places that must agree: the rows in the
// database, the files on disk and the shared caches. The import takes its default folder and
// settings file from the global g_downloadSettings, which is set here for each test and emptied
// again afterwards.
class Downloads : public CatalogFixture {
protected:
    void SetUp() override
    {
        CatalogFixture::SetUp();
        g_downloadSettings = {DownloadFolder(), ConfigIniPath()};
    }
    void TearDown() override
    {
        // The settings are global, so they are emptied before the base fixture goes, in the
        // reverse order of SetUp; otherwise the next test would start with this test's folder.
        g_downloadSettings = {};
        CatalogFixture::TearDown();
    }
    // Only the path is made here. Tests that need the folder to exist before the import create it
    // themselves, and the others rely on the import to create it.
    CString DownloadFolder() const { return Folder() + u"/album"; }

    // Makes an import of a real picture of 200 by 100 pixels, written to disk and read back as
    // bytes. The known size is what the face boxes, widths and watermark positions in the tests
    // are worked out from. The source file lies beside the album, not in it, so it never takes a
    // name there.
    DownloadImport Picture(const CString& title, const CString& fileName = u"fallback")
    {
        DownloadImport picture;
        // All pictures made here share this web id unless a test changes it. It also shows up in
        // the name of last resort, "picture40.jpg".
        picture.record.webId = 40;
        picture.record.extension = u"jpg";
        picture.record.title = title;
        picture.record.fileName = fileName;
        WritePicture(Folder() + u"/source.jpg", 200, 100);
        const std::string bytes = mlt::test::ReadFileBytes(Folder() + u"/source.jpg");
        picture.bytes.assign(bytes.begin(), bytes.end());
        return picture;
    }

    // The stored file's name; fails the test unless the file lies in the download folder, the default folder of
    // the settings, where a download that names no folder goes.
    std::string Import(const DownloadImport& picture)
    {
        int pictureId = 0;
        // This helper returns a value, so it can only use EXPECT checks; the ASSERT ones need a
        // void function. After a failed import the test therefore goes on and the name comes back
        // wrong.
        EXPECT_EQ(0, Catalog().ImportDownloadedPicture({}, picture, pictureId));
        // The name is read from the row instead of being worked out from the title, so the check
        // that follows proves that the row and the file on disk agree.
        std::string name = Text("select PIC_FILENAME from PICTURE_INFO where PIC_ID = ?", {pictureId});
        EXPECT_TRUE(PathExists(DownloadFolder() + u"/" + Utf8ToCString(name))) << name;
        return name;
    }
};

TEST_F(Downloads, ANameFromTheServiceNeverLeavesTheDownloadFolder)
{
    // The title is tried first, then the file name, then "picture" with the web id. A colon makes
    // the title unusable as a whole, while slashes and control characters are each replaced by an
    // underscore: "../../escape" becomes ".._.._escape", which is one plain name and no longer a
    // path. The name ".." and the empty one are unusable in both fields, so those cases end at
    // "picture40".
    const struct {
        const char16_t* title;
        const char16_t* fileName;
        const char* stored;
    } cases[] = {
        {u"holiday", u"x", "holiday.jpg"},
        {u"a:b", u"by-field", "by-field.jpg"},
        {u"../../escape", u"../../escape", ".._.._escape.jpg"},
        {u"/etc/passwd", u"/etc/passwd", "_etc_passwd.jpg"},
        {u"line\nbreak\x01", u"x", "line_break_.jpg"},
        {u"..", u"..", "picture40.jpg"},
        {u"", u"", "picture40.jpg"},
    };
    for (const auto& c : cases) {
        const std::string stored = Import(Picture(c.title, c.fileName));
        EXPECT_EQ(c.stored, stored) << WideToUtf8(CString(c.title));
        // The last two cases expect the same name, so the file has to go or the second would be
        // numbered. Its row stays in the catalogue, which shows that a name counts as taken
        // because of the file on disk and not because of a row.
        std::filesystem::remove(ToFsPath(DownloadFolder() + u"/" + Utf8ToCString(stored)));
    }
}

// The bytes are sniffed when they are read, so a picture with any extension would be catalogued; the extension
// alone decides what opens the file outside the program ("htm": the browser, running what the bytes carry).
TEST_F(Downloads, TheStoredFileTakesAPictureTypesExtensionWhateverTheServiceNames)
{
    // The bytes come from the same ".jpg" file in every case, so "png" shows that a known picture
    // extension is kept without being compared with the content, and "JPG" that its case is kept
    // too. Everything else falls back to "jpg", including the extension with slashes, which would
    // otherwise put a path behind the name.
    const struct {
        const char16_t* extension;
        BYTE decode;
        const char* stored;
    } cases[] = {
        {u"png", 0, "sea.png"},
        {u"JPG", 0, "sea.JPG"},
        {u"htm", 0, "sea.jpg"},
        {u"/../../x", 0, "sea.jpg"},
        // What the upload sends of a ".jpeg" file; a friend's picture is saved anew in the type it is named.
        {u"jpe", 0, "sea.jpg"},
        {u"jpe", 1, "sea.jpg"},
        {u"htm", 1, "sea.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(CString(c.extension)) + " decode " + std::to_string(c.decode));
        DownloadImport picture = Picture(u"sea");
        picture.record.extension = c.extension;
        picture.decode = c.decode;
        const std::string stored = Import(picture);
        EXPECT_EQ(c.stored, stored);
        // Five of the cases expect "sea.jpg"; without this removal the second of them would be
        // stored as "sea(1).jpg".
        std::filesystem::remove(ToFsPath(DownloadFolder() + u"/" + Utf8ToCString(stored)));
    }
}

// Importing one web picture three times is allowed: each import gets its own file, its own picture
// row and its own web row, and nothing is merged by web id.
TEST_F(Downloads, ATakenNameGetsTheNextNumberAndThePictureItsRowsAndThumbnail)
{
    DownloadImport picture = Picture(u"sea");
    picture.record.pictureDate = 1190000000;
    picture.record.tagText = u"beach";
    EXPECT_EQ("sea.jpg", Import(picture));
    EXPECT_EQ("sea(1).jpg", Import(picture));
    EXPECT_EQ("sea(2).jpg", Import(picture));
    EXPECT_EQ(3, Int("select count(*) from WEB_PICTURE_INFO where PIC_GID = 40 and PIC_WEB_TITLE = 'sea'"));
    // The three conditions stand in one query, so each of the three rows must meet them all; a row
    // that lacks its thumbnail, its width or its tag lowers the count.
    EXPECT_EQ(3, Int("select count(*) from PICTURE_INFO where PIC_LENGTH > 0 and PIC_NWIDTH > 0 and PIC_TAG_ID > 0"));
    // Three pictures now carry web id 40, and the lookup answers with the one catalogued last, the
    // highest PIC_ID.
    EXPECT_EQ(Int("select max(PIC_ID) from PICTURE_INFO"), Catalog().FindPictureByWebId(40));
    // Zero means "linked to no web id" and is refused with -1, while an id that no picture carries
    // gives 0. Callers have to tell these two results apart from a real picture id.
    EXPECT_EQ(-1, Catalog().FindPictureByWebId(0));
    EXPECT_EQ(0, Catalog().FindPictureByWebId(41));
}

TEST_F(Downloads, FacesInsideThePictureAreStoredAndACropTooLargeForItsSlotIsRefused)
{
    // The person's web id 77 is what ties a face of the download to this row: the fifth value of a
    // face is matched with F_GID. The picture list starts empty so that the one entry added by the
    // import can be compared exactly.
    ASSERT_EQ(1, Catalog().Execute(u"insert into FOLDER_INFO (F_KIND,F_NAME,F_GID,F_PICLIST) values (3,'Ann',77,'')"));
    DownloadImport picture = Picture(u"faces");
    // In the picture of 200 by 100 pixels the first box runs from (20,10) to (60,30) and belongs
    // to web id 77. The second names no person. The third has equal left and right edges, so it
    // has no width and must be dropped.
    picture.faces = {
        {1000, 1000, 3000, 3000, 77, u"v1"}, {5000, 5000, 7000, 7000, 0, u"v2"}, {6000, 1000, 6000, 2000, 0, u"empty"}};
    Import(picture);
    const std::string ann = Text("select F_ID from FOLDER_INFO where F_GID = 77");
    // The face without a person is still stored, with 0 in place of the person, and the box
    // without width has left no row. The order by relation id is the order in which the faces were
    // given.
    EXPECT_EQ((std::vector<std::string>{ann + "|v1|1|3", "0|v2|1|3"}),
        Rows("select ifnull(r.PER_ID,0), t.V_ID, t.V_FUP, t.V_STATUS from PIC_PER_RELATION r "
             "join TRAIN_INFO t on t.ID = r.ID order by r.ID"));
    EXPECT_EQ(2, Int("select PIC_SEAR_FAC from PICTURE_INFO"));
    // The person's list holds picture ids with a "|" after each, so a single picture gives its id
    // and one "|".
    EXPECT_EQ(
        Text("select PIC_ID from PICTURE_INFO") + "|", Text("select F_PICLIST from FOLDER_INFO where F_GID = 77"));

    // Noise does not compress: a crop of the whole of a large noisy picture is far above the slot.
    constexpr int kSide = 600;
    std::vector<BYTE> pixels(static_cast<size_t>(kSide) * kSide * 3);
    // The fixed seed makes the same noise on each run, so the length checked below does not change
    // from one run to the next.
    std::mt19937 random(7);
    for (BYTE& value : pixels)
        value = static_cast<BYTE>(random());
    int length = 0;
    // The encoder writes the JPEG over the pixels and reports how many bytes it used, so only the
    // first "length" bytes of the buffer are the picture afterwards.
    ASSERT_TRUE(CxImage().IppEncode(pixels.data(), kSide, kSide, 3, &length));
    // Guards the test itself: if the encoded noise fitted into the slot, the refusal checked below
    // would prove nothing.
    ASSERT_GT(length, kFaceCropBytes);
    DownloadImport noisy = Picture(u"noisy");
    noisy.bytes.assign(pixels.begin(), pixels.begin() + length);
    // With a side of 600 this box runs from pixel 120 to pixel 480 in both directions.
    noisy.faces = {{2000, 2000, 8000, 8000, 0, u"big"}};
    // Import expects success here as well: a face that cannot be stored is left out, but it does
    // not make the picture fail.
    Import(noisy);
    EXPECT_EQ(0, Int("select count(*) from TRAIN_INFO where V_ID = 'big'"));
    // These are the two faces of the first picture; the refused one has left no relation row that
    // would point to a missing crop.
    EXPECT_EQ(2, Int("select count(*) from PIC_PER_RELATION"));
}

// The service's boxes are ten-thousandths of the picture; one reaching past it is cut to the picture, and one
// wholly outside it (or so large that scaling it would overflow) names no face of it.
TEST_F(Downloads, AFaceBoxFromTheServiceIsKeptInsideThePicture)
{
    DownloadImport picture = Picture(u"faces");
    // Scaled to 200 by 100, "left" starts at -100 and is cut to 0, and "corner" would end at
    // (400,200) and is cut to (200,100). "beyond" starts at 400, past the right edge. For "huge",
    // 2000000000 times 200 does not fit an int, so it has to be recognised before it is multiplied
    // in that type.
    picture.faces = {{-5000, 1000, 3000, 3000, 0, u"left"}, {9000, 9000, 20000, 20000, 0, u"corner"},
        {20000, 0, 30000, 5000, 0, u"beyond"}, {2000000000, 0, 2000000100, 5000, 0, u"huge"}};
    Import(picture);
    // The right and bottom edges may equal the width and height of the picture, as "corner" shows
    // with 200 and 100. Nothing is stored for the two boxes outside.
    EXPECT_EQ((std::vector<std::string>{"left|0|10|60|30", "corner|180|90|200|100"}),
        Rows("select t.V_ID, r.PIC_PER_POSX1, r.PIC_PER_POSY1, r.PIC_PER_POSX2, r.PIC_PER_POSY2 "
             "from PIC_PER_RELATION r join TRAIN_INFO t on t.ID = r.ID order by r.ID"));
}

// The main window as the download import sees it: the list it shows, and the pictures it was told to add,
// each with whether the caches held it by then.
class CShownList : public CShownListWindow {
public:
    void RefreshPictureWebState(int pictureId) override
    {
        // The map is shared, so it is read under its lock even in this callback, which arrives
        // while the import is still running.
        CCacheReadLock lock;
        told.emplace_back(pictureId, g_pictureInfoCache.contains(pictureId));
    }

    // Filled in the order of the calls, so a picture announced twice gives two entries and fails
    // the comparison.
    std::vector<std::pair<int, bool>> told;
};

// The same picture is imported once for each kind of list the window may be showing. Whether the
// window is told depends on the list; the caches and the cell refresh must come out the same each
// time.
TEST_F(Downloads, APictureJoinsTheCachesWithItsFacesAndMarkAndTheListThatShowsIt)
{
    ASSERT_EQ(1, Catalog().Execute(u"insert into FOLDER_INFO (F_KIND,F_NAME,F_GID) values (3,'Ann',77)"));
    const int ann = Int("select F_ID from FOLDER_INFO where F_GID = 77");
    DownloadImport picture = Picture(u"sea");
    picture.record.pictureDate = 1190000000;
    picture.record.tagText = u"beach";
    picture.record.place = u"Bay";
    picture.faces = {{1000, 1000, 3000, 3000, 77, u"v1"}, {5000, 5000, 7000, 7000, 0, u"v2"}};
    // A list by date holds its date as text, so the picture's time is put into the same form to
    // make a list that matches.
    const CString date = FormatDateText(CTime(picture.record.pictureDate));

    // Kinds 0 and 6 are matched by folder and kind 2 by date; kind 3 is not told even though its
    // folder and date both fit. The third case shows the parent folder, which does not count as
    // showing the pictures of the album inside it. The folders of the lists end with a slash,
    // while the import below is given the folder without one.
    const struct {
        int kind;
        CString folder;
        CString date;
        bool told;
    } lists[] = {
        {0, DownloadFolder() + u"/", {}, true},
        {6, DownloadFolder() + u"/", {}, true},
        {0, Folder() + u"/", {}, false},
        {2, {}, date, true},
        {2, {}, u"1999-01-01", false},
        {3, DownloadFolder() + u"/", date, false},
    };
    for (const auto& list : lists) {
        CShownList shown;
        shown.SetShownList(list.kind, list.folder, list.date);
        SetFolderMonitorWindow(&shown);
        // Calls recorded in earlier rounds are dropped, so the count of RefreshCell below covers
        // this import alone.
        windows.Clear();
        int pictureId = 0;
        EXPECT_EQ(0, Catalog().ImportDownloadedPicture(DownloadFolder(), picture, pictureId));
        // The window lives only for this round, so it is taken out of the global place before it
        // is destroyed; it is also out of the way before a failed ASSERT further down can leave
        // the test.
        SetFolderMonitorWindow(nullptr);
        // The true in the expected pair demands an order: the picture must be in the cache before
        // the window is told, because a window that looks it up at once would otherwise not find
        // it.
        const auto expectedTold
            = list.told ? std::vector<std::pair<int, bool>>{{pictureId, true}} : std::vector<std::pair<int, bool>>{};
        EXPECT_EQ(expectedTold, shown.told) << "kind " << list.kind;
        const std::vector<std::string> calls = windows.Calls();
        // The cell is refreshed exactly once even when the shown list was not told about the
        // picture.
        EXPECT_EQ(1, std::count(calls.begin(), calls.end(), "RefreshCell(" + std::to_string(pictureId) + ",0,1)"));

        // Held to the end of the round, since the reference and the iterators used below point
        // into the shared maps.
        CCacheReadLock lock;
        // An ASSERT, because at() on the next line would throw if the picture were missing.
        ASSERT_TRUE(g_pictureInfoCache.contains(pictureId));
        const PictureRecord& cached = *g_pictureInfoCache.at(pictureId);
        // These values are compared with the row and not with fixed numbers: the cache must hold
        // what a fresh load from the database would give.
        EXPECT_EQ(Int("select PIC_DIR_ID from PICTURE_INFO where PIC_ID = ?", {pictureId}), cached.folderId);
        EXPECT_EQ(Int("select PIC_DATE_ID from PICTURE_INFO where PIC_ID = ?", {pictureId}), cached.dateId);
        EXPECT_EQ(Int("select PIC_TAG_ID from PICTURE_INFO where PIC_ID = ?", {pictureId}), cached.tagId);
        EXPECT_EQ(Int("select PIC_OFFSET from PICTURE_INFO where PIC_ID = ?", {pictureId}), cached.thumbOffset);
        EXPECT_GT(cached.thumbLength, 0);
        EXPECT_EQ(200, cached.width);
        EXPECT_EQ(CString(u"Bay"), cached.place);
        EXPECT_EQ(1, cached.faceSearchFlag);
        // The mark is a number in the cache and the text "2" in column BAK1; both must be set by
        // the import.
        EXPECT_EQ(2, cached.uploadMark);
        EXPECT_EQ("2", Text("select BAK1 from PICTURE_INFO where PIC_ID = ?", {pictureId}));
        // The name has to be looked up, because each round stores another file: "sea.jpg", then
        // "sea(1).jpg" and so on. The map is searched with the key made from the full path, not
        // with the path itself.
        const auto byPath = g_pictureIdByPath.find(PicturePathKey(DownloadFolder() + u"/"
            + Utf8ToCString(Text("select PIC_FILENAME from PICTURE_INFO where PIC_ID = ?", {pictureId}))));
        ASSERT_NE(g_pictureIdByPath.end(), byPath);
        EXPECT_EQ(pictureId, byPath->second);
        // One entry for each face under the same picture id, including the face without a person.
        EXPECT_EQ(2, static_cast<int>(g_facesByPicture.count(pictureId)));
        EXPECT_EQ(1,
            static_cast<int>(std::count_if(g_facesByPicture.begin(), g_facesByPicture.end(),
                [&](const auto& face) { return face.first == pictureId && face.second->personId == ann; })));
    }
    // Each round added one new picture with one face of this person, so the list must have grown
    // by exactly one each time. The count would be too high if a picture were entered twice.
    EXPECT_EQ(std::size(lists), CachedValues(g_personIdToPictureIds, ann).size());
    ExpectCacheInvariants();
}

TEST_F(Downloads, AFailedImportLeavesNeitherRowsNorFileNorCacheEntries)
{
    // Without this table the web row cannot be written, so the import fails although the picture
    // itself is good and the folder can be written to. What was done up to that point has to be
    // undone.
    Catalog().Execute(u"drop table WEB_PICTURE_INFO");
    int pictureId = 0;
    EXPECT_EQ(-1, Catalog().ImportDownloadedPicture(DownloadFolder(), Picture(u"lost"), pictureId));
    EXPECT_FALSE(PathExists(DownloadFolder() + u"/lost.jpg"));
    EXPECT_EQ(0, Int("select count(*) from PICTURE_INFO"));
    CCacheReadLock lock;
    // A cached picture without a row would be shown until the next load, so a failed import must
    // leave the caches as they were.
    EXPECT_TRUE(g_pictureInfoCache.empty());
    EXPECT_TRUE(g_pictureIdByPath.empty());
}

// A download into a local album names no folder and goes to the default one; while none is known (no documents
// folder, or none handed over) the picture has nowhere to go, and must not land in the folder the program
// happened to be started from, under a path the catalogue would keep as relative.
TEST_F(Downloads, APictureWithoutAFolderToGoToIsRefusedAndLandsNowhere)
{
    const CString started = Folder() + u"/started-here";
    ASSERT_TRUE(CreateFolder(started));
    // The current folder belongs to the whole process. It is put back at the end, and the checks
    // inside the loop are EXPECT ones so that a failure does not leave the test before that.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(ToFsPath(started));
    // A relative default folder is treated like a missing one; followed as it stands, it would
    // create "relative/album" inside the started folder.
    for (const CString& defaultFolder : {CString(), CString(u"relative/album")}) {
        SCOPED_TRACE(WideToUtf8(defaultFolder));
        g_downloadSettings.defaultFolder = defaultFolder;
        int pictureId = 0;
        DownloadStoreFailure failure;
        EXPECT_EQ(-1, Catalog().ImportDownloadedPicture({}, Picture(u"sea"), pictureId, &failure));
        // The refusal is reported as a failure of the file step with ENOENT, so a caller can name
        // a reason without knowing that no folder was set.
        EXPECT_EQ(DownloadStoreFailure::Step::File, failure.step);
        EXPECT_EQ(ENOENT, failure.error) << std::strerror(failure.error);
        EXPECT_TRUE(FileNamesIn(started).empty()) << "nothing is written where the program was started";
        EXPECT_EQ(0, Int("select count(*) from PICTURE_INFO"));
    }
    std::filesystem::current_path(before);
}

// A JPEG of noise, which does not compress: about 30 bytes a pixel row of the side.
std::vector<BYTE> NoisyJpeg(int side)
{
    std::vector<BYTE> pixels(static_cast<size_t>(side) * side * 3);
    std::mt19937 random(7);
    for (BYTE& value : pixels)
        value = static_cast<BYTE>(random());
    int length = 0;
    EXPECT_TRUE(CxImage().IppEncode(pixels.data(), side, side, 3, &length));
    // The encoder has replaced the pixels with the JPEG at the start of the buffer; what lies
    // behind it is left-over noise and is cut off.
    pixels.resize(static_cast<size_t>(length));
    return pixels;
}

// Each round starts with an empty album, brings about one fault, and expects the same result: -1,
// the system's error number, the path that was meant, and no trace on disk, in the tables or in
// the cache.
TEST_F(Downloads, APictureThatCannotBeStoredWholeLeavesNeitherFileNorRowAndSaysWhy)
{
    // The first two faults use the same bytes but take different ways: one is stored as it came,
    // the other is to be decoded and saved anew. Both must end with EILSEQ.
    enum class Fault { NotAPicture, NotAPictureToMark, FullDisk, ReadOnlyFolder };
    const struct {
        const char* name;
        Fault fault;
        int error;
    } cases[] = {
        {"a page of text in place of a picture", Fault::NotAPicture, EILSEQ},
        {"a friend's picture that does not decode", Fault::NotAPictureToMark, EILSEQ},
        // The mounts come last: where mounting is refused the test ends there.
        {"a full disk", Fault::FullDisk, ENOSPC},
        {"a read-only folder", Fault::ReadOnlyFolder, EROFS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is made before the import because the last two cases mount something on it.
        ASSERT_TRUE(CreateFolder(DownloadFolder()));
        DownloadImport picture = Picture(u"sea");
        // Filled only after a mount has succeeded, so the guard never stands for a folder that was
        // not mounted. It also covers an ASSERT that leaves the test early.
        std::optional<CMountGuard> mount;
        switch (c.fault) {
        case Fault::NotAPicture:
            picture.bytes.assign({'<', 'h', 't', 'm', 'l', '>'});
            break;
        case Fault::NotAPictureToMark:
            picture.bytes.assign({'<', 'h', 't', 'm', 'l', '>'});
            picture.decode = 1;
            break;
        case Fault::FullDisk:
            if (!MountSmallFileSystem(DownloadFolder(), 16 * 1024))
                GTEST_SKIP() << "this machine cannot mount a small file system";
            mount.emplace(DownloadFolder());
            picture.bytes = NoisyJpeg(300);
            // The picture must be larger than the whole file system of 16 KiB, so that it cannot
            // fit however little the file system needs for itself.
            ASSERT_GT(picture.bytes.size(), 16u * 1024);
            break;
        case Fault::ReadOnlyFolder:
            if (!MountReadOnly(DownloadFolder()))
                GTEST_SKIP() << "this machine cannot mount a folder read-only";
            mount.emplace(DownloadFolder());
            break;
        }
        int pictureId = 0;
        DownloadStoreFailure failure;
        EXPECT_EQ(-1, Catalog().ImportDownloadedPicture(DownloadFolder(), picture, pictureId, &failure));
        EXPECT_EQ(DownloadStoreFailure::Step::File, failure.step);
        EXPECT_EQ(c.error, failure.error) << std::strerror(failure.error);
        // The path is the name that had been chosen for the picture, even where no file could be
        // created under it.
        EXPECT_EQ(DownloadFolder() + u"/sea.jpg", failure.path);
        // Checked while the mount is still in place; after it is gone, the listing would show the
        // folder underneath and not the one written to.
        EXPECT_TRUE(FileNamesIn(DownloadFolder()).empty()) << "no file is left, not even a temporary one";
        EXPECT_EQ(0, Int("select count(*) from PICTURE_INFO"));
        EXPECT_EQ(0, Int("select count(*) from WEB_PICTURE_INFO"));
        {
            CCacheReadLock lock;
            EXPECT_TRUE(g_pictureInfoCache.empty());
        }
        // This comes before the removal, because a folder that something is mounted on cannot be
        // removed.
        mount.reset();
        std::filesystem::remove_all(ToFsPath(DownloadFolder()));
    }
}

// With the catalogue on another disk, its commit outlasts a power cut right after the download: the picture must be
// under the name its row gives, in the album's folder the download made, not under the hidden name it was written
// under, which the next write into the folder sweeps away.
TEST_F(Downloads, APictureWhoseRowsAreInIsUnderItsNameOnItsDiskAfterAPowerCut)
{
    const CString disk = Folder() + u"/disk";
    ASSERT_TRUE(CreateFolder(disk));
    mlt::test::CTestMount mount(disk);
    if (!mount.OnDiskImage(8 << 20))
        GTEST_SKIP() << "disk images cannot be made or mounted here";
    ::sync();
    // The sync just before puts the set-up of the new disk behind us, so whatever is missing after
    // the power cut was left unwritten by the import.
    const DownloadImport picture = Picture(u"sea");
    int pictureId = 0;
    // The album does not exist yet on this disk. The import creates it, so besides the file and
    // its name the entry of the new folder has to reach the disk too.
    ASSERT_EQ(0, Catalog().ImportDownloadedPicture(disk + u"/album", picture, pictureId));
    mlt::test::CPowerCutView afterPowerCut;
    ASSERT_TRUE(afterPowerCut.Of(mount));

    ASSERT_EQ(disk + u"/album/sea.jpg", Catalog().GetPicturePath(pictureId));
    const CString album = afterPowerCut.Folder() + u"/album";
    // Comparing the whole set also rules out a second file: one still under its hidden name would
    // show up here.
    ASSERT_EQ(std::set<std::string>{"sea.jpg"}, FileNamesIn(album));
    // The name alone is not enough, since a file can have its name on disk before its content; the
    // bytes must be exactly those handed in.
    EXPECT_EQ(std::string(picture.bytes.begin(), picture.bytes.end()), mlt::test::ReadFileBytes(album + u"/sea.jpg"));
}

// Two links occupy the first two names. One points to a file that does not exist, the other to one
// that does, and both must count as taken.
TEST_F(Downloads, ALinkUnderTheChosenNameIsNeitherFollowedNorReplaced)
{
    ASSERT_TRUE(CreateFolder(DownloadFolder()));
    const CString outside = Folder() + u"/outside.jpg";
    const CString kept = Folder() + u"/kept.txt";
    mlt::test::WriteFileBytes(kept, "kept");
    // A test for existence that follows links would call this name free, and opening it for
    // writing would then create the file outside the album.
    const std::string dangling = WideToUtf8(DownloadFolder() + u"/sea.jpg");
    const std::string toFile = WideToUtf8(DownloadFolder() + u"/sea(1).jpg");
    ASSERT_EQ(0, ::symlink(WideToUtf8(outside).c_str(), dangling.c_str()));
    ASSERT_EQ(0, ::symlink(WideToUtf8(kept).c_str(), toFile.c_str()));

    EXPECT_EQ("sea(2).jpg", Import(Picture(u"sea")));
    EXPECT_FALSE(PathExists(outside)) << "the dangling link was followed";
    EXPECT_EQ("kept", mlt::test::ReadFileBytes(kept));
    for (const std::string& link : {dangling, toFile}) {
        // lstat looks at the link itself; stat would follow it and fail for the dangling one. The
        // check shows that both entries are still links and were not replaced by files.
        struct stat entry {};
        EXPECT_TRUE(::lstat(link.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode)) << link;
    }
}

TEST_F(Downloads, ALongTitleIsCutToWholeCharactersThatFitOneFolderEntry)
{
    const auto repeated = [](const char16_t* text, int times) {
        CString result;
        for (int i = 0; i < times; ++i)
            result += text;
        return result;
    };
    // An entry holds 255 bytes. With 83 Chinese characters the name has 1 + 249 = 250 bytes and
    // fits into 251, while one more makes 253; for the numbered name 82 give 247 of 248. Of the
    // four-byte characters, 62 take 248 bytes, which fits both times, and 63 would take 252.
    const struct {
        const char* name;
        CString title;
        // The title's characters kept in the first name and in the numbered one.
        int kept;
        int keptNumbered;
    } cases[] = {
        // 298 bytes of UTF-8: 251 are left for the name beside ".jpg", 248 beside "(1).jpg".
        {"Chinese", CString(u"a") + repeated(u"山", 99), 1 + 83, 1 + 82},
        // Characters outside the basic plane take two UTF-16 units and four bytes each.
        {"outside the basic plane", repeated(u"\U0001F600", 70), 2 * 62, 2 * 62},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string first = Import(Picture(c.title));
        // The same title again, so that the number has to fit as well: the title is cut further to
        // make room, and the number itself is never cut.
        const std::string numbered = Import(Picture(c.title));
        // Left counts UTF-16 units, which is why the second case gives its lengths doubled. A cut
        // through the middle of a pair would give a different name here.
        EXPECT_EQ(WideToUtf8(c.title.Left(c.kept)) + ".jpg", first);
        EXPECT_EQ(WideToUtf8(c.title.Left(c.keptNumbered)) + "(1).jpg", numbered);
        for (const std::string& name : {first, numbered})
            EXPECT_LE(name.size(), 255u);
        std::filesystem::remove_all(ToFsPath(DownloadFolder()));
    }
}

// The same picture is stored twice, once saved anew with the mark and once as it came, and the two
// files are compared in and away from the corner.
TEST_F(Downloads, APictureSavedAnewCarriesTheWatermarkInItsLowerRightCorner)
{
    WritePicture(Folder() + u"/mark.png", 20, 10);
    ASSERT_TRUE(g_downloadWatermarkImage.Load(WideToUtf8(Folder() + u"/mark.png").c_str(), kImageTypePng));
    // The mark is painted pure red, so its colour is known and can be told from the picture under
    // it.
    for (long y = 0; y < 10; ++y)
        for (long x = 0; x < 20; ++x)
            g_downloadWatermarkImage.SetPixelColor(x, y, RGB(255, 0, 0));
    DownloadImport picture = Picture(u"marked");
    picture.decode = 1;
    const std::string marked = Import(picture);
    // With decode 0 the bytes are stored untouched, which gives the picture without a mark to
    // compare with.
    picture.decode = 0;
    const std::string plain = Import(picture);
    // The mark is global, so it is dropped as soon as both files exist; later tests would
    // otherwise get it on their pictures.
    g_downloadWatermarkImage.Destroy();

    const auto load = [this](const std::string& name) {
        CxImage image;
        EXPECT_TRUE(image.Load(WideToUtf8(DownloadFolder() + u"/" + Utf8ToCString(name)).c_str(), kImageTypeJpg));
        return image;
    };
    const CxImage markedImage = load(marked);
    const CxImage plainImage = load(plain);
    // Rows count from the bottom: the mark lies 8 pixels in from the right and bottom edges.
    const RGBQUAD inMark = markedImage.GetPixelColor(200 - 8 - 10, 8 + 5);
    const RGBQUAD underMark = plainImage.GetPixelColor(200 - 8 - 10, 8 + 5);
    // JPEG does not keep exact colours, so the test asks how much redder the spot became, as red
    // minus blue, and not for a fixed colour.
    EXPECT_GT(inMark.rgbRed - inMark.rgbBlue, underMark.rgbRed - underMark.rgbBlue + 60);
    const RGBQUAD away = markedImage.GetPixelColor(20, 80);
    const RGBQUAD awayPlain = plainImage.GetPixelColor(20, 80);
    // The marked file was compressed once more than the plain one, so small differences are
    // allowed even far from the mark.
    EXPECT_NEAR(awayPlain.rgbRed, away.rgbRed, 12);
    EXPECT_NEAR(awayPlain.rgbBlue, away.rgbBlue, 12);
}

// The range of web ids has two halves: its end is the global g_webIdRangeEnd, and its start is the
// counter FROM in the settings file. The tests set both and then watch which ids are given and
// what the counter holds afterwards.
class WebIds : public Downloads {
protected:
    void SetUp() override
    {
        Downloads::SetUp();
        g_webIdRangeEnd = 3000;
    }
    void TearDown() override
    {
        // Zero is the state before a range was granted, in which no id is given out.
        g_webIdRangeEnd = 0;
        Downloads::TearDown();
    }
    // A catalogued picture linked to no web id yet.
    int UnlinkedPicture()
    {
        int pictureId = 0;
        DownloadImport picture = Picture(u"p");
        // With web id 0 the picture is catalogued without a link, so a later AssignWebPictureId
        // has something to do.
        picture.record.webId = 0;
        EXPECT_EQ(0, Catalog().ImportDownloadedPicture(DownloadFolder(), picture, pictureId));
        return pictureId;
    }
    // FROM holds the last id given out, not the next free one: from 1000 the next picture gets
    // 1002, and 1002 is then written back.
    void SetFrom(const char16_t* from) { WritePrivateProfileString(u"GID_SCOPE", u"FROM", from, ConfigIniPath()); }
    // A missing entry reads as the empty string, which lets a test show that nothing was written.
    CString From() { return GetPrivateProfileString(u"GID_SCOPE", u"FROM", u"", ConfigIniPath()); }
};

TEST_F(WebIds, IdsAreTheNextEvenNumbersOfTheGrantedRange)
{
    const int picture = UnlinkedPicture();
    g_webIdRangeEnd = 0;
    EXPECT_EQ(-1, Catalog().AssignWebPictureId(picture)) << "no range before the login";
    EXPECT_EQ(CString(), From());
    g_webIdRangeEnd = 3000;
    SetFrom(u"1000");
    EXPECT_EQ(1002, Catalog().AssignWebPictureId(picture));
    EXPECT_EQ(CString(u"1002"), From());
    // Asking again gives the stored id and takes no new number, so a repeated upload stays the
    // same picture for the service.
    EXPECT_EQ(1002, Catalog().AssignWebPictureId(picture)) << "a linked picture keeps its id";
    // The next id would be 3000, the end of the range, and it is refused: the end itself is not
    // given out.
    SetFrom(u"2998");
    EXPECT_EQ(-1, Catalog().AssignWebPictureId(UnlinkedPicture()));
    // A range the service granted at the top of the numbers ends there instead of going on below zero.
    g_webIdRangeEnd = std::numeric_limits<int>::max();
    // Adding 2 gives 2147483648, one more than an int can hold, so the end must be noticed before
    // the sum can wrap round.
    SetFrom(u"2147483646");
    EXPECT_EQ(-1, Catalog().AssignWebPictureId(UnlinkedPicture()));
    // A refused request leaves the counter where it was.
    EXPECT_EQ(CString(u"2147483646"), From());
}

TEST_F(WebIds, AnIdWhoseCounterCannotBeWrittenIsGivenToNoPicture)
{
    g_webIdRangeEnd = 3000;
    SetFrom(u"1000");
    // Both pictures are catalogued before the folder is closed to writing, because importing them
    // writes files into it.
    const int first = UnlinkedPicture();
    const int second = UnlinkedPicture();
    // The counter's file cannot be replaced in a program folder that has become read-only.
    const std::string folder = WideToUtf8(Folder());
    ::chmod(folder.c_str(), 0555);
    // The superuser is not held back by a folder's mode, so the calls have to run where the
    // permissions count; otherwise the counter would be written after all.
    mlt::test::RunWithPermissionsEnforced([&] {
        EXPECT_EQ(-1, Catalog().AssignWebPictureId(first));
        EXPECT_EQ(-1, Catalog().AssignWebPictureId(second));
    });
    ::chmod(folder.c_str(), 0755);
    // An id whose counter was not saved would be given out again later, so the failed calls must
    // not leave it linked to a picture.
    EXPECT_EQ(0, Int("select count(*) from WEB_PICTURE_INFO where PIC_GID > 0"));
    EXPECT_EQ(1002, Catalog().AssignWebPictureId(first));
    // The ids go on from 1002 without a gap, so the two failed attempts have used up no number.
    EXPECT_EQ(1004, Catalog().AssignWebPictureId(second));
}

TEST_F(WebIds, ThreadsAndAnotherProcessNeverGetTheSameId)
{
    SetFrom(u"0");
    // Far more than the 200 ids needed, so that no request is refused for want of numbers.
    g_webIdRangeEnd = 1 << 30;
    constexpr int kThreads = 4;
    constexpr int kPerThread = 25;
    std::vector<int> pictures;
    pictures.reserve(kThreads * kPerThread);
    for (int i = 0; i < kThreads * kPerThread; ++i)
        pictures.push_back(UnlinkedPicture());

    // The other process takes ids as the program does: read, raise, write under the lock.
    int fromChild[2];
    // The child's 100 numbers take a few hundred bytes, which a pipe holds, so the child never has
    // to wait although the parent reads only after its threads are done.
    ASSERT_EQ(0, ::pipe(fromChild));
    // The fork comes before the threads start: a child gets only the thread that called fork, and
    // locks held by others at that moment would stay locked in it for good.
    const pid_t child = ::fork();
    // The child ends with _exit, so it runs neither the rest of this test nor the tear-down, which
    // would remove files the parent still uses.
    if (child == 0) {
        for (int i = 0; i < kThreads * kPerThread; ++i) {
            // The lock is held from the read to the end of the round. If it covered only the
            // write, two takers could read the same value and give out the same id.
            const CProfileFileLock lock(ConfigIniPath());
            // Rounds down to an even number and adds 2, so both 1000 and 1001 lead to 1002.
            const int next = 2 * (GetPrivateProfileInt(u"GID_SCOPE", u"FROM", 0, ConfigIniPath()) / 2) + 2;
            WritePrivateProfileString(
                u"GID_SCOPE", u"FROM", CString(Utf8ToCString(std::to_string(next))), ConfigIniPath());
            (void)!::write(fromChild[1], &next, sizeof next);
        }
        ::_exit(0);
    }
    ::close(fromChild[1]);
    // The parent has closed its writing end by now; while that stayed open, the reading loop below
    // would never see the end of the pipe.
    std::vector<int> ids(pictures.size());
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each thread works with a catalogue object of its own, so what they share is the
            // database, the settings file and the lock on it.
            CPictureCatalog catalog;
            // Each thread has its own stretch, thread 1 for example pictures 25 to 49, and writes
            // only those places of ids. The vector already has its full size, so no lock is needed
            // for it.
            for (int i = t * kPerThread; i < (t + 1) * kPerThread; ++i)
                ids[i] = catalog.AssignWebPictureId(pictures[i]);
        });
    for (std::thread& thread : threads)
        thread.join();
    int id = 0;
    while (::read(fromChild[0], &id, sizeof id) == sizeof id)
        ids.push_back(id);
    ::close(fromChild[0]);
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));

    const std::set<int> distinct(ids.begin(), ids.end());
    // An id given twice makes the set smaller than the list.
    EXPECT_EQ(ids.size(), distinct.size());
    EXPECT_EQ(2u * kThreads * kPerThread, ids.size());
    EXPECT_EQ(0, distinct.count(-1));
    // The counter must end at the highest id handed out; a lower value would mean that one writer
    // overwrote another's step and that ids would be repeated later.
    EXPECT_EQ(Utf8ToCString(std::to_string(*distinct.rbegin())), From());
}

// Preparing an upload does two things: it gathers what is stored about the picture, and it takes a
// web id for a picture that has none.
TEST_F(WebIds, AnUploadGetsThePicturesPathTextsDateAndANewWebId)
{
    DownloadImport picture = Picture(u"hill");
    picture.record.webId = 0;
    picture.record.pictureDate = 1190000000;
    picture.record.tagText = u"walk";
    picture.record.place = u"Ridge";
    // The apostrophe would end a string in SQL, so the text comes back whole only if it is not
    // pasted into a statement as it stands.
    picture.record.description = u"it's windy";
    picture.record.webChangeTime = 11;
    picture.record.tagChangeTime = 12;
    int pictureId = 0;
    ASSERT_EQ(0, Catalog().ImportDownloadedPicture(DownloadFolder(), picture, pictureId));
    SetFrom(u"1000");

    WebPictureRecord upload;
    EXPECT_EQ(0, Catalog().GetPictureUploadInfo(pictureId, upload));
    EXPECT_EQ(DownloadFolder() + u"/hill.jpg", upload.fullPath);
    EXPECT_EQ(CString(u"Ridge"), upload.place);
    EXPECT_EQ(CString(u"it's windy"), upload.description);
    EXPECT_EQ(CString(u"walk"), upload.tagText);
    EXPECT_EQ(CString(u"hill"), upload.title);
    // The catalogue keeps the date as text, so the expected value makes the same trip from time to
    // text and back; the original number need not survive it.
    EXPECT_EQ(DateTextToTime(FormatDateText(CTime(picture.record.pictureDate)).GetString()), upload.pictureDate);
    EXPECT_EQ(200, upload.width);
    EXPECT_EQ(100, upload.height);
    EXPECT_EQ(11, upload.webChangeTime);
    EXPECT_EQ(12, upload.tagChangeTime);
    EXPECT_EQ(1002, upload.webId);
    // The id is stored as well as returned, so the next upload of this picture will use it again.
    EXPECT_EQ(1002, Int("select PIC_GID from WEB_PICTURE_INFO where PIC_ID = ?", {pictureId}));

    // Without the picture table the query itself fails, which must be reported as -1 even though
    // the record still holds values from the first call.
    Catalog().Execute(u"drop table PICTURE_INFO");
    EXPECT_EQ(-1, Catalog().GetPictureUploadInfo(pictureId, upload));
}

} // namespace

// Moves between folders, drops onto nodes, album additions and face naming: each leaves the files, the rows
// and the caches agreeing, also when a file operation, the catalogue or the process fails part-way.

#include "CatalogCaches.h"
#include "CatalogFixture.h"
#include "FileSystem.h"
#include "FolderMove.h"

#include <cerrno>
#include <functional>
#include <set>
#include <stdexcept>

namespace {

// Moves files like the file system, but the listed moves (counting from 1, moves back included) fail, or run
// the hook instead.
class CFailingMover : public IFileMover {
public:
    explicit CFailingMover(std::set<int> failing) : m_failing(std::move(failing)) {}
    bool Move(const CString& from, const CString& to) override
    {
        // The counter goes up before the look-up, so the first move is number 1, and a failing
        // move uses up a number too. It runs for the mover's whole life, so each case needs a new
        // mover.
        if (m_failing.contains(++m_calls)) {
            if (atFailure)
                atFailure();
            return false;
        }
        return MoveFile(from, to);
    }
    // Empty unless a test sets it. It may throw, and then Move neither moves the file nor returns.
    std::function<void()> atFailure;

private:
    const std::set<int> m_failing;
    int m_calls = 0;
};

// Moves files like the file system, and another program puts a new file at each old path at once.
class CRefillingMover : public IFileMover {
public:
    bool Move(const CString& from, const CString& to) override
    {
        // The new file is written only after a successful move, so the old path is occupied again
        // before the caller can look at it.
        return MoveFile(from, to) && WriteWholeFileAtomically(from, "new");
    }
};

// The process ends at the n-th move.
struct ProcessKilled : std::runtime_error {
    ProcessKilled() : std::runtime_error("killed") {}
};

class MovesTest : public CatalogFixture {
protected:
    // Leaves three files in A, imported as pictures 1, 2 and 3, and an empty folder B. B exists on
    // disk but has no folder row yet, so a move into it has to create one, and an undone move has
    // to leave none.
    void SetUp() override
    {
        CatalogFixture::SetUp();
        m_source = PathJoin(Folder(), u"A");
        m_target = PathJoin(Folder(), u"B");
        ASSERT_TRUE(CreateFolder(m_source));
        ASSERT_TRUE(CreateFolder(m_target));
        for (const char16_t* name : {u"1.jpg", u"2.jpg", u"3.jpg"}) {
            const CString path = PathJoin(m_source, name);
            ASSERT_TRUE(WriteWholeFileAtomically(path, "x"));
            m_pictures.push_back(Catalog().ImportPictureFiles(ScannedPicture(path), FALSE, FALSE));
        }
    }

    // Source kind 0 stands for a drag out of a folder view and 1 for one out of an album view. The
    // same pictures are thus moved or added differently depending on this number.
    std::vector<DropItem> PictureItems(int sourceKind = 0) const
    {
        std::vector<DropItem> items;
        for (const int pictureId : m_pictures)
            items.push_back({pictureId, sourceKind, DropItem::kPicture, {}});
        return items;
    }
    // Every picture's file lies where its row says.
    void ExpectFilesAndRowsAgree()
    {
        // Asks the catalogue for each path and the disk for the file. It does not say which folder
        // that is, so tests count the folders' pictures separately.
        for (const int pictureId : m_pictures)
            EXPECT_TRUE(PathExists(Catalog().GetPicturePath(pictureId)))
                << "picture " << pictureId << " at " << WideToUtf8(Catalog().GetPicturePath(pictureId));
        ExpectCacheInvariants();
    }
    // Folder names are stored with a closing slash, which the callers' paths lack.
    int PicturesIn(const CString& folder)
    {
        return Int("select count(*) from PICTURE_INFO p join FOLDER_INFO f on f.F_ID = p.PIC_DIR_ID where f.F_NAME = ?",
            {WideToUtf8(folder) + "/"});
    }
    // The journal lies beside A and B. It should exist only while a move is unfinished, so finding
    // it after a completed or undone move is an error.
    bool JournalLeft() const { return PathExists(PathJoin(Folder(), u"MltMove.journal")); }

    CString m_source;
    CString m_target;
    std::vector<int> m_pictures;
};

TEST_F(MovesTest, AMoveMovesFilesAndRowsTogether)
{
    CFileSystemMover mover;
    EXPECT_EQ(CFolderMove::kMoved, CFolderMove(Catalog(), mover).Run(PictureItems(), m_target));
    EXPECT_EQ(3, PicturesIn(m_target));
    EXPECT_EQ(std::string("1|2|3|"),
        Text("select F_PICLIST from FOLDER_INFO where F_NAME = ?", {WideToUtf8(m_target) + "/"}));
    ExpectFilesAndRowsAgree();
    EXPECT_FALSE(JournalLeft());
}

TEST_F(MovesTest, OnlyThePicturesOfOtherFoldersMoveIntoTheTarget)
{
    const CString inTarget = PathJoin(m_target, u"4.jpg");
    ASSERT_TRUE(WriteWholeFileAtomically(inTarget, "x"));
    const int targetPicture = Catalog().ImportPictureFiles(ScannedPicture(inTarget), FALSE, FALSE);
    // The target's picture first and last, between those of the other folder.
    std::vector<DropItem> items = PictureItems();
    // The same picture is now in the items twice and already lies in the target. It must be
    // skipped both times: the report says 3, not 5, and 4.jpg keeps its name.
    items.insert(items.begin(), {targetPicture, 0, DropItem::kPicture, {}});
    items.push_back({targetPicture, 0, DropItem::kPicture, {}});
    CFileSystemMover mover;
    CFolderMove move(Catalog(), mover);
    EXPECT_EQ(CFolderMove::kMoved, move.Run(items, m_target));
    EXPECT_EQ(3, move.LastReport().moved);
    EXPECT_EQ(4, PicturesIn(m_target));
    EXPECT_EQ((std::set<std::string>{"1.jpg", "2.jpg", "3.jpg", "4.jpg"}), FileNamesIn(m_target));
    ExpectFilesAndRowsAgree();
}

TEST_F(MovesTest, TheReportTellsWhatMovedOrWhichFileHeldTheMoveBackAndWhy)
{
    CFileSystemMover mover;
    CFolderMove move(Catalog(), mover);

    // A name the target holds already: the file system refuses to replace it, and nothing moves.
    ASSERT_TRUE(WriteWholeFileAtomically(PathJoin(m_target, u"2.jpg"), "other"));
    // Picture 1 has no conflict, but the move is all or nothing: because 2.jpg cannot be placed,
    // all three stay in A and the report counts 0.
    EXPECT_EQ(CFolderMove::kNothingMoved, move.Run(PictureItems(), m_target));
    EXPECT_EQ(0, move.LastReport().moved);
    EXPECT_EQ(PathJoin(m_source, u"2.jpg"), move.LastReport().failedPath);
    EXPECT_EQ(EEXIST, move.LastReport().error);
    EXPECT_EQ("other", mlt::test::ReadFileBytes(PathJoin(m_target, u"2.jpg")));
    EXPECT_EQ(3, PicturesIn(m_source));
    ExpectFilesAndRowsAgree();

    // Into the folder they lie in, however it is spelled: nothing to do, and nothing done.
    const std::vector<std::string> rows = Rows("select * from PICTURE_INFO order by PIC_ID");
    // The target has an extra slash and is still recognised as the pictures' own folder. Such a
    // run counts as kMoved although its report says 0 files.
    EXPECT_EQ(CFolderMove::kMoved, move.Run(PictureItems(), m_source + u"/"));
    EXPECT_EQ(0, move.LastReport().moved);
    EXPECT_EQ(0, move.LastReport().error);
    EXPECT_EQ(rows, Rows("select * from PICTURE_INFO order by PIC_ID"));
    EXPECT_EQ((std::set<std::string>{"1.jpg", "2.jpg", "3.jpg"}), FileNamesIn(m_source));
    EXPECT_FALSE(JournalLeft());

    ASSERT_TRUE(DeleteFile(PathJoin(m_target, u"2.jpg")));
    // Uses the same object again after its failed run, so the path and error reported earlier must
    // not show up in the new report.
    EXPECT_EQ(CFolderMove::kMoved, move.Run(PictureItems(), m_target));
    EXPECT_EQ(3, move.LastReport().moved);
    EXPECT_TRUE(move.LastReport().failedPath.IsEmpty());
    ExpectFilesAndRowsAgree();
}

TEST_F(MovesTest, AFileOperationFailingAtAnyStepLeavesFilesAndRowsAgreeing)
{
    // Three moves forward; after a failure, the moves back of those done.
    struct Case {
        std::set<int> failing;
        int leftInSource;
    };
    // With {3, 4} the moves of two files succeed, the third fails, and call 4, the first move
    // back, fails too: one file stays in B and two are in A. {3, 5} spoils the second move back
    // instead. With {2, 3} the only file moved cannot return.
    const Case cases[] = {{{1}, 3}, {{2}, 3}, {{3}, 3}, {{3, 4}, 2}, {{3, 5}, 2}, {{2, 3}, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leftInSource);
        CFailingMover mover(c.failing);
        // The result is kNothingMoved even where a file got stuck in the target; its row then
        // names B, which the agreement check below confirms.
        EXPECT_EQ(CFolderMove::kNothingMoved, CFolderMove(Catalog(), mover).Run(PictureItems(), m_target));
        ExpectFilesAndRowsAgree();
        EXPECT_FALSE(JournalLeft());
        // All or nothing, unless a file could not go back: it is recorded where it lies.
        EXPECT_EQ(c.leftInSource, PicturesIn(m_source));
        // Back to the start for the next case.
        CFileSystemMover plain;
        // Collects the pictures stuck in B and sends them home with a mover that does not fail, so
        // the next case finds all three in A again.
        std::vector<DropItem> moved;
        for (const int pictureId : m_pictures)
            if (Catalog().GetPicturePath(pictureId).Find(u"/B/") >= 0)
                moved.push_back({pictureId, 0, DropItem::kPicture, {}});
        if (!moved.empty()) {
            ASSERT_EQ(CFolderMove::kMoved, CFolderMove(Catalog(), plain).Run(moved, m_source));
        }
    }
}

TEST_F(MovesTest, ACatalogueFailureAfterTheFilesMovedSendsThemBack)
{
    // With no failing numbers this mover moves like the file system. The failure comes from the
    // trigger, which refuses every change of a picture row after the files have already gone.
    CFailingMover mover({});
    Catalog().Execute(u"create trigger refuse before update on PICTURE_INFO begin select raise(abort, 'full'); end");
    EXPECT_EQ(CFolderMove::kNothingMoved, CFolderMove(Catalog(), mover).Run(PictureItems(), m_target));
    EXPECT_EQ(3, PicturesIn(m_source));
    // The folder row for B made on the way has to disappear with the rest of the failed change.
    EXPECT_EQ(0, Int("select count(*) from FOLDER_INFO where F_NAME = ?", {WideToUtf8(m_target) + "/"}));
    ExpectFilesAndRowsAgree();
    EXPECT_FALSE(JournalLeft());
}

TEST_F(MovesTest, APictureListThatCannotBeWrittenUndoesTheMove)
{
    // The old folder's list, then the target's.
    for (const CString& refused : {m_source, m_target}) {
        SCOPED_TRACE(WideToUtf8(refused));
        // The trigger refuses a new picture list for one folder only, so in one round the list the
        // pictures leave fails and in the other the list they join.
        Catalog().Execute(Utf8ToCString("create temp trigger refuse before update of F_PICLIST on FOLDER_INFO when "
                                        "new.F_NAME = '"
            + WideToUtf8(refused) + "/' begin select raise(abort, 'full'); end"));
        CFileSystemMover mover;
        EXPECT_EQ(CFolderMove::kNothingMoved, CFolderMove(Catalog(), mover).Run(PictureItems(), m_target));
        // Dropped in each round, since the next one creates a trigger of the same name and the
        // checks should see an unhindered catalogue.
        Catalog().Execute(u"drop trigger refuse");
        EXPECT_EQ(3, PicturesIn(m_source));
        EXPECT_EQ(std::string("1|2|3|"),
            Text("select F_PICLIST from FOLDER_INFO where F_NAME = ?", {WideToUtf8(m_source) + "/"}));
        ExpectFilesAndRowsAgree();
        EXPECT_FALSE(JournalLeft());
    }
}

TEST_F(MovesTest, ANewFileAtAnOldPathDoesNotHoldTheMovedPictureBack)
{
    CRefillingMover mover;
    // After the run a file exists at each old path again. That must not be read as a sign that the
    // move failed, and the new files must not be catalogued in the place of the pictures.
    EXPECT_EQ(CFolderMove::kMoved, CFolderMove(Catalog(), mover).Run(PictureItems(), m_target));
    EXPECT_EQ(3, PicturesIn(m_target));
    EXPECT_EQ(0, PicturesIn(m_source));
    EXPECT_EQ(m_pictures[0], Catalog().GetPictureIdByPath(PathJoin(m_target, u"1.jpg")));
    ExpectFilesAndRowsAgree();
    EXPECT_FALSE(JournalLeft());
}

TEST_F(MovesTest, AMoveCutShortByTheProcessEndingIsCompletedAtTheNextStart)
{
    for (const int killedAt : {1, 2, 3}) {
        SCOPED_TRACE(killedAt);
        CFailingMover mover({killedAt});
        mover.atFailure = [] { throw ProcessKilled(); };
        // The exception has to pass through Run without the files being sent back or the journal
        // removed, as nothing of the kind happens when a process ends.
        EXPECT_THROW(CFolderMove(Catalog(), mover).Run(PictureItems(), m_target), ProcessKilled);
        // Holds for a kill at the first move as well, so the journal has to be written before any
        // file moves.
        EXPECT_TRUE(JournalLeft());
        CFolderMove::CompleteInterruptedMove(Catalog());
        EXPECT_FALSE(JournalLeft());
        ExpectFilesAndRowsAgree();
        // Completing means recording the files where they lie, not moving the remaining ones.
        // Killed at move 3, two files had reached B, and two rows follow them; killed at move 1,
        // none had.
        EXPECT_EQ(killedAt - 1, PicturesIn(m_target));
        // Back to the start for the next case.
        for (const char16_t* name : {u"1.jpg", u"2.jpg", u"3.jpg"})
            MoveFile(PathJoin(m_target, name), PathJoin(m_source, name));
        // The files were put back by hand just above, so the rows have to be told. Names that
        // never left A have no file in B, and moving them does nothing.
        Catalog().RecordMovedFiles(PictureItems(), m_source);
        EXPECT_EQ(3, PicturesIn(m_source));
    }
}

TEST_F(MovesTest, AMovedFolderTakesItsWholeTreeAlongAndNothingBeside)
{
    for (const char16_t* folder : {u"/x/A/Trip", u"/x/A/Trip/Day1", u"/x/A/Trip2"})
        Catalog().RegisterDiskFolder(folder);
    // An item of kind 2 is a folder and is identified by its path. The folder and everything below
    // it get the new beginning, but Trip2, which merely starts with the same letters, stays: the
    // comparison has to include the closing slash.
    Catalog().ApplyDropToNode({{9, 0, 2, u"/x/A/Trip"}}, u"/x/X", -1, 0);
    EXPECT_EQ((std::vector<std::string>{"/x/A/Trip2/", "/x/X/Trip/", "/x/X/Trip/Day1/"}),
        Rows("select F_NAME from FOLDER_INFO where F_NAME like '/x/%' order by 1"));
}

TEST_F(MovesTest, AMovedFolderTakesThePathsOfItsCachedPicturesAlong)
{
    constexpr int kFolderItem = 2;
    CFileSystemMover mover;
    // The ids in the item are 0, as the path alone says which folder moves. A moves into B as a
    // whole, so its files now lie in B/A.
    ASSERT_EQ(CFolderMove::kMoved, CFolderMove(Catalog(), mover).Run({{0, 0, kFolderItem, m_source}}, m_target));
    const CString moved = PathJoin(m_target, u"A/1.jpg");
    ASSERT_TRUE(PathExists(moved));
    // The look-up by path has to find the new path and no longer the old one, although the
    // pictures themselves were not in the items.
    EXPECT_EQ(m_pictures[0], Catalog().GetPictureIdByPath(moved));
    EXPECT_EQ(0, Catalog().GetPictureIdByPath(PathJoin(m_source, u"1.jpg")))
        << "a new file at the old path is not taken for the moved picture";
    ExpectFilesAndRowsAgree();
}

TEST_F(MovesTest, ADropInsideTheFoldersOwnViewReordersItsList)
{
    const std::string source = WideToUtf8(m_source) + "/";
    Catalog().Execute(u"update FOLDER_INFO set F_PICLIST = '1|2|3|' where F_KIND = 0 and F_NAME = ?", {source});
    // Dropping picture 1 at position 3, behind the last of three, turns 1|2|3| into 2|3|1|. Source
    // and target are the same folder, so no file moves and no picture changes its folder.
    Catalog().ApplyDropToNode({{1, 0, DropItem::kPicture, {}}}, m_source, 3, 0);
    EXPECT_EQ(std::string("2|3|1|"), Text("select F_PICLIST from FOLDER_INFO where F_NAME = ?", {source}));
    EXPECT_EQ(3, PicturesIn(m_source));
}

TEST_F(MovesTest, DropsOfOtherViewsOrOntoOtherNodesChangeNothing)
{
    // First the source is not a folder view, then the target is not a folder node: kinds 3 and 2
    // in the last argument. A move needs 0 for both.
    Catalog().ApplyDropToNode(PictureItems(1), m_target, 0, 0);
    Catalog().ApplyDropToNode(PictureItems(), m_target, 0, 3);
    Catalog().ApplyDropToNode(PictureItems(), m_target, 0, 2);
    EXPECT_EQ(3, PicturesIn(m_source));
}

class AlbumAdditionsTest : public MovesTest {
protected:
    // CreateAlbum writes the new id into the record it is given, and the tests need that id for
    // their queries.
    int Album(const char16_t* name)
    {
        AlbumRecord album{0, name, {}, {}, {}, 0};
        EXPECT_EQ(CPictureCatalog::kNodeAdded, Catalog().CreateAlbum(album));
        return album.albumId;
    }
    // Sorted by album and then by picture, which is the order the expected lists are written in.
    std::vector<std::string> AlbumRows() { return Rows("select PIC_ID, ABL_ID from PIC_ABL_RELATION order by 2, 1"); }
};

TEST_F(AlbumAdditionsTest, AddsOnceAndMovesBetweenAlbums)
{
    const int x = Album(u"X");
    const int y = Album(u"Y");
    ASSERT_EQ(1, Catalog().AddPicturesToAlbum(PictureItems(), u"X", -1));
    // The repetition succeeds but adds neither rows nor a second copy of the ids to the list.
    ASSERT_EQ(1, Catalog().AddPicturesToAlbum(PictureItems(), u"X", -1));
    EXPECT_EQ(3u, AlbumRows().size());
    EXPECT_EQ(std::string("1|2|3|"), Text("select F_PICLIST from FOLDER_INFO where F_ID = ?", {x}));

    // Source kind 1 turns the addition into a move: picture 2 leaves X and joins Y, in the
    // relation rows as well as in both lists.
    ASSERT_EQ(1, Catalog().AddPicturesToAlbum({{2, 1, DropItem::kPicture, {}}}, u"Y", 0));
    EXPECT_EQ((std::vector<std::string>{"1|" + std::to_string(x), "3|" + std::to_string(x), "2|" + std::to_string(y)}),
        AlbumRows());
    EXPECT_EQ(std::string("1|3|"), Text("select F_PICLIST from FOLDER_INFO where F_ID = ?", {x}));
    EXPECT_EQ(std::string("2|"), Text("select F_PICLIST from FOLDER_INFO where F_ID = ?", {y}));
    ExpectCacheInvariants();
    // An unknown album name gives 1 as well, the same value as a successful addition.
    EXPECT_EQ(0, Catalog().AddPicturesToAlbum(PictureItems(), u"no such album", -1) - 1);
}

TEST_F(AlbumAdditionsTest, ACancelKeepsWholePicturesOnlyAndAnErrorKeepsNothing)
{
    const int x = Album(u"X");
    windows.cancelAfterSteps = 1;
    // A cancel after one step is no error: the call returns 1 and picture 1 stays added, in its
    // row and in the list alike.
    ASSERT_EQ(1, Catalog().AddPicturesToAlbum(PictureItems(), u"X", -1));
    EXPECT_EQ(std::vector<std::string>{"1|" + std::to_string(x)}, AlbumRows());
    EXPECT_EQ(std::string("1|"), Text("select F_PICLIST from FOLDER_INFO where F_ID = ?", {x}));

    windows.cancelAfterSteps = -1;
    Catalog().Execute(u"create trigger refuse before insert on PIC_ABL_RELATION when new.PIC_ID = 3 "
                      u"begin select raise(abort, 'full'); end");
    // Picture 2 could be inserted before picture 3 is refused, and has to be taken out again. What
    // remains is picture 1 from the cancelled call, which was complete in itself.
    EXPECT_EQ(-1, Catalog().AddPicturesToAlbum(PictureItems(), u"X", -1));
    EXPECT_EQ(std::vector<std::string>{"1|" + std::to_string(x)}, AlbumRows());
    EXPECT_EQ(std::string("1|"), Text("select F_PICLIST from FOLDER_INFO where F_ID = ?", {x}));
    ExpectCacheInvariants();
}

TEST_F(AlbumAdditionsTest, APictureListThatCannotBeWrittenKeepsEveryAlbumAsItWas)
{
    const int x = Album(u"X");
    const int y = Album(u"Y");
    ASSERT_EQ(1, Catalog().AddPicturesToAlbum(PictureItems(), u"X", -1));
    // Adding to Y writes Y's list; moving from X to Y takes the pictures out of X's list first.
    for (const int refused : {y, x}) {
        SCOPED_TRACE(refused);
        Catalog().Execute(Utf8ToCString("create temp trigger refuse before update of F_PICLIST on FOLDER_INFO when "
                                        "new.F_ID = "
            + std::to_string(refused) + " begin select raise(abort, 'full'); end"));
        // Kind 0 only adds to Y, so Y's list is the one refused. Kind 1 also takes the pictures
        // out of X, which brings in X's list.
        const int sourceKind = refused == y ? 0 : 1;
        EXPECT_EQ(-1, Catalog().AddPicturesToAlbum(PictureItems(sourceKind), u"Y", -1));
        Catalog().Execute(u"drop trigger refuse");
        EXPECT_EQ(3u, AlbumRows().size());
        EXPECT_EQ(std::string("1|2|3|"), Text("select F_PICLIST from FOLDER_INFO where F_ID = ?", {x}));
        EXPECT_EQ(std::string(), Text("select F_PICLIST from FOLDER_INFO where F_ID = ?", {y}));
        EXPECT_EQ(0, Int("select count(*) from PIC_ABL_RELATION where ABL_ID = ?", {y}));
        ExpectCacheInvariants();
    }
}

class FaceNamingTest : public MovesTest {
protected:
    int Person(const char16_t* name)
    {
        PersonRecord person{0, name, {}, 0};
        EXPECT_EQ(CPictureCatalog::kNodeAdded, Catalog().AddPerson(person));
        return person.personId;
    }
    // Inserts the row alone. The person's picture list is not touched, so a test that needs it
    // filled writes it itself.
    int Face(int pictureId, int personId)
    {
        Catalog().Execute(u"insert into PIC_PER_RELATION (PIC_ID, PER_ID) values (?, ?)", {pictureId, personId});
        return static_cast<int>(Catalog().LastInsertRowId());
    }
    std::string PicList(int personId) { return Text("select F_PICLIST from FOLDER_INFO where F_ID = ?", {personId}); }
};

TEST_F(FaceNamingTest, ThePictureLeavesTheOldPersonOnlyWithItsLastFace)
{
    const int ann = Person(u"Ann");
    const int bob = Person(u"Bob");
    const int first = Face(1, ann);
    const int second = Face(1, ann);
    Catalog().Execute(u"update FOLDER_INFO set F_PICLIST = '1|' where F_ID = ?", {ann});

    // The target person is found by name, with the id left at 0. The face is given as its id, its
    // picture and its present person. Ann still has a second face on picture 1, so the picture now
    // belongs to both lists.
    Catalog().AssignFacesToPerson({0, u"Bob", {}, 0}, {first, 1, ann});
    EXPECT_EQ(std::string("1|"), PicList(ann));
    EXPECT_EQ(std::string("1|"), PicList(bob));
    Catalog().AssignFacesToPerson({0, u"Bob", {}, 0}, {second, 1, ann});
    EXPECT_EQ(std::string(), PicList(ann));
    EXPECT_EQ(std::string("1|"), PicList(bob));
    EXPECT_EQ(2, Int("select count(*) from PIC_PER_RELATION where PER_ID = ?", {bob}));

    // An unknown name unnames the face; the same name changes nothing.
    Catalog().AssignFacesToPerson({0, u"Nobody", {}, 0}, {second, 1, bob});
    // Person 0 stands for a face without a name.
    EXPECT_EQ(0, Int("select PER_ID from PIC_PER_RELATION where ID = ?", {second}));
    Catalog().AssignFacesToPerson({0, u"Bob", {}, 0}, {first, 1, bob});
    EXPECT_EQ(std::string("1|"), PicList(bob));
    ExpectCacheInvariants();
}

TEST_F(FaceNamingTest, AFailureKeepsTheFacesPerson)
{
    const int ann = Person(u"Ann");
    Person(u"Bob");
    const int face = Face(2, ann);
    Catalog().Execute(u"update FOLDER_INFO set F_PICLIST = '2|' where F_ID = ?", {ann});
    Catalog().Execute(u"create trigger refuse before update on PIC_PER_RELATION begin select raise(abort, 'x'); end");
    // The row cannot be changed, so the lists must not be either: picture 2 stays with Ann.
    Catalog().AssignFacesToPerson({0, u"Bob", {}, 0}, {face, 2, ann});
    EXPECT_EQ(ann, Int("select PER_ID from PIC_PER_RELATION where ID = ?", {face}));
    EXPECT_EQ(std::string("2|"), PicList(ann));
}

// Naming a selection, renaming a person's faces and merging one person into another are each one call over many
// faces; every row, list and cache follows, or none does.
TEST_F(FaceNamingTest, ManyFacesTakeTheNameInOneTransaction)
{
    const int ann = Person(u"Ann");
    const int bob = Person(u"Bob");
    // Two faces lie on picture 1, so the lists show whether a picture is entered once per person
    // rather than once per face.
    const int onFirst = Face(1, 0);
    const int alsoOnFirst = Face(1, 0);
    const int onSecond = Face(2, 0);
    const std::vector<FaceRecord> faces{{onFirst, 1, 0}, {alsoOnFirst, 1, 0}, {onSecond, 2, 0}};

    struct Step {
        const char* what;
        const char16_t* name;
        std::vector<FaceRecord> faces;
        int expectedPerson;
        std::string annList;
        std::string bobList;
    };
    // The steps build on each other: the faces of each step carry the person the step before gave
    // them. An empty name takes the person away and leaves both lists empty.
    const std::vector<Step> steps{
        {"naming", u"Ann", faces, ann, "1|2|", ""},
        {"merging into another person", u"Bob", {{onFirst, 1, ann}, {alsoOnFirst, 1, ann}, {onSecond, 2, ann}}, bob, "",
            "1|2|"},
        {"unnaming", u"", {{onFirst, 1, bob}, {alsoOnFirst, 1, bob}, {onSecond, 2, bob}}, 0, "", ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_EQ(1, Catalog().AssignFacesToPerson(PersonRecord{0, step.name, {}, 0}, step.faces));
        // Uses only the face ids of the first list; the person noted there is the one from before
        // the first step.
        for (const FaceRecord& face : faces)
            EXPECT_EQ(step.expectedPerson, Int("select PER_ID from PIC_PER_RELATION where ID = ?", {face.faceId}));
        EXPECT_EQ(step.annList, PicList(ann));
        EXPECT_EQ(step.bobList, PicList(bob));
        ExpectCacheInvariants();
    }
}

TEST_F(FaceNamingTest, ARefusedBatchLeavesEveryFaceAsItWas)
{
    const int ann = Person(u"Ann");
    Person(u"Bob");
    const int first = Face(1, ann);
    const int second = Face(2, ann);
    Catalog().Execute(u"update FOLDER_INFO set F_PICLIST = '1|2|' where F_ID = ?", {ann});
    // The second face's row refuses the change, after the first one's was made.
    Catalog().Execute(u"create trigger refuse before update on PIC_PER_RELATION when old.ID = "
        + CString(std::to_string(second).c_str()) + u" begin select raise(abort, 'x'); end");
    // The first face had already been given to Bob when the second was refused, so the whole batch
    // has to be undone and the call returns -1.
    EXPECT_EQ(-1,
        Catalog().AssignFacesToPerson(
            PersonRecord{0, u"Bob", {}, 0}, std::vector<FaceRecord>{{first, 1, ann}, {second, 2, ann}}));
    EXPECT_EQ(ann, Int("select PER_ID from PIC_PER_RELATION where ID = ?", {first}));
    EXPECT_EQ(ann, Int("select PER_ID from PIC_PER_RELATION where ID = ?", {second}));
    EXPECT_EQ(std::string("1|2|"), PicList(ann));
    ExpectCacheInvariants();
}

} // namespace

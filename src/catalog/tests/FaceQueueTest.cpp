// Queueing pictures for the face search from a selection and from a folder.

#include "CatalogFixture.h"
#include "FaceSearchFolders.h"

#include <gtest/gtest.h>

namespace {

// Checks which catalogued pictures reach g_faceSearchQueue and g_faceSearchPictureIds when a
// selection or a folder is queued. The fixture imports six pictures in two folders and marks two
// as searched, so that a request can show what it leaves out. The tests call the catalogue's two
// queueing methods and compare Queued() with the texts of Record(), which looks the ids up instead
// of assuming them. The queue, the id list, the stop flag and the folder choices are globals, so a
// test that changes the choices has to put them back.
class FaceQueueTest : public CatalogFixture {
protected:
    void SetUp() override
    {
        CatalogFixture::SetUp();
        ImportFolder(u"/trip/", {u"a.jpg", u"b.jpg", u"c.jpg"});
        ImportFolder(u"/home/", {u"d.jpg", u"e.jpg", u"f.jpg"});
        // b and e have been searched already.
        Catalog().Execute(u"update PICTURE_INFO set PIC_SEAR_FAC = 1 where PIC_FILENAME in ('b.jpg', 'e.jpg')");
    }

    // The folder must end in a slash, as the names are appended as they are: "/trip/" and "a.jpg"
    // give "/trip/a.jpg".
    void ImportFolder(const CString& folder, std::initializer_list<const char16_t*> names)
    {
        for (const char16_t* name : names)
            g_scannedPictureQueue.Append(ScannedPicture(folder + name));
        Catalog().EnableQueuedImport();
        // A failure here leaves only this helper, not the test that called it.
        ASSERT_EQ(1, Catalog().ImportScannedPictures());
    }

    int Id(const char16_t* path) { return Catalog().GetPictureIdByPath(path); }

    // "id:path" of every queued record.
    static std::vector<std::string> Queued()
    {
        std::vector<std::string> records;
        for (const FaceSearchRecord& record : g_faceSearchQueue.Snapshot()) {
            // EXPECT because ASSERT does not compile in a function that returns a value; a flagged
            // record is reported and still listed.
            EXPECT_EQ(0, record.skipFlag);
            records.push_back(std::to_string(record.pictureId) + ":" + WideToUtf8(record.fullPath));
        }
        return records;
    }

    // Must keep the format of Queued(), as the tests compare the two texts.
    std::string Record(const char16_t* path) { return std::to_string(Id(path)) + ":" + WideToUtf8(path); }
};

TEST_F(FaceQueueTest, TheFoldersUnsearchedPicturesComeBeforeTheSelectedPictures)
{
    g_faceSearchQueue.Append({99, u"/old.jpg", 0});
    // A folder item has id 0 and a path, a picture item an id and no path. Picture d stands before
    // the folder here, yet a and c are expected ahead of it; e is dropped as searched.
    Catalog().QueuePicturesForFaceSearch({{Id(u"/home/d.jpg"), FaceSearchSelectionItem::kPicture, {}},
        {0, FaceSearchSelectionItem::kFolder, u"/trip/"}, {Id(u"/home/e.jpg"), FaceSearchSelectionItem::kPicture, {}},
        {Id(u"/home/f.jpg"), FaceSearchSelectionItem::kPicture, {}}});

    EXPECT_EQ((std::vector<std::string>{
                  Record(u"/trip/a.jpg"), Record(u"/trip/c.jpg"), Record(u"/home/d.jpg"), Record(u"/home/f.jpg")}),
        Queued());
    EXPECT_EQ((std::vector<int>{Id(u"/home/d.jpg"), Id(u"/trip/a.jpg"), Id(u"/trip/b.jpg"), Id(u"/trip/c.jpg"),
                  Id(u"/home/e.jpg"), Id(u"/home/f.jpg")}),
        g_faceSearchPictureIds)
        << "every picture of the request, searched or not, in request order";
}

TEST_F(FaceQueueTest, ASelectionOfSearchedPicturesEmptiesTheQueueAndQueuesNothing)
{
    g_faceSearchQueue.Append({99, u"/old.jpg", 0});
    // Picking a searched picture by hand does not force a second search, and the old record goes
    // although nothing replaces it.
    Catalog().QueuePicturesForFaceSearch({{Id(u"/trip/b.jpg"), FaceSearchSelectionItem::kPicture, {}}});
    EXPECT_TRUE(Queued().empty());
}

TEST_F(FaceQueueTest, AFolderIsQueuedByItsPathWithOrWithoutEmptyingTheQueue)
{
    g_faceSearchQueue.Append({99, u"/old.jpg", 0});
    // With 1 the folder is added to what is queued, with 0 the queue is emptied first. The path
    // without its last slash finds the same pictures.
    Catalog().QueueFolderForFaceSearch(u"/home", 1);
    EXPECT_EQ((std::vector<std::string>{"99:/old.jpg", Record(u"/home/d.jpg"), Record(u"/home/f.jpg")}), Queued());

    Catalog().QueueFolderForFaceSearch(u"/trip/", 0);
    EXPECT_EQ((std::vector<std::string>{Record(u"/trip/a.jpg"), Record(u"/trip/c.jpg")}), Queued());
    EXPECT_EQ((std::vector<int>{Id(u"/trip/a.jpg"), Id(u"/trip/b.jpg"), Id(u"/trip/c.jpg")}), g_faceSearchPictureIds);

    // An unknown folder still empties both the queue and the id list.
    Catalog().QueueFolderForFaceSearch(u"/not catalogued/", 0);
    EXPECT_TRUE(Queued().empty());
    EXPECT_TRUE(g_faceSearchPictureIds.empty());
}

TEST_F(FaceQueueTest, AStoppedRequestQueuesNothingMoreAndTheNextRequestQueuesAgain)
{
    // The folder request does not clear this flag itself, so setting it beforehand acts like a
    // stop during the loop.
    g_faceQueueStopFolders = 1;
    Catalog().QueueFolderForFaceSearch(u"/trip/", 1);
    EXPECT_TRUE(Queued().empty()) << "the folder loop stops at its flag";

    // A new request clears both flags.
    Catalog().QueuePicturesForFaceSearch({{0, FaceSearchSelectionItem::kFolder, u"/trip/"},
        {Id(u"/home/d.jpg"), FaceSearchSelectionItem::kPicture, {}}});
    EXPECT_EQ(
        (std::vector<std::string>{Record(u"/trip/a.jpg"), Record(u"/trip/c.jpg"), Record(u"/home/d.jpg")}), Queued());
}

TEST_F(FaceQueueTest, FoldersSetNotToBeSearchedKeepTheirPicturesOutOfEverySearch)
{
    // Picture g lies below /trip/, while h lies in a folder that merely starts with the same
    // letters. Together they tell a match on whole folder names from one on a bare prefix.
    ImportFolder(u"/trip/day two/", {u"g.jpg"});
    ImportFolder(u"/trips/", {u"h.jpg"});
    struct Case {
        const char* what;
        std::vector<FaceSearchFolderChoice> choices;
        std::vector<const char16_t*> queued;
    };
    const Case cases[] = {
        {"no choice made", {},
            {u"/trip/a.jpg", u"/trip/c.jpg", u"/trip/day two/g.jpg", u"/home/d.jpg", u"/home/f.jpg", u"/trips/h.jpg"}},
        // The folder's sub-folders too, not the folder of a longer name.
        {"a folder kept out", {{u"/trip", false}}, {u"/home/d.jpg", u"/home/f.jpg", u"/trips/h.jpg"}},
        {"its sub-folder searched again", {{u"/trip/", false}, {u"/trip/day two", true}},
            {u"/trip/day two/g.jpg", u"/home/d.jpg", u"/home/f.jpg", u"/trips/h.jpg"}},
        {"the sub-folder's choice outweighed by a later one over its parent",
            {{u"/trip/day two", true}, {u"/trip", false}}, {u"/home/d.jpg", u"/home/f.jpg", u"/trips/h.jpg"}},
        {"the root kept out, one folder searched", {{u"/", false}, {u"/home", true}}, {u"/home/d.jpg", u"/home/f.jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_faceSearchFolders.SetChoices(c.choices);
        // The search of each folder in turn, then of a selection: the same pictures either way.
        g_faceSearchQueue.RemoveAll();
        // The calls add up because each passes 1. Picture g is expected once, although both its
        // folder and the parent are asked for.
        for (const char16_t* folder : {u"/trip/", u"/trip/day two/", u"/home/", u"/trips/"})
            Catalog().QueueFolderForFaceSearch(folder, 1);
        std::vector<std::string> expected;
        for (const char16_t* path : c.queued)
            expected.push_back(Record(path));
        EXPECT_EQ(expected, Queued()) << "folder search";
        // The single pictures come after the folders, in the catalogue's order.
        Catalog().QueuePicturesForFaceSearch(
            {{0, FaceSearchSelectionItem::kFolder, u"/trip/"}, {0, FaceSearchSelectionItem::kFolder, u"/trip/day two/"},
                {Id(u"/trips/h.jpg"), FaceSearchSelectionItem::kPicture, {}},
                {Id(u"/home/d.jpg"), FaceSearchSelectionItem::kPicture, {}},
                {Id(u"/home/f.jpg"), FaceSearchSelectionItem::kPicture, {}}});
        // The request names h before d and f, yet h is expected last, so one expected list serves
        // both searches.
        EXPECT_EQ(expected, Queued()) << "selection search";
    }
    // The last case keeps the root out; left in the global, that choice could empty the searches
    // of a later test.
    g_faceSearchFolders.SetChoices({});
}

} // namespace

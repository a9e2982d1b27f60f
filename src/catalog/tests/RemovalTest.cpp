/*
 * Removes pictures, faces and folders and checks everything that has to go with them: relation
 * rows, the picture lists of folders, albums and persons, favourites and cache entries. The byte
 * ranges a removed item used are noted in CALLBACK_INFO, and faces the web service knows of stay
 * in TRAIN_INFO marked as deleted. Two helpers build a person and its faces in the tables and the
 * caches alike, as the removals work on both. The last test purges items whose files are missing
 * and keeps those whose absence is not certain.
 */
#include "CacheEditor.h"
#include "CatalogFixture.h"
#include "FileSystem.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

class RemovalTest : public CatalogFixture {
protected:
    // A face of the picture at the given crop and feature ranges; returns its id.
    int AddFace(int pictureId, int personId, int faceOffset, int featureOffset, const char16_t* vectorId)
    {
        // The lengths are fixed at 10 and 20, so offsets that step by the same amounts give faces
        // ranges that touch without overlapping.
        Catalog().Execute(u"insert into PIC_PER_RELATION (PIC_ID, PER_ID, PIC_FACE_OFFSET, PIC_FACE_LENGTH, "
                          u"PIC_CHARA_OFFSET, PIC_CHARA_LENGTH) values (?, ?, ?, 10, ?, 20)",
            {pictureId, personId, faceOffset, featureOffset});
        // Has to be read before the next insert, which sets the last row id anew.
        const int faceId = static_cast<int>(Catalog().LastInsertRowId());
        // The training row shares the face's id. The vector id decides what a later deletion does:
        // with the text "NULL" the row goes, with any real id it stays and is marked.
        Catalog().Execute(u"insert into TRAIN_INFO (ID, V_ID) values (?, ?)", {faceId, vectorId});
        CCacheEditor editor;
        // The list owns the record and the map holds an iterator to it, so removing a face has to
        // take it out of both.
        g_facesByPicture.emplace(pictureId, g_faceRecords.insert(g_faceRecords.end(), {faceId, pictureId, personId}));
        return faceId;
    }
    // A person whose list holds the picture, cached with it.
    int AddPersonOf(int pictureId)
    {
        // A picture list is a text of ids with a bar after each one: picture 5 alone gives "5|".
        Catalog().Execute(u"insert into FOLDER_INFO (F_KIND, F_NAME, F_PICLIST) values (3, 'Ann', ?)",
            {std::to_string(pictureId) + "|"});
        const int person = static_cast<int>(Catalog().LastInsertRowId());
        CCacheEditor editor;
        g_personInfoCache.emplace(person, g_personRecords.insert(g_personRecords.end(), {person, u"Ann", {}, 1}));
        // Enters the pair in both directions. The picture count of 1 in the record above has to
        // match it.
        editor.AddPair(g_personIdToPictureIds, g_pictureIdToPersonIds, person, pictureId);
        return person;
    }
};

TEST_F(RemovalTest, RemovingPicturesFreesTheirRangesAndRewritesTheirLists)
{
    const int picture = Catalog().ImportPictureFiles(ScannedPicture(u"/p/a.jpg"), FALSE, FALSE);
    const int other = Catalog().ImportPictureFiles(ScannedPicture(u"/p/b.jpg"), FALSE, FALSE);
    // Gives the picture a stored range, which a freshly imported record need not have. The removal
    // is to note it as free.
    Catalog().Execute(u"update PICTURE_INFO set PIC_OFFSET = 100, PIC_LENGTH = 40 where PIC_ID = ?", {picture});
    Catalog().Execute(u"insert into FOLDER_INFO (F_KIND, F_NAME, F_PICLIST) values (1, 'album', ?)",
        {std::to_string(picture) + "|" + std::to_string(other) + "|"});
    const int album = static_cast<int>(Catalog().LastInsertRowId());
    Catalog().Execute(u"insert into PIC_ABL_RELATION (PIC_ID, ABL_ID) values (?, ?)", {picture, album});
    Catalog().Execute(u"insert into PIC_PER_RELATION (PIC_ID, PIC_FACE_OFFSET, PIC_FACE_LENGTH, PIC_CHARA_OFFSET, "
                      u"PIC_CHARA_LENGTH) values (?, 0, 10, 50, 20)",
        {picture});
    const int face = static_cast<int>(Catalog().LastInsertRowId());
    Catalog().Execute(u"insert into TRAIN_INFO (ID) values (?)", {face});

    EXPECT_EQ(1, Catalog().RemovePictures({{picture, 1}}));
    // One noted range for each thing stored: kind 0 from the picture's row, kind 1 from the face's
    // crop and kind 2 from its features, with the offsets and lengths set above.
    EXPECT_EQ((std::vector<std::string>{"0|100|40", "1|0|10", "2|50|20"}),
        Rows("select KIND, OFFSET, LENGTH from CALLBACK_INFO order by KIND"));
    // The folder's list and the album's list each held both pictures. Only the removed id is cut
    // out, and the other keeps its bar.
    EXPECT_EQ(std::to_string(other) + "|", Text("select F_PICLIST from FOLDER_INFO where F_KIND = 0"));
    EXPECT_EQ(std::to_string(other) + "|", Text("select F_PICLIST from FOLDER_INFO where F_KIND = 1"));
    EXPECT_EQ(0, Int("select count(*) from PIC_ABL_RELATION"));
    EXPECT_EQ(0, Int("select count(*) from PIC_PER_RELATION"));
    EXPECT_EQ("4", Text("select V_ACT from TRAIN_INFO")) << "the face's deletion is kept for the web service";
}

TEST_F(RemovalTest, DeletedFacesFreeTheirRangesAndLeaveTheirPersons)
{
    const int picture = Catalog().ImportPictureFiles(ScannedPicture(u"/p/a.jpg"), FALSE, FALSE);
    // The person comes first, as the faces below carry its id.
    const int person = AddPersonOf(picture);
    const int unsent = AddFace(picture, person, 0, 0, u"NULL");
    // This face belongs to nobody, person 0, and has a real vector id, so it is the one whose
    // deletion has to be reported.
    const int sent = AddFace(picture, 0, 10, 20, u"v-17");
    const int kept = AddFace(picture, 0, 20, 40, u"NULL");
    windows.Clear();

    EXPECT_EQ(1, Catalog().DeleteFaces({{unsent, picture, person}, {sent, picture, 0}}));
    // Two faces give four ranges. Crops 0 to 10 and 10 to 20 touch, yet they are noted one by one
    // and not joined.
    EXPECT_EQ((std::vector<std::string>{"1|0|10", "1|10|10", "2|0|20", "2|20|20"}),
        Rows("select KIND, OFFSET, LENGTH from CALLBACK_INFO order by KIND, OFFSET"));
    EXPECT_EQ(std::vector<std::string>{std::to_string(kept)}, Rows("select ID from PIC_PER_RELATION"));
    EXPECT_EQ((std::vector<std::string>{std::to_string(sent) + "|4", std::to_string(kept) + "|0"}),
        Rows("select ID, V_ACT from TRAIN_INFO order by ID"))
        << "the face never sent leaves no row; the sent one waits to be reported";
    EXPECT_EQ("", Text("select F_PICLIST from FOLDER_INFO where F_KIND = 3"));
    EXPECT_EQ(std::vector<std::string>{"PersonChanged(" + std::to_string(person) + ")"}, windows.Calls())
        << "an unnamed face has no person to tell of";
    ExpectCacheInvariants();
    CCacheReadLock lock;
    // The person stays, with a count of 0: losing the last picture does not delete the person.
    EXPECT_EQ(0, g_personInfoCache.at(person)->pictureCount);
    EXPECT_TRUE(g_pictureIdToPersonIds.empty());
    // Only the face that was not named in the call is still cached.
    ASSERT_EQ(1u, g_faceRecords.size());
    EXPECT_EQ(kept, g_faceRecords.front().faceId);
}

TEST_F(RemovalTest, APictureLeavesItsPersonOnlyWithThePersonsLastFaceInIt)
{
    const int picture = Catalog().ImportPictureFiles(ScannedPicture(u"/p/a.jpg"), FALSE, FALSE);
    const int person = AddPersonOf(picture);
    const int first = AddFace(picture, person, 0, 0, u"NULL");
    const int second = AddFace(picture, person, 10, 20, u"NULL");

    EXPECT_EQ(1, Catalog().DeleteFaces({{first, picture, person}}));
    // The second face still ties the picture to the person, so the list keeps it. The count below
    // is of pictures, not faces, and was 1 with both faces present.
    EXPECT_EQ(std::to_string(picture) + "|", Text("select F_PICLIST from FOLDER_INFO where F_KIND = 3"));
    EXPECT_EQ(std::vector<int>{picture}, CachedValues(g_personIdToPictureIds, person));
    {
        // The block gives the read lock back before the next DeleteFaces, which changes these
        // caches.
        CCacheReadLock lock;
        EXPECT_EQ(1, g_personInfoCache.at(person)->pictureCount);
    }

    EXPECT_EQ(1, Catalog().DeleteFaces({{second, picture, person}}));
    EXPECT_EQ("", Text("select F_PICLIST from FOLDER_INFO where F_KIND = 3"));
    EXPECT_TRUE(CachedValues(g_personIdToPictureIds, person).empty());
    ExpectCacheInvariants();
    CCacheReadLock lock;
    EXPECT_EQ(0, g_personInfoCache.at(person)->pictureCount);
}

TEST_F(RemovalTest, AFolderRemovedByPathTakesItsPicturesAndFavouritesButNotItsSubFolders)
{
    const int picture = Catalog().ImportPictureFiles(ScannedPicture(u"/p/a.jpg"), FALSE, FALSE);
    const int inner = Catalog().ImportPictureFiles(ScannedPicture(u"/p/sub/b.jpg"), FALSE, FALSE);
    // Asked for without the final slash, though folder names are stored with one, as "/p/sub/"
    // below shows.
    const int folder = Catalog().GetFolderIdByPath(u"/p");
    Catalog().Execute(u"insert into SC_INFO (DIR_ID, SC_TITLE) values (?, 'p')", {folder});

    // The record carries id 0, so the folder has to be found by its path.
    EXPECT_EQ(1, Catalog().RemoveFolderByPath({0, u"/p", {}, {}, {}}));
    // "/p/sub/" begins with "/p/", so a removal that matched by prefix would have taken it and
    // picture b along.
    EXPECT_EQ(std::vector<std::string>{"/p/sub/"}, Rows("select F_NAME from FOLDER_INFO where F_KIND = 0"));
    EXPECT_EQ(std::vector<std::string>{std::to_string(inner)}, Rows("select PIC_ID from PICTURE_INFO"));
    EXPECT_EQ(0, Int("select count(*) from SC_INFO"));
    ExpectCacheInvariants();
    CCacheReadLock lock;
    EXPECT_FALSE(g_pictureInfoCache.contains(picture));
    EXPECT_FALSE(g_folderInfoCache.contains(folder));
    EXPECT_TRUE(g_pictureInfoCache.contains(inner));
}

TEST_F(RemovalTest, OnlyMissingItemsThatAreGoneForGoodArePurged)
{
    const CString here = PathJoin(Folder(), u"here");
    mlt::test::WriteFileBytes(PathJoin(here, u"kept.jpg"), "");
    ASSERT_TRUE(CreateFolder(PathJoin(Folder(), u"gone")));
    // The link points to itself, so following it fails with an error that is not "no such file".
    // Whether loop/unknown.jpg exists cannot be told, and such a picture must stay.
    ASSERT_EQ(0, ::symlink("loop", WideToUtf8(PathJoin(Folder(), u"loop")).c_str()));
    std::vector<MissingItem> items;
    // The index of an item matters below: 0 exists, 1 is missing from a folder that exists, 2
    // cannot be told, and 3 is missing together with its folder. The two folders follow as 4,
    // gone, and 5, present.
    for (const char16_t* name : {u"here/kept.jpg", u"here/gone.jpg", u"loop/unknown.jpg", u"gone/x.jpg"}) {
        const CString path = PathJoin(Folder(), name);
        items.push_back({Catalog().ImportPictureFiles(ScannedPicture(path), FALSE, FALSE), true, path});
    }
    std::filesystem::remove_all(ToFsPath(PathJoin(Folder(), u"gone")));
    // The ids are looked up while the records still exist; the purge below deletes the one for the
    // missing folder.
    items.push_back({Catalog().GetFolderIdByPath(PathJoin(Folder(), u"gone")), false, PathJoin(Folder(), u"gone")});
    items.push_back({Catalog().GetFolderIdByPath(here), false, here});
    // Forces the purge to find folders and lists in the tables, as no picture is cached any more.
    EmptyCatalogCaches();

    // Both of these exist on disk, so being named in the call is not enough to be removed: the
    // purge looks at the disk itself.
    EXPECT_EQ(1, Catalog().PurgeMissingItems({items[0], items[5]}));
    EXPECT_EQ(4, Int("select count(*) from PICTURE_INFO")) << "paths that exist change nothing";
    // Items 1, 3 and 4 go. Item 0 and its folder exist, and item 2 is left alone because of the
    // link.
    EXPECT_EQ(1, Catalog().PurgeMissingItems(items));
    EXPECT_EQ((std::vector<std::string>{"kept.jpg", "unknown.jpg"}),
        Rows("select PIC_FILENAME from PICTURE_INFO order by PIC_ID"));
    // The folders here and loop remain.
    EXPECT_EQ(2, Int("select count(*) from FOLDER_INFO where F_KIND = 0"));
    EXPECT_EQ(
        std::to_string(items[0].id) + "|", Text("select F_PICLIST from FOLDER_INFO where F_ID = ?", {items[5].id}))
        << "the list of an uncached picture's folder is found in the catalogue";
}

} // namespace

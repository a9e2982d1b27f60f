// The import and the face storage survive being killed at any moment: the catalogue stays sound, each folder
// is there whole or not at all, each picture has all its faces or none, no blob range is both free and used, and
// nothing reported as committed is lost.

#include "FaceTestData.h"
#include "FileSystem.h"
#include "SQLite3Connection.h"
#include "TestSupport.h"
#include "Unicode.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFolders = 400;
constexpr int kPicturesPerFolder = 60;

struct ChildRun {
    std::set<int> committed;
    bool finished = false;
};

// Runs the child program with its arguments; kills it after the given time unless it ends first. The numbers it
// reported as committed are read from its output.
ChildRun RunChild(const std::vector<std::string>& command, int killAfterMs)
{
    int output[2];
    if (::pipe(output) != 0) {
        ADD_FAILURE() << "pipe";
        return {};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(output[1], STDOUT_FILENO);
        ::close(output[0]);
        ::close(output[1]);
        std::vector<char*> arguments;
        for (const std::string& argument : command)
            arguments.push_back(const_cast<char*>(argument.c_str()));
        arguments.push_back(nullptr);
        ::execv(arguments[0], arguments.data());
        ::_exit(127);
    }
    ::close(output[1]);
    ChildRun run;
    if (killAfterMs >= 0) {
        ::usleep(static_cast<useconds_t>(killAfterMs) * 1000);
        ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    run.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (FILE* lines = ::fdopen(output[0], "r")) {
        int folder = 0;
        while (std::fscanf(lines, "%d", &folder) == 1)
            run.committed.insert(folder);
        std::fclose(lines);
    }
    return run;
}

ChildRun RunImportChild(const std::string& dataFolder, int killAfterMs)
{
    return RunChild(
        {MLT_IMPORT_CHILD, dataFolder, std::to_string(kFolders), std::to_string(kPicturesPerFolder)}, killAfterMs);
}

// folder number -> pictures filed in it; the folder's list must name as many.
std::map<int, int> PicturesPerFolder(CSQLite3Connection& db)
{
    std::map<int, int> counts;
    if (!db.TableExists("PICTURE_INFO") || !db.TableExists("FOLDER_INFO"))
        return counts; // killed before the schema was made
    for (CSQLite3Cursor row = db.Query("select F_NAME, (select count(*) from PICTURE_INFO where PIC_DIR_ID = F_ID), "
                                       "length(F_PICLIST) - length(replace(F_PICLIST, '|', '')) "
                                       "from FOLDER_INFO where F_KIND = 0");
         !row.AtEnd(); row.Step()) {
        const int folder = std::atoi(row.FieldText(0) + std::string("/kill/f").size());
        counts[folder] = row.FieldInt(1);
        EXPECT_EQ(row.FieldInt(1), row.FieldInt(2)) << "the list of folder " << folder;
    }
    return counts;
}

TEST(ImportKill, AKilledImportLosesNothingCommittedAndLeavesNoHalfFolder)
{
    mlt::test::CTempFolder folder;
    const std::string dataFolder = WideToUtf8(folder.Path());
    std::minstd_rand random(20071001);
    std::set<int> committed;
    for (int round = 0; round < 8; ++round) {
        const ChildRun run = RunImportChild(dataFolder, 30 + static_cast<int>(random() % 400));
        committed.insert(run.committed.begin(), run.committed.end());

        CSQLite3Connection db;
        db.Open(dataFolder + "/MltTb.db");
        EXPECT_STREQ("ok", db.Query("PRAGMA integrity_check").FieldText(0)) << "round " << round;
        const auto counts = PicturesPerFolder(db);
        for (const auto& [number, pictures] : counts)
            EXPECT_EQ(kPicturesPerFolder, pictures) << "folder " << number << " is there only in part";
        for (int number : committed)
            EXPECT_TRUE(counts.contains(number)) << "committed folder " << number << " was lost";
        if (db.TableExists("WEB_PICTURE_INFO")) {
            EXPECT_EQ(static_cast<int>(counts.size()) * kPicturesPerFolder,
                db.QueryInt("select count(*) from WEB_PICTURE_INFO"));
        }
    }
    const ChildRun last = RunImportChild(dataFolder, -1);
    EXPECT_TRUE(last.finished);
    CSQLite3Connection db;
    db.Open(dataFolder + "/MltTb.db");
    EXPECT_EQ(kFolders * kPicturesPerFolder, db.QueryInt("select count(*) from PICTURE_INFO"));
}

constexpr int kFacePictures = 1500;

ChildRun RunFaceStoreChild(const std::string& dataFolder, int killAfterMs)
{
    return RunChild({MLT_FACE_STORE_CHILD, dataFolder, std::to_string(kFacePictures)}, killAfterMs);
}

// The ranges of one blob file: those the face rows use, and those CALLBACK_INFO lists as free.
struct BlobRanges {
    std::vector<std::pair<int, int>> used;
    std::vector<std::pair<int, int>> free;
};

// No two ranges of the file overlap, whether used or free, and every used one lies inside the file.
void ExpectRangesApart(const BlobRanges& ranges, std::int64_t fileLength, const char* file)
{
    std::vector<std::pair<int, int>> all = ranges.used;
    all.insert(all.end(), ranges.free.begin(), ranges.free.end());
    std::sort(all.begin(), all.end());
    for (size_t i = 1; i < all.size(); ++i)
        EXPECT_LE(all[i - 1].first + all[i - 1].second, all[i].first)
            << file << ": range at " << all[i].first << " overlaps the one at " << all[i - 1].first;
    for (const auto& [offset, length] : ranges.used)
        EXPECT_LE(offset + length, fileLength) << file << ": range at " << offset << " past the end";
}

BlobRanges RangesOf(CSQLite3Connection& db, const char* offsetColumn, const char* lengthColumn, int freeKind)
{
    BlobRanges ranges;
    for (CSQLite3Cursor row
         = db.Query(std::string("select ") + offsetColumn + ", " + lengthColumn + " from PIC_PER_RELATION");
         !row.AtEnd(); row.Step())
        ranges.used.emplace_back(row.FieldInt(0), row.FieldInt(1));
    for (CSQLite3Cursor row = db.Query("select OFFSET, LENGTH from CALLBACK_INFO where KIND = ?", {freeKind});
         !row.AtEnd(); row.Step())
        ranges.free.emplace_back(row.FieldInt(0), row.FieldInt(1));
    return ranges;
}

// The bytes of a blob file; none when the child was killed before it made the file (on a busy machine it may
// not have come so far), and then no face row may point into it.
std::string BlobFileBytes(const std::string& path)
{
    const CString file = Utf8ToCString(path);
    return PathExists(file) ? mlt::test::ReadFileBytes(file) : std::string();
}

// Checks the faces of the catalogue; the pictures that have their faces.
std::set<int> ExpectSoundFaces(const std::string& dataFolder)
{
    CSQLite3Connection db;
    db.Open(dataFolder + "/MltTb.db");
    EXPECT_STREQ("ok", db.Query("PRAGMA integrity_check").FieldText(0));
    std::set<int> searched;
    if (!db.TableExists("PIC_PER_RELATION"))
        return searched; // killed before the schema was made
    EXPECT_EQ(0,
        db.QueryInt("select count(*) from PIC_PER_RELATION a left join TRAIN_INFO b on a.ID = b.ID "
                    "where b.ID is null"));
    EXPECT_EQ(0,
        db.QueryInt("select count(*) from TRAIN_INFO b left join PIC_PER_RELATION a on a.ID = b.ID "
                    "where a.ID is null"));
    for (CSQLite3Cursor row = db.Query("select PIC_ID, PIC_SEAR_FAC, (select count(*) from PIC_PER_RELATION a where "
                                       "a.PIC_ID = p.PIC_ID) from PICTURE_INFO p");
         !row.AtEnd(); row.Step()) {
        const int faces = row.FieldInt(2);
        EXPECT_TRUE(faces == 0 || faces == 3) << "picture " << row.FieldInt(0) << " has " << faces << " faces";
        if (faces > 0) {
            EXPECT_EQ(1, row.FieldInt(1)) << "picture " << row.FieldInt(0) << " has faces but is not marked";
        }
        if (row.FieldInt(1) == 1)
            searched.insert(row.FieldInt(0));
    }
    const std::string crops = BlobFileBytes(dataFolder + "/MltFacThumbs.db");
    const std::string features = BlobFileBytes(dataFolder + "/MltCharThumbs.db");
    ExpectRangesApart(
        RangesOf(db, "PIC_FACE_OFFSET", "PIC_FACE_LENGTH", 1), static_cast<std::int64_t>(crops.size()), "crops");
    ExpectRangesApart(RangesOf(db, "PIC_CHARA_OFFSET", "PIC_CHARA_LENGTH", 2),
        static_cast<std::int64_t>(features.size()), "features");
    // Each crop begins with the seed of its face; the seed's record lies in the other file.
    for (CSQLite3Cursor row = db.Query("select PIC_FACE_OFFSET, PIC_FACE_LENGTH, PIC_CHARA_OFFSET, "
                                       "PIC_CHARA_LENGTH from PIC_PER_RELATION");
         !row.AtEnd(); row.Step()) {
        const auto at = [](const std::string& bytes, int offset, int length) {
            return offset + length <= static_cast<int>(bytes.size())
                ? std::vector<BYTE>(bytes.begin() + offset, bytes.begin() + offset + length)
                : std::vector<BYTE>();
        };
        const std::vector<BYTE> crop = at(crops, row.FieldInt(0), row.FieldInt(1));
        if (crop.size() < 4)
            continue; // reported past the end above
        const int seed = crop[0] | crop[1] << 8 | crop[2] << 16 | crop[3] << 24;
        EXPECT_EQ(SeededBytes(seed, row.FieldInt(1)), crop);
        EXPECT_EQ(SeededBytes(-seed, row.FieldInt(3)), at(features, row.FieldInt(2), row.FieldInt(3)));
    }
    return searched;
}

TEST(FaceStoreKill, AKilledFaceStorageLeavesEveryPictureWithAllItsFacesOrNoneAndNoRangeBothFreeAndUsed)
{
    mlt::test::CTempFolder folder;
    const std::string dataFolder = WideToUtf8(folder.Path());
    std::minstd_rand random(20080512);
    std::set<int> committed;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const ChildRun run = RunFaceStoreChild(dataFolder, 60 + static_cast<int>(random() % 300));
        committed.insert(run.committed.begin(), run.committed.end());
        const std::set<int> searched = ExpectSoundFaces(dataFolder);
        for (int picture : committed)
            EXPECT_TRUE(searched.contains(picture)) << "committed picture " << picture << " was lost";
    }
    EXPECT_TRUE(RunFaceStoreChild(dataFolder, -1).finished);
    EXPECT_EQ(kFacePictures, static_cast<int>(ExpectSoundFaces(dataFolder).size()));
}

} // namespace

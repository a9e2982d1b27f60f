// The import survives being killed at any moment: the catalogue stays sound, each folder is there whole or not
// at all, and nothing reported as committed is lost.

#include "SQLite3Connection.h"
#include "TestSupport.h"
#include "Unicode.h"

#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kFolders = 400;
constexpr int kPicturesPerFolder = 60;

struct ChildRun {
    std::set<int> committed;
    bool finished = false;
};

// Runs the import child; kills it after the given time unless it ends first. The folders it reported as
// committed are read from its output.
ChildRun RunChild(const std::string& dataFolder, int killAfterMs)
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
        const std::string folders = std::to_string(kFolders);
        const std::string pictures = std::to_string(kPicturesPerFolder);
        char* const arguments[] = {const_cast<char*>(MLT_IMPORT_CHILD), const_cast<char*>(dataFolder.c_str()),
            const_cast<char*>(folders.c_str()), const_cast<char*>(pictures.c_str()), nullptr};
        ::execv(MLT_IMPORT_CHILD, arguments);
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
        const ChildRun run = RunChild(dataFolder, 30 + static_cast<int>(random() % 400));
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
    const ChildRun last = RunChild(dataFolder, -1);
    EXPECT_TRUE(last.finished);
    CSQLite3Connection db;
    db.Open(dataFolder + "/MltTb.db");
    EXPECT_EQ(kFolders * kPicturesPerFolder, db.QueryInt("select count(*) from PICTURE_INFO"));
}

} // namespace

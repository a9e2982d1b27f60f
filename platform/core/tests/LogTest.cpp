// The log: errors and warnings on the standard error stream and in the log file, the trace only when asked for,
// nothing on the standard output stream, and a file that stays small however much is logged.

#include "Log.h"

#include "FileSystem.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using mlt::test::CCapturedOutput;
using mlt::test::CTempFolder;
using mlt::test::ReadFileBytes;

// One line per level, each with a format argument, so the tests can look for both the level's
// label and the filled-in text.
void LogOneOfEach()
{
    LogError("an error %d", 1);
    LogWarning("a warning %s", "two");
    LogTrace("a trace line %d", 3);
}

TEST(Log, ErrorsAndWarningsGoToStandardErrorAndTheFileTheTraceOnlyWhenAsked)
{
    const CTempFolder folder;
    const CString file = folder.File(u"Mirelto.log");
    for (const bool trace : {false, true}) {
        SCOPED_TRACE(trace ? "trace asked for" : "no trace");
        // The file is compared whole with this round's error stream, so lines left from the round
        // before would break the match.
        DeleteFile(file);
        SetLogTrace(trace);
        std::string errors;
        std::string output;
        {
            // The capture lasts only for this block, so both texts are copied out before it ends
            // and the checks run after it.
            const CCapturedOutput captured;
            ASSERT_TRUE(OpenLogFile(file));
            LogOneOfEach();
            CloseLogFile();
            EXPECT_EQ(trace, IsLogged(LogLevel::Trace));
            errors = captured.Errors();
            output = captured.Output();
        }
        EXPECT_EQ("", output);
        // Equality byte for byte means both places get the same lines, date and level included.
        EXPECT_EQ(errors, ReadFileBytes(file));
        EXPECT_NE(std::string::npos, errors.find(" error: an error 1\n")) << errors;
        EXPECT_NE(std::string::npos, errors.find(" warning: a warning two\n")) << errors;
        EXPECT_EQ(trace, errors.find(" trace: a trace line 3\n") != std::string::npos) << errors;
    }
}

TEST(Log, LinesGoOnToStandardErrorWhenTheFileCannotBeOpened)
{
    const CTempFolder folder;
    const CCapturedOutput captured;
    // The folder named missing is never created, so the open fails.
    EXPECT_FALSE(OpenLogFile(folder.File(u"missing/Mirelto.log")));
    LogError("still said");
    EXPECT_NE(std::string::npos, captured.Errors().find(" error: still said\n"));
}

TEST(Log, TheFileStaysWithinItsLimitKeepingTheLatestLinesWhole)
{
    const CTempFolder folder;
    const CString file = folder.File(u"Mirelto.log");
    const CString older = folder.File(u"Mirelto.log.1");
    const std::string filler(200, 'x');
    int written = 0;
    {
        const CCapturedOutput captured;
        ASSERT_TRUE(OpenLogFile(file));
        // Only the filler is counted, so with dates and labels more than three times the limit is
        // logged and the file has to roll over more than once. The product is widened to 64 bits
        // before the comparison. Afterwards written is one more than the last line's number.
        for (; written * static_cast<std::int64_t>(filler.size()) < 3 * kLogFileLimit; ++written)
            LogWarning("line %d %s", written, filler.c_str());
        CloseLogFile();
    }
    const std::string latest = ReadFileBytes(file);
    const std::string before = ReadFileBytes(older);
    EXPECT_LE(static_cast<std::int64_t>(latest.size()), kLogFileLimit);
    EXPECT_LE(static_cast<std::int64_t>(before.size()), kLogFileLimit);
    // Together the two files hold more than one limit's worth, so a rollover must keep the older
    // lines rather than simply start again from nothing.
    EXPECT_GT(before.size() + latest.size(), static_cast<std::size_t>(kLogFileLimit));
    // Each file holds whole lines, the last one written at the end of the newer.
    for (const std::string* kept : {&latest, &before}) {
        ASSERT_FALSE(kept->empty());
        EXPECT_EQ('\n', kept->back());
        // A file cut in the middle of a line would most likely begin with some other character;
        // the check holds for years from 2000 to 2999.
        EXPECT_EQ('2', kept->front()) << "a line starts with its date";
    }
    EXPECT_NE(std::string::npos, latest.rfind("line " + std::to_string(written - 1) + " x"));
}

TEST(Log, LinesFromManyThreadsStayWholeAndNoneIsLost)
{
    constexpr int kThreads = 8;
    constexpr int kLinesEach = 200;
    const CTempFolder folder;
    const CString file = folder.File(u"Mirelto.log");
    const std::string filler(100, 'y');
    {
        const CCapturedOutput captured;
        ASSERT_TRUE(OpenLogFile(file));
        std::vector<std::thread> threads;
        threads.reserve(kThreads);
        for (int thread = 0; thread < kThreads; ++thread) {
            // The thread number is captured by value because the loop goes on changing it; the
            // filler can be a reference because it outlives the joined threads.
            threads.emplace_back([thread, &filler] {
                for (int line = 0; line < kLinesEach; ++line)
                    LogWarning("thread %d line %d %s end", thread, line, filler.c_str());
            });
        }
        // All writers must have ended before the log is closed, or late lines would miss the file.
        for (std::thread& thread : threads)
            thread.join();
        CloseLogFile();
    }
    // Only the current file is read, so the 1600 lines have to fit within kLogFileLimit; a
    // rollover would move some to the older file and leave the counts short.
    std::istringstream logged(ReadFileBytes(file));
    std::vector<int> counts(kThreads, 0);
    for (std::string line; std::getline(logged, line);) {
        int thread = -1;
        int number = -1;
        const std::size_t at = line.find(" warning: thread ");
        ASSERT_NE(std::string::npos, at) << line;
        ASSERT_EQ(2, std::sscanf(line.c_str() + at, " warning: thread %d line %d", &thread, &number)) << line;
        ASSERT_TRUE(thread >= 0 && thread < kThreads) << line;
        // The 4 is the length of " end". Comparing the whole tail catches a line that another
        // thread's text has broken into.
        EXPECT_EQ(filler + " end", line.substr(line.size() - filler.size() - 4)) << line;
        ++counts[static_cast<std::size_t>(thread)];
    }
    // The expected value is eight entries of 200, so a lost line and a doubled one both show up
    // under their thread.
    EXPECT_EQ(std::vector<int>(kThreads, kLinesEach), counts);
}

} // namespace

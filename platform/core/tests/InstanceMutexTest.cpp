// The single-instance mutex: which copy is first, the hand-over of a later copy's arguments, and the folder it
// lives in. Copies are objects of this process: their locks are separate opens of the lock file, which
// exclude each other as two processes' do.

#include "InstanceMutex.h"

#include "TestSupport.h"
#include "Unicode.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <mutex>
#include <optional>

#include <sys/stat.h>

namespace {

constexpr const char* kName = "Mirelto Client";

// Sets an environment variable for the test's duration (unset with null).
class CScopedEnvironment {
public:
    // Only the pointer to the name is kept, so the name must outlive the object; the tests pass
    // literals. The old value is copied before the change, since setenv may invalidate what getenv
    // returned.
    CScopedEnvironment(const char* name, const char* value) : m_name(name)
    {
        if (const char* before = std::getenv(name))
            m_before = before;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~CScopedEnvironment()
    {
        if (m_before)
            ::setenv(m_name, m_before->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    // Empty when the variable was unset, which differs from being set to an empty text: the
    // destructor then unsets it again.
    std::optional<std::string> m_before;
};

// Gives each test a runtime folder of its own. The members depend on their order: the path is
// taken from the folder and the variable from the path, and destruction in reverse restores the
// variable before the folder object goes.
class InstanceMutex : public ::testing::Test {
protected:
    mlt::test::CTempFolder m_runtime;
    const std::string m_runtimePath = WideToUtf8(m_runtime.Path());
    CScopedEnvironment m_environment{"XDG_RUNTIME_DIR", m_runtimePath.c_str()};
};

// What the first copy was handed, waited for.
class CHandOverRecorder {
public:
    // The handler holds a pointer to this recorder, so the recorder must stay alive for as long as
    // a copy may still call it. The lock is there because the call may come from another thread
    // than the one reading.
    CInstanceMutex::HandOverHandler Handler()
    {
        return [this](const std::vector<std::string>& arguments) {
            std::lock_guard lock(m_mutex);
            m_received.push_back(arguments);
            m_changed.notify_all();
        };
    }
    std::vector<std::vector<std::string>> Received()
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::vector<std::string>> m_received;
};

TEST_F(InstanceMutex, TheFirstCopyHoldsItUntilReleasedAndOnlyLaterCopiesFindItTaken)
{
    auto first = std::make_unique<CInstanceMutex>(kName);
    EXPECT_FALSE(first->AlreadyExisted());
    // The temporary copy is gone at the end of the statement, so it cannot affect the checks after
    // it.
    EXPECT_TRUE(CInstanceMutex(kName).AlreadyExisted());
    EXPECT_FALSE(CInstanceMutex("Another Program").AlreadyExisted()) << "each name is a mutex of its own";

    first->Release();
    EXPECT_FALSE(CInstanceMutex(kName).AlreadyExisted()) << "released: the next copy is first";
    // Destroying a copy that has already been released must do no harm.
    first.reset();
}

TEST_F(InstanceMutex, ALaterCopyHandsItsArgumentsToTheListeningFirstCopy)
{
    CHandOverRecorder recorder;
    CInstanceMutex first(kName);
    ASSERT_TRUE(first.Listen(recorder.Handler()));

    // The cases are no arguments at all, a single one, an empty one between others together with
    // text outside ASCII, and one of 5000 bytes. Passing them needs a form that keeps {} apart
    // from {""} and does not depend on a single short read.
    const std::vector<std::vector<std::string>> commandLines
        = {{}, {"/Embedding"}, {"-x", "", "我的图片/海边 1.jpg"}, {std::string(5000, 'a')}};
    for (const auto& arguments : commandLines) {
        CInstanceMutex later(kName);
        ASSERT_TRUE(later.AlreadyExisted());
        EXPECT_TRUE(later.HandOver(arguments, 5000));
    }
    // The recorder is read without waiting, so a true result from HandOver has to mean that the
    // handler has already run.
    EXPECT_EQ(commandLines, recorder.Received()) << "each command line whole and in order";
}

TEST_F(InstanceMutex, WithoutAListeningFirstCopyTheHandOverFailsAtOnce)
{
    CInstanceMutex first(kName);
    const CInstanceMutex later(kName);
    // A hand-over that waited for its time instead of failing at once would outlast the patience.
    auto handOver
        = std::async(std::launch::async, [&later] { return later.HandOver({"a"}, 2 * mlt::test::kWaitPatience); });
    // If this fails, the future's destructor still waits for the hand-over to end. It is declared
    // after the later copy and so destroyed first, which keeps the captured reference valid.
    ASSERT_TRUE(mlt::test::EndsWithinPatience(handOver))
        << "the hand-over waited for a first copy that does not listen";
    EXPECT_FALSE(handOver.get()) << "the first copy has no window yet";

    CHandOverRecorder recorder;
    ASSERT_TRUE(first.Listen(recorder.Handler()));
    first.Release();
    EXPECT_FALSE(later.HandOver({"a"}, 5000)) << "the first copy is ending";
    EXPECT_TRUE(recorder.Received().empty());
}

TEST_F(InstanceMutex, TheSocketLeftByACopyThatDidNotEndCleanlyIsReplaced)
{
    // A plain file takes the place of the socket; binding to a path that exists fails, so Listen
    // has to clear it first. The space in the mutex name becomes a dash in the file name.
    mlt::test::WriteFileBytes(m_runtime.File(u"Mirelto-Client.socket"), "left over");
    CHandOverRecorder recorder;
    CInstanceMutex first(kName);
    ASSERT_TRUE(first.Listen(recorder.Handler()));
    EXPECT_TRUE(CInstanceMutex(kName).HandOver({"b"}, 5000));
}

TEST_F(InstanceMutex, WithoutARuntimeFolderAFolderOfTheUsersOwnUnderTheTemporaryFolderIsUsed)
{
    // This overrides the fixture's setting for the test. On leaving, the inner object puts back
    // the fixture's folder, then the fixture puts back the value from before the test.
    const CScopedEnvironment noRuntime("XDG_RUNTIME_DIR", nullptr);
    const mlt::test::CTempFolder temporary;
    const std::string temporaryPath = WideToUtf8(temporary.Path());
    const CScopedEnvironment temporaryFolder("TMPDIR", temporaryPath.c_str());

    CHandOverRecorder recorder;
    CInstanceMutex first(kName);
    ASSERT_TRUE(first.Listen(recorder.Handler()));
    CInstanceMutex later(kName);
    EXPECT_TRUE(later.AlreadyExisted());
    EXPECT_TRUE(later.HandOver({"c"}, 5000));

    // The folder name ends in the user id, so users sharing one temporary folder get different
    // ones.
    const std::string folder = temporaryPath + "/mirelto-" + std::to_string(::getuid());
    struct stat status {};
    ASSERT_EQ(0, ::stat(folder.c_str(), &status));
    // The mask drops the file type bits from st_mode, leaving just the permissions to compare.
    EXPECT_EQ(0700u, status.st_mode & 0777u) << "nobody else may reach the socket";
}

TEST_F(InstanceMutex, AFolderOthersCanEnterIsNotUsed)
{
    const CScopedEnvironment noRuntime("XDG_RUNTIME_DIR", nullptr);
    const mlt::test::CTempFolder temporary;
    const std::string temporaryPath = WideToUtf8(temporary.Path());
    const CScopedEnvironment temporaryFolder("TMPDIR", temporaryPath.c_str());
    const std::string folder = temporaryPath + "/mirelto-" + std::to_string(::getuid());
    ASSERT_EQ(0, ::mkdir(folder.c_str(), 0777));
    // The mode given to mkdir is cut down by the umask, for example to 0755 with 022; chmod sets
    // the full 0777 regardless.
    ASSERT_EQ(0, ::chmod(folder.c_str(), 0777));

    CInstanceMutex first(kName);
    EXPECT_FALSE(first.Listen([](const std::vector<std::string>&) {}));
    // The first copy is still alive here, so finding nothing taken shows that the two share no
    // lock.
    EXPECT_FALSE(CInstanceMutex(kName).AlreadyExisted()) << "every copy runs alone rather than trusting it";
}

} // namespace

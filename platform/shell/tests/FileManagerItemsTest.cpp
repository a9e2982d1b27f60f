// The file manager asked over a private session bus of the test's own, where a stand-in file manager owns the
// file manager's name and notes what it is asked; and the buses and answers with which no file manager takes the
// request.

#include "FileManagerItems.h"
#include "DesktopProgram.h"
#include "FileSystem.h"
#include "Sync.h"
#include "TestSupport.h"
#include "Unicode.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves it to the program to declare environ; posix_spawnp gets it so that the bus daemon
// starts with the test's own environment.
extern char** environ;

namespace {

// A bus of the test's own, without services to start: a name nobody owns stays unowned.
class CPrivateBus {
public:
    // Writes a configuration into the folder, starts the daemon with it and returns once a client
    // can connect or the patience runs out. IsReady() tells which of the two it was, so it has to
    // be asked before the address is used.
    explicit CPrivateBus(const CString& folder)
    {
        const std::string socket = WideToUtf8(folder) + "/bus";
        const std::string config = WideToUtf8(folder) + "/bus.conf";
        mlt::test::WriteFileBytes(Utf8ToCString(config),
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:path="
                + socket
                + "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                  "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                  "<allow own=\"*\"/></policy></busconfig>\n");
        // The three strings are named variables because argv holds writable pointers into them,
        // which must stay valid until posix_spawnp returns.
        std::string program = "dbus-daemon";
        std::string configArgument = "--config-file=" + config;
        // Without forking, the daemon stays the very process that was spawned, so the process
        // number in m_daemon is the one that the destructor ends and waits for.
        std::string noFork = "--nofork";
        char* const argv[] = {program.data(), configArgument.data(), noFork.data(), nullptr};
        // Its complaints about limits a test cannot raise are no concern here.
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        // posix_spawnp returns an error number rather than -1, and after a failure the process
        // number is not to be relied on. It is set to 0, which the readiness check and the
        // destructor both take as no daemon.
        if (::posix_spawnp(&m_daemon, argv[0], &quiet, nullptr, argv, environ) != 0)
            m_daemon = 0;
        posix_spawn_file_actions_destroy(&quiet);
        m_address = "unix:path=" + socket;
        // The spawn returns before the daemon has made its socket, so connections are tried until
        // one succeeds. With no daemon the first condition is false and no time is spent waiting.
        m_ready = m_daemon > 0 && WaitUntil([&] { return CanConnect(); }, mlt::test::kWaitPatience);
    }
    CPrivateBus(const CPrivateBus&) = delete;
    CPrivateBus& operator=(const CPrivateBus&) = delete;
    // The guard matters: kill with process number 0 would signal the test's whole process group.
    // Waiting for the daemon after the signal reaps it, so it is gone before the folder with its
    // socket is.
    ~CPrivateBus()
    {
        if (m_daemon <= 0)
            return;
        ::kill(m_daemon, SIGTERM);
        int status = 0;
        ::waitpid(m_daemon, &status, 0);
    }

    bool IsReady() const { return m_ready; }
    const std::string& Address() const { return m_address; }

private:
    // As a message bus connection it also has to get the bus's reply to its greeting, so success
    // means that the daemon is working as a bus and not just that the socket exists. The
    // connection is a private one and is dropped at once.
    bool CanConnect() const
    {
        GDBusConnection* connection = g_dbus_connection_new_for_address_sync(m_address.c_str(),
            static_cast<GDBusConnectionFlags>(
                G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        if (!connection)
            return false;
        g_object_unref(connection);
        return true;
    }

    pid_t m_daemon = 0;
    std::string m_address;
    bool m_ready = false;
};

// A file manager on the bus, on a thread of its own: it notes the addresses of every ShowItems and answers as it
// is told.
class CStandInFileManager {
public:
    enum class Answer { Done, Refused, Never };

    // Starts the service thread and blocks until Serve() has set m_serving, to true or false.
    // After that the name is either owned or never will be, so a test can ask IsServing() straight
    // away.
    CStandInFileManager(const std::string& busAddress, Answer answer) : m_answer(answer)
    {
        m_thread = std::thread([this, busAddress] { Serve(busAddress); });
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_serving.has_value(); });
    }
    CStandInFileManager(const CStandInFileManager&) = delete;
    CStandInFileManager& operator=(const CStandInFileManager&) = delete;
    ~CStandInFileManager()
    {
        // The context belongs to the service thread, so Quit is queued there as an event and runs
        // inside the loop. A direct g_main_loop_quit could come before g_main_loop_run has begun
        // and be lost, and the join below would then never return. Without a loop the thread ends
        // by itself.
        if (m_loop)
            g_main_context_invoke(m_context, &CStandInFileManager::Quit, m_loop);
        m_thread.join();
    }

    bool IsServing() const { return m_serving.value_or(false); }
    // Hands out a copy made under the lock, because the service thread may add a request at the
    // same time.
    std::vector<std::vector<std::string>> Requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    // GDBus checks incoming calls against this description, so OnMethodCall can unpack the
    // parameters as an array of strings and a string without checking their type again.
    static constexpr char kIntrospection[] = "<node><interface name='org.freedesktop.FileManager1'>"
                                             "<method name='ShowItems'><arg type='as' name='URIs' direction='in'/>"
                                             "<arg type='s' name='StartupId' direction='in'/></method>"
                                             "</interface></node>";

    static gboolean Quit(gpointer loop)
    {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
    }

    // The whole life of the service thread: connect, offer the object, take the name, report
    // through m_serving, run the loop until Quit, then answer what is still open and let go of
    // everything. Each failure on the way leaves owned false and skips the loop, but still
    // reports, since the constructor is waiting.
    void Serve(const std::string& busAddress)
    {
        m_context = g_main_context_new();
        // GDBus delivers an object's calls to the context that was the thread's default when the
        // object was registered, so this has to come before the registration.
        g_main_context_push_thread_default(m_context);
        GDBusConnection* connection = g_dbus_connection_new_for_address_sync(busAddress.c_str(),
            static_cast<GDBusConnectionFlags>(
                G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
        static const GDBusInterfaceVTable vtable{&CStandInFileManager::OnMethodCall, nullptr, nullptr, {}};
        // The object is registered before the name is requested: whoever sees the name owned can
        // then call ShowItems at once. A registration number of 0 means failure.
        const bool registered = connection && node
            && g_dbus_connection_register_object(
                   connection, "/org/freedesktop/FileManager1", node->interfaces[0], &vtable, this, nullptr, nullptr)
                > 0;
        bool owned = false;
        if (registered) {
            // Flag 4: fail rather than queue for the name.
            GVariant* reply = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                "org.freedesktop.DBus", "RequestName", g_variant_new("(su)", "org.freedesktop.FileManager1", 4U),
                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
            if (reply) {
                guint32 result = 0;
                g_variant_get(reply, "(u)", &result);
                // In the D-Bus protocol the reply 1 means that the caller is now the primary
                // owner; other replies count as not serving.
                owned = result == 1;
                g_variant_unref(reply);
            }
        }
        // Made before m_serving is set under the lock, so the destructor, which runs after the
        // constructor has seen m_serving, reads a settled m_loop. It stays null when the name was
        // not obtained.
        if (owned)
            m_loop = g_main_loop_new(m_context, FALSE);
        {
            std::lock_guard lock(m_mutex);
            m_serving = owned;
        }
        m_changed.notify_all();
        if (m_loop) {
            g_main_loop_run(m_loop);
            g_main_loop_unref(m_loop);
        }
        // A request left unanswered is refused as the file manager goes.
        for (GDBusMethodInvocation* invocation : m_unanswered)
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed", "gone");
        if (node)
            g_dbus_node_info_unref(node);
        if (connection) {
            // Replies are only queued when they are returned; the flush sends them out before the
            // connection is let go.
            g_dbus_connection_flush_sync(connection, nullptr, nullptr);
            g_object_unref(connection);
        }
        g_main_context_pop_thread_default(m_context);
        g_main_context_unref(m_context);
    }

    static void OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self)
    {
        auto& manager = *static_cast<CStandInFileManager*>(self);
        std::vector<std::string> addresses;
        if (std::string(method) == "ShowItems") {
            GVariantIter* iterator = nullptr;
            const gchar* startupId = nullptr;
            // The format hands over a new iterator, which has to be freed, while the start-up id
            // is only borrowed from the parameters.
            g_variant_get(parameters, "(as&s)", &iterator, &startupId);
            const gchar* address = nullptr;
            // The borrowed strings are copied into addresses, since they last no longer than the
            // parameters.
            while (g_variant_iter_loop(iterator, "&s", &address))
                addresses.push_back(address);
            g_variant_iter_free(iterator);
        }
        {
            std::lock_guard lock(manager.m_mutex);
            // Noted before any answer goes out, so a caller that has its answer will find its
            // request in Requests().
            manager.m_requests.push_back(addresses);
        }
        switch (manager.m_answer) {
        case Answer::Done:
            g_dbus_method_invocation_return_value(invocation, nullptr);
            break;
        case Answer::Refused:
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed", "refused");
            break;
        case Answer::Never:
            // Returning a value or an error uses up the invocation; one that is kept here stays
            // open until Serve() refuses it after the loop has ended.
            manager.m_unanswered.push_back(invocation);
            break;
        }
    }

    const Answer m_answer;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    // Empty until the service thread has tried to take the name, then whether it succeeded; the
    // constructor waits for it to be filled.
    std::optional<bool> m_serving;
    std::vector<std::vector<std::string>> m_requests;
    // The service thread's own.
    std::vector<GDBusMethodInvocation*> m_unanswered;
    GMainContext* m_context = nullptr;
    GMainLoop* m_loop = nullptr;
    std::thread m_thread;
};

class FileManagerItemsTest : public ::testing::Test {
protected:
    // A skip or a failed assertion here keeps the test body from running, so the tests may rely on
    // m_bus being filled and its daemon answering.
    void SetUp() override
    {
        if (!IsProgramOnPath("dbus-daemon"))
            GTEST_SKIP() << "no dbus-daemon to run a private session bus";
        m_bus.emplace(m_folder.Path());
        ASSERT_TRUE(m_bus->IsReady()) << "the private bus did not start";
        mlt::test::CEnvironmentKeeper::Set("DBUS_SESSION_BUS_ADDRESS", m_bus->Address());
    }

    const std::string& BusAddress() const { return m_bus->Address(); }

    mlt::test::CEnvironmentKeeper m_environment{"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"};
    mlt::test::CTempFolder m_folder;
    // Declared after m_folder and so destroyed before it: the daemon has ended by the time the
    // folder that holds its socket and configuration goes.
    std::optional<CPrivateBus> m_bus;
};

TEST_F(FileManagerItemsTest, TheFileManagerIsAskedForEveryPathAsAFileAddress)
{
    const CStandInFileManager manager(BusAddress(), CStandInFileManager::Answer::Done);
    ASSERT_TRUE(manager.IsServing());
    // A blank, a Chinese name and a byte that is no UTF-8 (carried as the program carries such names).
    const CString picture = Utf8ToCString("/pictures/day one/照片.jpg");
    // The hex escape ends at the dot because a dot is no hex digit; a digit or a letter from a to
    // f in its place would be read as part of the escape.
    const CString odd = FromFsPath(std::filesystem::path("/pictures/a\xff.jpg"));
    EXPECT_TRUE(ShowItemsInFileManager({picture, odd}, mlt::test::kWaitPatience));
    // One inner list means one call carrying both paths in their order. The slashes stay, the
    // blank becomes %20, the two Chinese characters become three escaped bytes each, and the lone
    // byte becomes %FF.
    EXPECT_EQ((std::vector<std::vector<std::string>>{
                  {"file:///pictures/day%20one/%E7%85%A7%E7%89%87.jpg", "file:///pictures/a%FF.jpg"}}),
        manager.Requests());
}

TEST_F(FileManagerItemsTest, NoFileManagerTakesTheRequestWhenNoneAnswersOrItRefuses)
{
    // Nobody owns the name, and the bus starts nobody for it.
    EXPECT_FALSE(ShowItemsInFileManager({u"/pictures/one.jpg"}, mlt::test::kWaitPatience));

    {
        // The block ends this manager before the next one starts. While it held the name, the next
        // would fail to get it, as the name is requested without queueing.
        const CStandInFileManager refusing(BusAddress(), CStandInFileManager::Answer::Refused);
        ASSERT_TRUE(refusing.IsServing());
        EXPECT_FALSE(ShowItemsInFileManager({u"/pictures/one.jpg"}, mlt::test::kWaitPatience));
        // Shows that the request did arrive, so the false above comes from the refusal and not
        // from a manager that was not found.
        EXPECT_EQ(1u, refusing.Requests().size());
    }
    {
        // One that never answers is given up on when the time is up.
        const CStandInFileManager silent(BusAddress(), CStandInFileManager::Answer::Never);
        ASSERT_TRUE(silent.IsServing());
        // This call uses up all the time it is given, hence a short one instead of the usual
        // patience.
        EXPECT_FALSE(ShowItemsInFileManager({u"/pictures/one.jpg"}, 200));
    }
}

TEST_F(FileManagerItemsTest, WithoutABusNothingIsStartedToFindOne)
{
    // An absent value means that the variable is unset for that case. Neither "none" nor "empty"
    // is created in the folder, so those paths lead to no socket.
    const struct {
        const char* what;
        std::optional<std::string> address;
        std::optional<std::string> runtime;
    } cases[] = {
        {"a bus address that leads nowhere", "unix:path=" + WideToUtf8(m_folder.File(u"none")), std::nullopt},
        {"no address and no user bus", std::nullopt, WideToUtf8(m_folder.Path()) + "/empty"},
        {"no address and no runtime folder", std::nullopt, std::nullopt},
    };
    // It serves on the private bus through the address passed to it, whatever the environment
    // says, and would note a request that reached that bus after all.
    const CStandInFileManager manager(BusAddress(), CStandInFileManager::Answer::Done);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both variables are set or unset in every case, because the values of the case before are
        // still there.
        for (const auto& [name, value] :
            {std::pair{"DBUS_SESSION_BUS_ADDRESS", c.address}, std::pair{"XDG_RUNTIME_DIR", c.runtime}}) {
            if (value)
                mlt::test::CEnvironmentKeeper::Set(name, *value);
            else
                ::unsetenv(name);
        }
        EXPECT_FALSE(ShowItemsInFileManager({u"/pictures/one.jpg"}, mlt::test::kWaitPatience));
    }
    EXPECT_TRUE(manager.Requests().empty());
}

TEST_F(FileManagerItemsTest, TheUsersBusIsFoundInTheRuntimeFolder)
{
    // The private bus listens at <folder>/bus, where a runtime folder keeps the user's bus.
    const CStandInFileManager manager(BusAddress(), CStandInFileManager::Answer::Done);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // With the address unset, only this folder can lead to the bus, which works because
    // CPrivateBus names its socket "bus".
    mlt::test::CEnvironmentKeeper::Set("XDG_RUNTIME_DIR", WideToUtf8(m_folder.Path()));
    EXPECT_TRUE(ShowItemsInFileManager({u"/pictures/one.jpg"}, mlt::test::kWaitPatience));
    EXPECT_EQ(1u, manager.Requests().size());
}

} // namespace

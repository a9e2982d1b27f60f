#include "FileManagerItems.h"

#include "FileSystem.h"
#include "PercentEncoding.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr char kFileManagerName[] = "org.freedesktop.FileManager1";
constexpr char kFileManagerObject[] = "/org/freedesktop/FileManager1";
constexpr char kFileManagerInterface[] = "org.freedesktop.FileManager1";
constexpr char kShowItemsMethod[] = "ShowItems";

struct GObjectRelease {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectRelease>;

// The session bus's address; empty when there is none to reach without starting one (the library's own lookup
// would launch a bus for an X display that has none).
std::string SessionBusAddress()
{
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return address;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return {};
    const std::string socket = std::string(runtime) + "/bus";
    struct stat info {};
    if (::stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode))
        return {};
    gchar* escaped = g_dbus_address_escape_value(socket.c_str());
    std::string address = std::string("unix:path=") + escaped;
    g_free(escaped);
    return address;
}

// The bus calls of one request, run on a main context of the calling thread's own until they end; the time
// limit cancels whatever is still pending then, so that every call ends within it, whatever the bus does.
class CBoundedBusCalls {
public:
    explicit CBoundedBusCalls(DWORD timeLimit)
        : m_context(g_main_context_new()),
          m_cancellable(g_cancellable_new()),
          m_deadline(g_timeout_source_new(timeLimit))
    {
        g_main_context_push_thread_default(m_context);
        g_source_set_callback(m_deadline, &CBoundedBusCalls::CancelAll, m_cancellable.get(), nullptr);
        g_source_attach(m_deadline, m_context);
    }
    CBoundedBusCalls(const CBoundedBusCalls&) = delete;
    CBoundedBusCalls& operator=(const CBoundedBusCalls&) = delete;
    ~CBoundedBusCalls()
    {
        g_source_destroy(m_deadline);
        g_source_unref(m_deadline);
        g_main_context_pop_thread_default(m_context);
        g_main_context_unref(m_context);
    }

    GCancellable* Cancellable() const { return m_cancellable.get(); }

    // Runs the context until the pending call has called back: it always does, cancelled at the latest.
    void WaitFor(const bool& calledBack) const
    {
        while (!calledBack)
            g_main_context_iteration(m_context, TRUE);
    }

private:
    static gboolean CancelAll(gpointer cancellable)
    {
        g_cancellable_cancel(static_cast<GCancellable*>(cancellable));
        return G_SOURCE_REMOVE;
    }

    GMainContext* m_context;
    GObjectPtr<GCancellable> m_cancellable;
    GSource* m_deadline;
};

// A connection of its own to the bus: the process's shared one would stay open, and its library thread with it.
GObjectPtr<GDBusConnection> ConnectToBus(const std::string& address, const CBoundedBusCalls& calls)
{
    struct Connecting {
        GDBusConnection* connection = nullptr;
        bool calledBack = false;
    } connecting;
    g_dbus_connection_new_for_address(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(
            G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, calls.Cancellable(),
        [](GObject*, GAsyncResult* result, gpointer data) {
            auto& state = *static_cast<Connecting*>(data);
            state.connection = g_dbus_connection_new_for_address_finish(result, nullptr);
            state.calledBack = true;
        },
        &connecting);
    calls.WaitFor(connecting.calledBack);
    return GObjectPtr<GDBusConnection>(connecting.connection);
}

// file:// addresses of the paths' bytes, so that a name that is not UTF-8 still names its file.
GVariant* FileAddresses(const std::vector<CString>& paths)
{
    GVariantBuilder addresses;
    g_variant_builder_init(&addresses, G_VARIANT_TYPE_STRING_ARRAY);
    for (const CString& path : paths) {
        const std::string address = "file://" + PercentEncodePath(ToFsPath(path).native());
        g_variant_builder_add(&addresses, "s", address.c_str());
    }
    return g_variant_builder_end(&addresses);
}

bool CallShowItems(
    GDBusConnection* connection, const std::vector<CString>& paths, DWORD timeLimit, const CBoundedBusCalls& calls)
{
    struct Calling {
        bool answered = false;
        bool calledBack = false;
    } calling;
    // No start-up notification id: the window layer does not hand one out.
    g_dbus_connection_call(
        connection, kFileManagerName, kFileManagerObject, kFileManagerInterface, kShowItemsMethod,
        g_variant_new("(@ass)", FileAddresses(paths), ""), nullptr, G_DBUS_CALL_FLAGS_NONE,
        static_cast<gint>(timeLimit), calls.Cancellable(),
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto& state = *static_cast<Calling*>(data);
            GError* error = nullptr;
            if (GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error))
                g_variant_unref(reply);
            state.answered = error == nullptr;
            if (error)
                g_error_free(error);
            state.calledBack = true;
        },
        &calling);
    calls.WaitFor(calling.calledBack);
    return calling.answered;
}

class CSessionBusFileManager final : public IFileManager {
public:
    bool ShowItems(const std::vector<CString>& paths, DWORD timeLimit) override
    {
        const std::string address = SessionBusAddress();
        if (paths.empty() || address.empty())
            return false;
        const CBoundedBusCalls calls(timeLimit);
        const GObjectPtr<GDBusConnection> connection = ConnectToBus(address, calls);
        return connection && CallShowItems(connection.get(), paths, timeLimit, calls);
    }
};

CSessionBusFileManager g_sessionBusFileManager;
std::atomic<IFileManager*> g_fileManager{&g_sessionBusFileManager};

} // namespace

bool ShowItemsInFileManager(const std::vector<CString>& paths, DWORD timeLimit)
{
    return g_fileManager.load()->ShowItems(paths, timeLimit);
}

void SetFileManager(IFileManager* fileManager)
{
    g_fileManager = fileManager ? fileManager : &g_sessionBusFileManager;
}

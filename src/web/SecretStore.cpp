#include "SecretStore.h"

#include "CallQueueThread.h"
#include "WipedText.h"
#include "XmlRpcLog.h"

#include <libsecret/secret.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace {

// How long a caller waits for the secret store's answer to one call.
constexpr std::chrono::seconds kSecretStoreTimeLimit{5};

// Every secret of the program carries the schema and its key; the label is what the desktop's password manager
// shows.
const SecretSchema* ProgramSecretSchema()
{
    static const SecretSchema schema = {"org.mirelto.Secret", SECRET_SCHEMA_NONE,
        {{"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}}, 0, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

struct GErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

void LogSecretError(const char* what, const GErrorPtr& error)
{
    XmlRpc::XmlRpcError("Secret store: %s: %s", what, error ? error->message : "failed");
}

bool HasSessionBus()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && address[0] != '\0')
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    return runtime != nullptr && runtime[0] != '\0'
        && std::filesystem::is_socket(std::filesystem::path(runtime) / "bus", error);
}

// The notice is due once a secret could not be kept, and is given once.
class CSecretStoreBase : public ISecretStore {
public:
    bool TakeUnavailableNotice() override
    {
        return (m_keepFailed.load() || IsSilent()) && !m_noticeTaken.exchange(true);
    }

protected:
    void NoteKeepFailed() { m_keepFailed = true; }
    // A store that stopped answering keeps nothing either.
    virtual bool IsSilent() const { return false; }

private:
    std::atomic<bool> m_keepFailed{false};
    std::atomic<bool> m_noticeTaken{false};
};

// The Secret Service, asked on a thread of the store's own, one call at a time, while the caller waits at most
// kSecretStoreTimeLimit. Without a keyring the service may start a prompt that nobody answers, or a bus may not
// answer at all: the call is then cancelled, and the store counts as absent for the rest of the run.
class CSecretServiceStore final : public CSecretStoreBase {
public:
    CSecretServiceStore() : m_state(std::make_shared<State>()), m_calls(std::chrono::milliseconds(0))
    {
        // Opening the service and its collections is what fails when no secret store runs on the session bus.
        m_calls.Queue([state = m_state] {
            GError* rawError = nullptr;
            SecretService* service
                = secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, state->Cancellable(), &rawError);
            const GErrorPtr error(rawError);
            if (service == nullptr) {
                LogSecretError("no secret store answers; secrets are not remembered", error);
                state->FallSilent();
            } else {
                g_object_unref(service);
            }
        });
    }

    bool Available() const override
    {
        return Ask<bool>([](GCancellable*) { return true; }).value_or(false);
    }

    bool Store(std::string_view key, std::string_view secret) override
    {
        // The secret goes to the service from a buffer that is wiped afterwards.
        auto secretText = std::make_shared<const CWipedText>(std::string(secret));
        const bool stored = Ask<bool>([keyText = std::string(key), secretText](GCancellable* cancellable) {
            GError* rawError = nullptr;
            const bool kept = secret_password_store_sync(ProgramSecretSchema(), SECRET_COLLECTION_DEFAULT,
                                  ("Mirelto " + keyText).c_str(), secretText->Text().c_str(), cancellable, &rawError,
                                  "key", keyText.c_str(), nullptr)
                != FALSE;
            const GErrorPtr error(rawError);
            if (!kept)
                LogSecretError("cannot keep a secret", error);
            return kept;
        }).value_or(false);
        if (!stored)
            NoteKeepFailed();
        return stored;
    }

    std::optional<std::string> Lookup(std::string_view key) override
    {
        return Ask<std::optional<std::string>>([keyText = std::string(key)](GCancellable* cancellable) {
            GError* rawError = nullptr;
            gchar* found = secret_password_lookup_sync(
                ProgramSecretSchema(), cancellable, &rawError, "key", keyText.c_str(), nullptr);
            const GErrorPtr error(rawError);
            if (error)
                LogSecretError("cannot read a secret", error);
            std::optional<std::string> secret;
            if (found != nullptr) {
                secret.emplace(found);
                secret_password_free(found);
            }
            return secret;
        }).value_or(std::nullopt);
    }

    bool Remove(std::string_view key) override
    {
        return Ask<bool>([keyText = std::string(key)](GCancellable* cancellable) {
            GError* rawError = nullptr;
            secret_password_clear_sync(ProgramSecretSchema(), cancellable, &rawError, "key", keyText.c_str(), nullptr);
            const GErrorPtr error(rawError);
            if (error)
                LogSecretError("cannot forget a secret", error);
            return !error;
        }).value_or(false);
    }

private:
    // What the callers and the store's thread share; the thread may outlive the store.
    struct State {
        std::mutex mutex;
        std::condition_variable answered;
        bool silent = false; // a call took too long, or the service could not be opened

        // A fresh cancellable for the call about to run.
        GCancellable* Cancellable()
        {
            const std::lock_guard lock(mutex);
            if (current)
                g_object_unref(current);
            current = g_cancellable_new();
            return current;
        }
        void FallSilent()
        {
            const std::lock_guard lock(mutex);
            silent = true;
            if (current)
                g_cancellable_cancel(current);
            answered.notify_all();
        }
        ~State()
        {
            if (current)
                g_object_unref(current);
        }

    private:
        GCancellable* current = nullptr; // of the call that runs or ran last
    };

    bool IsSilent() const override
    {
        const std::lock_guard lock(m_state->mutex);
        return m_state->silent;
    }

    // The call's result, or nothing when the store is silent or fell silent waiting for it. A call queued before
    // the store fell silent does not run.
    template <typename Result, typename Call>
    std::optional<Result> Ask(Call call) const
    {
        auto answer = std::make_shared<std::optional<Result>>(); // under the state's mutex
        m_calls.Queue([state = m_state, answer, call = std::move(call)] {
            {
                const std::lock_guard lock(state->mutex);
                if (state->silent)
                    return;
            }
            Result result = call(state->Cancellable());
            const std::lock_guard lock(state->mutex);
            *answer = std::move(result);
            state->answered.notify_all();
        });
        std::unique_lock lock(m_state->mutex);
        if (!m_state->answered.wait_for(
                lock, kSecretStoreTimeLimit, [&] { return answer->has_value() || m_state->silent; })) {
            lock.unlock();
            XmlRpc::XmlRpcError("Secret store: no answer in time; secrets are not remembered");
            m_state->FallSilent();
            lock.lock();
        }
        return std::move(*answer);
    }

    const std::shared_ptr<State> m_state;
    mutable CCallQueueThread m_calls;
};

class CNullSecretStore final : public CSecretStoreBase {
public:
    CNullSecretStore() { NoteKeepFailed(); }
    bool Available() const override { return false; }
    bool Store(std::string_view, std::string_view) override { return false; }
    std::optional<std::string> Lookup(std::string_view) override { return std::nullopt; }
    bool Remove(std::string_view) override { return true; }
};

} // namespace

std::unique_ptr<ISecretStore> MakeNullSecretStore()
{
    return std::make_unique<CNullSecretStore>();
}

std::unique_ptr<ISecretStore> OpenSecretStore()
{
    // Without a session bus the library would launch one of its own, with a keyring daemon that outlives the
    // program: the program never asks for that.
    if (!HasSessionBus()) {
        XmlRpc::XmlRpcError("Secret store: no session bus; secrets are not remembered");
        return MakeNullSecretStore();
    }
    return std::make_unique<CSecretServiceStore>();
}

ISecretStore& GetSecretStore()
{
    static const std::unique_ptr<ISecretStore> store = OpenSecretStore();
    return *store;
}

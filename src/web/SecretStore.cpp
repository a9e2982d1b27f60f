#include "SecretStore.h"

#include "XmlRpcLog.h"

#include <libsecret/secret.h>

#include <atomic>
#include <cstring>

namespace {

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

// The notice is due once a secret could not be kept, and is given once.
class CSecretStoreBase : public ISecretStore {
public:
    bool TakeUnavailableNotice() override { return m_keepFailed.load() && !m_noticeTaken.exchange(true); }

protected:
    void NoteKeepFailed() { m_keepFailed = true; }

private:
    std::atomic<bool> m_keepFailed{false};
    std::atomic<bool> m_noticeTaken{false};
};

class CSecretServiceStore final : public CSecretStoreBase {
public:
    bool Available() const override { return true; }

    bool Store(std::string_view key, std::string_view secret) override
    {
        const std::string keyText(key);
        // The secret goes to the service from a buffer that is wiped afterwards.
        std::string secretText(secret);
        GError* rawError = nullptr;
        const bool stored = secret_password_store_sync(ProgramSecretSchema(), SECRET_COLLECTION_DEFAULT,
                                ("Mirelto " + keyText).c_str(), secretText.c_str(), nullptr, &rawError, "key",
                                keyText.c_str(), nullptr)
            != FALSE;
        explicit_bzero(secretText.data(), secretText.size());
        const GErrorPtr error(rawError);
        if (!stored) {
            LogSecretError("cannot keep a secret", error);
            NoteKeepFailed();
        }
        return stored;
    }

    std::optional<std::string> Lookup(std::string_view key) override
    {
        const std::string keyText(key);
        GError* rawError = nullptr;
        gchar* found
            = secret_password_lookup_sync(ProgramSecretSchema(), nullptr, &rawError, "key", keyText.c_str(), nullptr);
        const GErrorPtr error(rawError);
        if (error)
            LogSecretError("cannot read a secret", error);
        if (found == nullptr)
            return std::nullopt;
        std::string secret(found);
        secret_password_free(found);
        return secret;
    }

    bool Remove(std::string_view key) override
    {
        const std::string keyText(key);
        GError* rawError = nullptr;
        secret_password_clear_sync(ProgramSecretSchema(), nullptr, &rawError, "key", keyText.c_str(), nullptr);
        const GErrorPtr error(rawError);
        if (error)
            LogSecretError("cannot forget a secret", error);
        return !error;
    }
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
    // Opening the service and its collections is what fails when no secret store runs on the session bus (or
    // there is no session bus).
    GError* rawError = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, &rawError);
    const GErrorPtr error(rawError);
    if (service == nullptr) {
        LogSecretError("no secret store runs; secrets are not remembered", error);
        return MakeNullSecretStore();
    }
    g_object_unref(service);
    return std::make_unique<CSecretServiceStore>();
}

ISecretStore& GetSecretStore()
{
    static const std::unique_ptr<ISecretStore> store = OpenSecretStore();
    return *store;
}

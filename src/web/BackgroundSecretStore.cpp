#include "BackgroundSecretStore.h"

#include "CallQueueThread.h"
#include "WindowMessages.h"

#include <string.h>

#include <chrono>

namespace {

void Wipe(std::string& text)
{
    explicit_bzero(text.data(), text.size());
}

} // namespace

// The secrets as read or given, and the owner to tell; shared with the calls queued to the worker.
struct CBackgroundSecretStore::Held {
    std::mutex mutex;
    std::map<std::string, std::string, std::less<>> secrets;
    HWND owner = nullptr; // null once the store goes
    UINT doneMessage = 0;

    ~Held()
    {
        for (auto& [key, secret] : secrets)
            Wipe(secret);
    }

    void Put(std::string_view key, std::string_view secret)
    {
        const std::lock_guard lock(mutex);
        std::string& held = secrets[std::string(key)];
        Wipe(held);
        held.assign(secret);
    }

    void Tell(WPARAM what)
    {
        const std::lock_guard lock(mutex);
        if (owner != nullptr)
            PostMessage(owner, doneMessage, what, 0);
    }
};

CBackgroundSecretStore::CBackgroundSecretStore(ISecretStore& store, HWND owner, UINT doneMessage)
    : m_store(store),
      m_held(std::make_shared<Held>()),
      m_calls(std::make_unique<CCallQueueThread>(std::chrono::milliseconds(kAnswerMilliseconds)))
{
    m_held->owner = owner;
    m_held->doneMessage = doneMessage;
}

CBackgroundSecretStore::~CBackgroundSecretStore()
{
    {
        const std::lock_guard lock(m_held->mutex);
        m_held->owner = nullptr;
    }
    m_calls.reset();
}

void CBackgroundSecretStore::ReadAhead(std::vector<std::string> keys)
{
    m_calls->Queue([&store = m_store, held = m_held, keys = std::move(keys)] {
        for (const std::string& key : keys) {
            if (std::optional<std::string> secret = store.Lookup(key)) {
                // A secret given meanwhile is newer than the one read.
                const std::lock_guard lock(held->mutex);
                held->secrets.try_emplace(key, *secret);
                Wipe(*secret);
            }
        }
        held->Tell(kSecretsRead);
    });
}

bool CBackgroundSecretStore::Store(std::string_view key, std::string_view secret)
{
    m_held->Put(key, secret);
    auto text = std::make_shared<std::string>(secret);
    HandOn([key = std::string(key), text](ISecretStore& store) {
        store.Store(key, *text);
        Wipe(*text);
    });
    return true;
}

std::optional<std::string> CBackgroundSecretStore::Lookup(std::string_view key)
{
    const std::lock_guard lock(m_held->mutex);
    const auto found = m_held->secrets.find(key);
    if (found == m_held->secrets.end())
        return std::nullopt;
    return found->second;
}

bool CBackgroundSecretStore::Remove(std::string_view key)
{
    {
        const std::lock_guard lock(m_held->mutex);
        if (const auto found = m_held->secrets.find(key); found != m_held->secrets.end()) {
            Wipe(found->second);
            m_held->secrets.erase(found);
        }
    }
    HandOn([key = std::string(key)](ISecretStore& store) { store.Remove(key); });
    return true;
}

void CBackgroundSecretStore::HandOn(std::function<void(ISecretStore&)> call)
{
    m_calls->Queue([&store = m_store, held = m_held, call = std::move(call)] {
        call(store);
        held->Tell(kSecretHandedOn);
    });
}

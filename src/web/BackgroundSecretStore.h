#pragma once
// The secret store as the user-interface thread uses it, which never waits for the real one: lookups are answered
// from what a worker read from the real store ahead of time (ReadAhead) or was given since, and keeping and
// forgetting secrets is handed to that worker. The worker posts the owner a message after the read ahead and after
// each secret it kept or forgot, so that the owner can go on with what it read, or tell the user that a secret
// could not be kept. The secrets held here are wiped when they go.

#include "SecretStore.h"
#include "WinTypes.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CCallQueueThread;

class CBackgroundSecretStore final : public ISecretStore {
public:
    // What the posted message's wParam says.
    static constexpr WPARAM kSecretsRead = 0;
    static constexpr WPARAM kSecretHandedOn = 1;
    // The real store answers each call within its time limit; this leaves it that and a little more.
    static constexpr DWORD kAnswerMilliseconds = 6000;

    CBackgroundSecretStore(ISecretStore& store, HWND owner, UINT doneMessage);
    // Gives the calls already handed over the real store's time to end; nothing is posted after it.
    ~CBackgroundSecretStore() override;

    // Reads the keys' secrets from the real store, then posts kSecretsRead.
    void ReadAhead(std::vector<std::string> keys);

    // The real store may still turn out absent: its notice tells.
    bool Available() const override { return true; }
    bool Store(std::string_view key, std::string_view secret) override;
    std::optional<std::string> Lookup(std::string_view key) override;
    bool Remove(std::string_view key) override;
    bool TakeUnavailableNotice() override { return m_store.TakeUnavailableNotice(); }

private:
    struct Held;
    void HandOn(std::function<void(ISecretStore&)> call);

    ISecretStore& m_store;
    std::shared_ptr<Held> m_held;
    std::unique_ptr<CCallQueueThread> m_calls;
};

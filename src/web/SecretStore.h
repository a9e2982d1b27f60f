#pragma once
// Where the program keeps its secrets (the proxy password, the remembered sign-in's password): the desktop's
// secret store, reached through the Secret Service. The settings files keep their keys, written empty. Without
// a secret store the program remembers no secret; the store then says so, once per run. A call waits a few seconds
// at most: a store that does not answer in time (a prompt nobody answers) counts as absent from then on. Without a
// session bus the program never starts one (nor a keyring daemon) to reach a store. Callers on the user-interface
// thread go through CBackgroundSecretStore, which never waits.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class ISecretStore {
public:
    virtual ~ISecretStore() = default;
    // False for the stand-in used when no secret store runs: it keeps nothing.
    virtual bool Available() const = 0;
    // Keeps the secret under the key, replacing what was there. False when it could not be kept.
    virtual bool Store(std::string_view key, std::string_view secret) = 0;
    // The secret kept under the key, or nothing.
    virtual std::optional<std::string> Lookup(std::string_view key) = 0;
    // Forgets the key's secret. True when nothing is kept under the key afterwards.
    virtual bool Remove(std::string_view key) = 0;
    // True exactly once after a secret could not be kept (always so without a secret store): the caller tells
    // the user then.
    virtual bool TakeUnavailableNotice() = 0;
};

// Keys of the program's secrets.
inline constexpr std::string_view kProxyPasswordSecret = "proxy password";
inline constexpr std::string_view kSignInPasswordSecret = "sign-in password";

// The Secret Service when there is a session bus, else a store that keeps nothing; it opens without waiting.
std::unique_ptr<ISecretStore> OpenSecretStore();
// The store that keeps nothing.
std::unique_ptr<ISecretStore> MakeNullSecretStore();

// The program's store, opened at the first call. Callable from any thread.
ISecretStore& GetSecretStore();

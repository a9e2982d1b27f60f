#pragma once
// The remembered sign-in: "WebConfig.dat" holds a 64-byte scrambled block with the user name, "|" and the
// password, and the password itself lives in the secret store (the block is written with it empty). A password
// that an older block still holds moves into the store and leaves the file.

#include "CString.h"

#include <array>
#include <cstdint>
#include <optional>

class ISecretStore;

struct RememberedLogin {
    CString userName;
    CString password;
};

using RememberedLoginBlock = std::array<std::uint8_t, 64>;

// The block of the text, scrambled; the text is cut (between characters) to 63 bytes, the name to 62.
RememberedLoginBlock ScrambleRememberedLogin(const RememberedLogin& login);
// The block read back: the text up to its first zero byte, split at the first "|" (without one, all of it is
// the password).
RememberedLogin UnscrambleRememberedLogin(const RememberedLoginBlock& block);

// Nothing when the file cannot be read.
std::optional<RememberedLogin> LoadRememberedLogin(const CString& path, ISecretStore& secrets);
// Writes the block in place (the file is created, never cut short) and keeps the password in the store. False
// when the file cannot be opened for writing.
bool SaveRememberedLogin(const CString& path, const RememberedLogin& login, ISecretStore& secrets);

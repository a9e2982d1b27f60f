/*
 * Keeps the last sign-in across runs: the user name in a scrambled 64-byte file block, the
 * password in the secret store. Saving writes the block with an empty password; loading takes the
 * password from the store, or from a block that still holds one, which it then tries to move over.
 * Scrambling and unscrambling mirror each other and must change together, or existing files no
 * longer read back.
 */
#include "RememberedLogin.h"

#include "FileDescriptor.h"
#include "SecretStore.h"
#include "Unicode.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

// Added to the byte that moves to the odd place of each pair; any fixed value serves, both ways alike.
constexpr std::uint8_t kScrambleOffset = 0x2B;
// One less than the block, so that a zero byte always ends the text.
constexpr size_t kMaxLoginText = 63;

// The text cut to its first bytes without splitting a character.
std::string CutUtf8(std::string text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    size_t end = maxBytes;
    // text[end] is the first byte dropped; while it is a continuation byte (10xxxxxx), the cut
    // would split a character. With a two-byte character at 61 and 62, a limit of 62 moves back to
    // 61.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    return text;
}

// A name too long for the block is cut so that the bar still follows it: the block never reads back as a
// password alone.
std::string RememberedLoginText(const RememberedLogin& login)
{
    std::string name = CutUtf8(WideToUtf8(login.userName), kMaxLoginText - 1);
    // A 60-byte name and the bar leave 2 bytes for the password.
    return CutUtf8(name + "|" + WideToUtf8(login.password), kMaxLoginText);
}

bool ReadWholeBlock(int file, RememberedLoginBlock& block)
{
    return ::pread(file, block.data(), block.size(), 0) == static_cast<ssize_t>(block.size());
}

bool WriteWholeBlock(int file, const RememberedLoginBlock& block)
{
    return ::pwrite(file, block.data(), block.size(), 0) == static_cast<ssize_t>(block.size());
}

} // namespace

RememberedLoginBlock ScrambleRememberedLogin(const RememberedLogin& login)
{
    std::string text = RememberedLoginText(login);
    RememberedLoginBlock block{};
    std::memcpy(block.data(), text.data(), text.size());
    explicit_bzero(text.data(), text.size());
    // Swaps each pair and shifts one byte modulo 256: 0x61 0x62 becomes 0x62 0x8C.
    for (size_t i = 0; i < block.size(); i += 2) {
        const std::uint8_t even = block[i];
        block[i] = block[i + 1];
        block[i + 1] = static_cast<std::uint8_t>(even + kScrambleOffset);
    }
    return block;
}

RememberedLogin UnscrambleRememberedLogin(const RememberedLoginBlock& block)
{
    RememberedLoginBlock plain{};
    for (size_t i = 0; i < block.size(); i += 2) {
        plain[i] = static_cast<std::uint8_t>(block[i + 1] - kScrambleOffset);
        plain[i + 1] = block[i];
    }
    const char* text = reinterpret_cast<const char*>(plain.data());
    const CString whole = Utf8ToCString(std::string_view(text, strnlen(text, plain.size())));
    explicit_bzero(plain.data(), plain.size());
    const int bar = whole.Find(u'|');
    if (bar < 0)
        return {CString(), whole};
    return {whole.Left(bar), whole.Mid(bar + 1)};
}

std::optional<RememberedLogin> LoadRememberedLogin(const CString& path, ISecretStore& secrets)
{
    // Opened for writing too, because an older block may have to be rewritten; a file the user may
    // only read thus loads as nothing.
    const CFileDescriptor file(::open(WideToUtf8(path).c_str(), O_RDWR | O_CLOEXEC));
    RememberedLoginBlock block{};
    if (!file.IsOpen() || !ReadWholeBlock(file.Get(), block))
        return std::nullopt;
    RememberedLogin login = UnscrambleRememberedLogin(block);
    if (login.password.IsEmpty()) {
        if (std::optional<std::string> kept = secrets.Lookup(kSignInPasswordSecret)) {
            login.password = Utf8ToCString(*kept);
            explicit_bzero(kept->data(), kept->size());
        }
    } else {
        std::string password = WideToUtf8(login.password);
        // The block gives up its password only after the store has taken it, or the sole copy
        // would be gone.
        if (secrets.Store(kSignInPasswordSecret, password))
            WriteWholeBlock(file.Get(), ScrambleRememberedLogin({login.userName, CString()}));
        explicit_bzero(password.data(), password.size());
    }
    return login;
}

bool SaveRememberedLogin(const CString& path, const RememberedLogin& login, ISecretStore& secrets)
{
    const CFileDescriptor file(::open(WideToUtf8(path).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    if (!file.IsOpen())
        return false;
    WriteWholeBlock(file.Get(), ScrambleRememberedLogin({login.userName, CString()}));
    std::string password = WideToUtf8(login.password);
    // An empty password removes the stored one, which the next load would otherwise bring back.
    if (password.empty())
        secrets.Remove(kSignInPasswordSecret);
    else
        secrets.Store(kSignInPasswordSecret, password);
    explicit_bzero(password.data(), password.size());
    return true;
}

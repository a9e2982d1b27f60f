#include "Base64.h"

#include <array>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kGroupsPerLine = 18;
constexpr std::uint8_t kNotInAlphabet = 0xFF;

constexpr std::array<std::uint8_t, 256> MakeDecodeTable()
{
    std::array<std::uint8_t, 256> table{};
    table.fill(kNotInAlphabet);
    for (std::uint8_t i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = i;
    return table;
}

constexpr std::array<std::uint8_t, 256> kDecodeTable = MakeDecodeTable();

// The bits of a character at its place in a group of four (place 0 holds the highest six bits); a character
// outside the alphabet sets bits above the group's 24.
constexpr std::uint32_t kOutsideGroup = 0xFF000000;

constexpr std::array<std::uint32_t, 256> MakePlacedTable(int place)
{
    std::array<std::uint32_t, 256> table{};
    for (std::size_t c = 0; c < table.size(); ++c)
        table[c]
            = kDecodeTable[c] == kNotInAlphabet ? kOutsideGroup : std::uint32_t{kDecodeTable[c]} << (18 - 6 * place);
    return table;
}

constexpr std::array<std::array<std::uint32_t, 256>, 4> kPlacedTables
    = {MakePlacedTable(0), MakePlacedTable(1), MakePlacedTable(2), MakePlacedTable(3)};

} // namespace

void AppendBase64(std::string& text, const std::uint8_t* data, std::size_t length, Base64Layout layout)
{
    const std::size_t groups = length / 3;
    const bool lineFeeds = layout == Base64Layout::LineFeedEvery72;
    std::size_t at = text.size();
    text.resize(at + (groups + 1) * 4 + (lineFeeds ? groups / kGroupsPerLine : 0));
    char* out = text.data();
    for (std::size_t group = 0; group < groups; ++group) {
        const std::uint32_t bits = std::uint32_t(data[0]) << 16 | std::uint32_t(data[1]) << 8 | data[2];
        data += 3;
        out[at++] = kAlphabet[bits >> 18];
        out[at++] = kAlphabet[(bits >> 12) & 63];
        out[at++] = kAlphabet[(bits >> 6) & 63];
        out[at++] = kAlphabet[bits & 63];
        if (lineFeeds && (group + 1) % kGroupsPerLine == 0)
            out[at++] = '\n';
    }
    const std::size_t rest = length % 3;
    if (rest != 0) {
        const std::uint32_t bits = std::uint32_t(data[0]) << 16 | (rest == 2 ? std::uint32_t(data[1]) << 8 : 0);
        out[at++] = kAlphabet[bits >> 18];
        out[at++] = kAlphabet[(bits >> 12) & 63];
        out[at++] = rest == 2 ? kAlphabet[(bits >> 6) & 63] : '=';
        out[at++] = '=';
    }
    text.resize(at);
}

std::string Base64Encode(const std::uint8_t* data, std::size_t length, Base64Layout layout)
{
    std::string text;
    AppendBase64(text, data, length, layout);
    return text;
}

std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text)
{
    std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 3);
    std::uint8_t* out = bytes.data();
    const char* in = text.data();
    const char* const end = in + text.size();
    std::uint32_t bits = 0;
    int filled = 0;
    int padding = 0;
    while (in != end) {
        // Between groups, the letters of whole groups go four at a time, as the lines of a value are made of;
        // a blank, the padding or a damaged character takes the way of one character at a time below.
        if (filled == 0 && padding == 0) {
            for (; end - in >= 4; in += 4, out += 3) {
                const std::uint32_t group = kPlacedTables[0][static_cast<unsigned char>(in[0])]
                    | kPlacedTables[1][static_cast<unsigned char>(in[1])]
                    | kPlacedTables[2][static_cast<unsigned char>(in[2])]
                    | kPlacedTables[3][static_cast<unsigned char>(in[3])];
                if ((group & kOutsideGroup) != 0)
                    break;
                out[0] = static_cast<std::uint8_t>(group >> 16);
                out[1] = static_cast<std::uint8_t>(group >> 8);
                out[2] = static_cast<std::uint8_t>(group);
            }
            if (in == end)
                break;
        }
        const char c = *in++;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        if (c == '=') {
            // Padding fills the last group: after two or three characters, one "=" or two after two.
            if (++padding + filled > 4 || filled < 2)
                return std::nullopt;
            continue;
        }
        const std::uint8_t value = kDecodeTable[static_cast<unsigned char>(c)];
        if (value == kNotInAlphabet || padding > 0)
            return std::nullopt;
        bits = bits << 6 | value;
        if (++filled == 4) {
            *out++ = static_cast<std::uint8_t>(bits >> 16);
            *out++ = static_cast<std::uint8_t>(bits >> 8);
            *out++ = static_cast<std::uint8_t>(bits);
            bits = 0;
            filled = 0;
        }
    }
    if (filled + padding != 0 && filled + padding != 4)
        return std::nullopt;
    if (filled == 2) {
        *out++ = static_cast<std::uint8_t>(bits >> 4);
    } else if (filled == 3) {
        *out++ = static_cast<std::uint8_t>(bits >> 10);
        *out++ = static_cast<std::uint8_t>(bits >> 2);
    }
    bytes.resize(static_cast<std::size_t>(out - bytes.data()));
    return bytes;
}

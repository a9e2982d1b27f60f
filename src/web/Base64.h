#pragma once
// Base64 with the standard alphabet and "=" padding. The service's values carry a line feed after every 72
// characters; header fields need the text on one line.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class Base64Layout {
    LineFeedEvery72, // a line feed after every 18th complete group of three bytes, also at the very end
    SingleLine,
};

void AppendBase64(std::string& text, const std::uint8_t* data, std::size_t length, Base64Layout layout);
std::string Base64Encode(
    const std::uint8_t* data, std::size_t length, Base64Layout layout = Base64Layout::LineFeedEvery72);

// The bytes of whole groups of four, the last one padded with "=" as needed; blanks and line breaks may stand
// anywhere. Anything else (a character outside the alphabet, a group cut short, text after the padding) makes
// the value damaged: none.
std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text);

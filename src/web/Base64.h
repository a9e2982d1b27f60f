#pragma once
// Base64 with the standard alphabet and "=" padding. The service's values carry a line feed after every 72
// characters; header fields need the text on one line.

#include <cstddef>
#include <cstdint>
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

// Skips every character outside the alphabet; an "=" ends the data. A last group of two or three characters
// gives one or two bytes only when an "=" follows it.
std::vector<std::uint8_t> Base64Decode(std::string_view text);

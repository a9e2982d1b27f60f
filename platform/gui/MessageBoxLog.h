#pragma once
// Tests that drive a whole program answer its message boxes themselves: when the test-only variable
// MLT_MESSAGE_BOX_LOG names a file, a program shows no box but appends its text to the file as one line, and
// answers as for a box closed without a choice. A line break of the text is written as "\n" and a backslash as
// "\\", so that every line is one box.

#include <string>
#include <string_view>
#include <vector>

namespace mlt::gui {

// Whether a test asked for the log.
bool IsMessageBoxLogAsked();
// Appends the box's text (UTF-8) to the log; false when no log is asked for.
bool LogMessageBox(std::string_view text);
// The texts of the boxes logged in the file, in order (for the tests that read it).
std::vector<std::string> ReadMessageBoxLog(const std::string& path);

} // namespace mlt::gui

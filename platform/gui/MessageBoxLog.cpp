/*
 * Turns message-box texts into escaped lines of a log file and back again. Whether to log is
 * decided by the environment, which is read afresh on each call; the reader takes its path from
 * the caller instead.
 */
#include "MessageBoxLog.h"

#include <cstdlib>
#include <fstream>

namespace {

const char* MessageBoxLogPath()
{
    const char* path = std::getenv("MLT_MESSAGE_BOX_LOG");
    // A variable set to an empty value counts as unset, so callers need to test only for null.
    return path && *path ? path : nullptr;
}

} // namespace

namespace mlt::gui {

bool IsMessageBoxLogAsked()
{
    return MessageBoxLogPath() != nullptr;
}

bool LogMessageBox(std::string_view text)
{
    const char* path = MessageBoxLogPath();
    if (!path)
        return false;
    std::string line;
    line.reserve(text.size() + 1);
    for (const char ch : text) {
        // The backslash is escaped too; otherwise a text holding a backslash followed by n would
        // read back as a line break.
        if (ch == '\n')
            line += "\\n";
        else if (ch == '\\')
            line += "\\\\";
        else
            line += ch;
    }
    line += '\n';
    std::ofstream(path, std::ios::app) << line;
    return true;
}

std::vector<std::string> ReadMessageBoxLog(const std::string& path)
{
    std::vector<std::string> texts;
    std::ifstream log(path);
    for (std::string line; std::getline(log, line);) {
        std::string text;
        for (size_t i = 0; i < line.size(); ++i) {
            // An escape takes two characters: n gives a line break, anything else stands for
            // itself. A lone backslash at the end of a line is kept.
            if (line[i] == '\\' && i + 1 < line.size()) {
                ++i;
                text += line[i] == 'n' ? '\n' : line[i];
            } else {
                text += line[i];
            }
        }
        texts.push_back(std::move(text));
    }
    return texts;
}

} // namespace mlt::gui

#pragma once
// The program itself run in a child process, offscreen, over a data folder, runtime folder and home of its own:
// its message boxes answered and logged, its first paint and its first page of thumbnails reported to files.

#include "CString.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace mlt::test {

// The folders one run (or several runs, of one "user") share.
class CProgramUser {
public:
    // Makes the folders below the root; a data folder that exists is used as it is.
    explicit CProgramUser(const CString& root);

    CString Root() const { return m_root; }
    CString DataFolder() const { return m_root + u"/data"; }
    CString DataFile(const char16_t* name) const { return DataFolder() + u"/" + name; }
    CString MessageLog() const { return m_root + u"/message-boxes.txt"; }
    // The texts of the message boxes shown so far, one a line.
    std::vector<std::string> Messages() const;

private:
    friend class CProgramRun;
    CString m_root;
};

class CProgramRun {
public:
    CProgramRun(const CProgramUser& user, const std::vector<std::string>& arguments = {});
    CProgramRun(const CProgramRun&) = delete;
    CProgramRun& operator=(const CProgramRun&) = delete;
    // Ends a run still going (killed: a test that left it running has failed already).
    ~CProgramRun();

    // Waits for the main window's first paint; false when the program ended or the time passed without it.
    bool WaitForFirstPaint(std::chrono::milliseconds limit = std::chrono::seconds(60));
    // Waits until the grid has painted a full page of real thumbnails; false as above.
    bool WaitForThumbnails(std::chrono::milliseconds limit = std::chrono::seconds(60));
    // Asks the program to close as the desktop does at the end of a session.
    void RequestClose() const;
    // The exit code once the program has ended within the time; none when it was killed by a signal or still
    // runs.
    std::optional<int> WaitForExit(std::chrono::milliseconds limit = std::chrono::seconds(60));

private:
    // Reaps the child when it has ended.
    bool HasEnded();
    // Waits for the program to write the report file.
    bool WaitForReport(const std::string& reportFile, std::chrono::milliseconds limit);

    pid_t m_child = -1;
    // The wait status once the child has ended.
    std::optional<int> m_status;
    std::string m_paintFile;
    std::string m_thumbnailsFile;
};

} // namespace mlt::test

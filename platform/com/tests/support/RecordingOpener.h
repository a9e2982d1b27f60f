#pragma once
// The desktop's opener replaced, for its lifetime, by one that records what it is asked to open (apart from
// the window headers, whose show commands the shell's header names too).

#include <memory>
#include <string>
#include <vector>

namespace mlt::test {

class CRecordingOpenerScope {
public:
    CRecordingOpenerScope();
    CRecordingOpenerScope(const CRecordingOpenerScope&) = delete;
    CRecordingOpenerScope& operator=(const CRecordingOpenerScope&) = delete;
    ~CRecordingOpenerScope();

    const std::vector<std::string>& Opened() const;
    // Forgets what was opened so far.
    void Clear();
    // Whether the opener reports that it started.
    void SetSucceed(bool succeed);

private:
    class CRecordingOpener;
    std::unique_ptr<CRecordingOpener> m_opener;
};

} // namespace mlt::test

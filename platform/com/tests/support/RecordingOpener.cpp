/*
 * Swaps the desktop's opener for one that stores targets and answers with a chosen result. The
 * scope object owns that opener and installs it on construction, so tests read back through the
 * scope what the shell code asked for.
 */
#include "RecordingOpener.h"

#include "ShellExecute.h"

namespace mlt::test {

class CRecordingOpenerScope::CRecordingOpener final : public IDesktopOpener {
public:
    bool Open(const std::string& target) override
    {
        opened.push_back(target);
        return succeed;
    }
    std::vector<std::string> opened;
    bool succeed = true;
};

CRecordingOpenerScope::CRecordingOpenerScope() : m_opener(std::make_unique<CRecordingOpener>())
{
    SetDesktopOpener(m_opener.get());
}

CRecordingOpenerScope::~CRecordingOpenerScope()
{
    // Runs before m_opener is destroyed, so the raw pointer handed over in the constructor is
    // withdrawn while it is still valid.
    SetDesktopOpener(nullptr);
}

const std::vector<std::string>& CRecordingOpenerScope::Opened() const
{
    return m_opener->opened;
}

void CRecordingOpenerScope::Clear()
{
    m_opener->opened.clear();
}

void CRecordingOpenerScope::SetSucceed(bool succeed)
{
    m_opener->succeed = succeed;
}

} // namespace mlt::test

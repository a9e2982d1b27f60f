#pragma once
// What the friend page's tests set around it: the panel that holds the page, which hears of a service without
// answer, and the program's data folder, download cache and message-box log inside the test's folder, with the
// picture host aimed at the service double.

#include "TestSupport.h"
#include "Wnd.h"

#include <string>
#include <vector>

namespace mlt::test {

class CStandInLeftPanel : public CWnd {
public:
    std::vector<LPARAM> connectionLost;

protected:
    LRESULT OnConnectionLost(WPARAM, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

class CFriendPageEnvironment {
public:
    CFriendPageEnvironment(const CTempFolder& folder, int picturePort);
    CFriendPageEnvironment(const CFriendPageEnvironment&) = delete;
    CFriendPageEnvironment& operator=(const CFriendPageEnvironment&) = delete;
    ~CFriendPageEnvironment();

    const std::string& BoxLog() const { return m_boxLog; }

private:
    std::string m_boxLog;
};

} // namespace mlt::test

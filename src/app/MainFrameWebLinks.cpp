// The service's online help, opened in the user's browser.

#include "MainFrame.h"

#include "ShellExecute.h"
#include "StringTable.h"

namespace {

// The service's home page, whose help page lies under it.
constexpr UINT kServiceHomePageText = 41359;
constexpr char16_t kOnlineHelpPage[] = u"softhelp";

} // namespace

void CMainFrame::OnOnlineHelp()
{
    const CString page = LoadStringResource(kServiceHomePageText) + kOnlineHelpPage;
    SHELLEXECUTEINFOW info;
    info.lpVerb = u"open";
    info.lpFile = page;
    info.nShow = SW_SHOWNORMAL;
    ShellExecuteExW(&info);
}

#include "UpgradeProgressPopup.h"

#include "ProgressPopupDlg.h"
#include "StringTable.h"

namespace {

constexpr int kPercentOnlyMode = 1;
constexpr UINT kUpgradeTitle = 61235;

} // namespace

int CUpgradeProgressPopup::RunJob(int totalSteps, const Job& job)
{
    CProgressPopupDlg popup;
    popup.SetMode(kPercentOnlyMode);
    popup.SetTitle(LoadStringResource(kUpgradeTitle));
    popup.SetTotal(totalSteps);
    return popup.RunJob([&job](CProgressPopupDlg& running) { return job([&running] { running.StepIt(); }); });
}

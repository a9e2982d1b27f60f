/*
 * Decides at start-up whether to offer an update and records which version the user was told
 * about.
 */
#include "UpdateOffer.h"

#include "ConfigSettings.h"
#include "UpdateChecker.h"
#include "WebServiceEndpoints.h"

void CheckForUpdateAtStartup(CUpdateChecker& checker, IUpdateOffer& offer)
{
    const bool available = checker.CheckForUpdate() == 1;
    CString toldAbout = ReadNotifiedVersion();
    if (toldAbout.IsEmpty()) {
        toldAbout = checker.GetRunningVersion();
        WriteNotifiedVersion(toldAbout);
    }
    const CString newest = checker.GetNewVersion();
    if (available && checker.CompareVersions(toldAbout, newest) == 1 && offer.Offer())
        WriteNotifiedVersion(newest);
}

std::string UpdateDownloadPageUrl()
{
    return "http://" + g_serviceWebHost + "/download";
}

#pragma once
// The start-up steps around the update check: the update dialog is offered when the service names a version
// newer than the running program and newer than the one the user was last told about ("config.ini" [Version]
// "Ver:"). The dialog is a window of the program, behind an interface this library owns.

#include <string>

class CUpdateChecker;

class IUpdateOffer {
public:
    virtual ~IUpdateOffer() = default;
    // Shows the update dialog modally; true when the user ticked "本次版本更新不再提示".
    virtual bool Offer() = 0;
};

// Runs the check once. On the first run the running version becomes the one the user was told about; a
// version the user asked not to be reminded of becomes it after the dialog.
void CheckForUpdateAtStartup(CUpdateChecker& checker, IUpdateOffer& offer);

// The service's download page, which the dialog's OK opens.
std::string UpdateDownloadPageUrl();

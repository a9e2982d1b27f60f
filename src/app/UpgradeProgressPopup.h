#pragma once
// The catalogue upgrade's progress, shown by the program: the conversion runs on a worker under the modal
// progress popup in its percent-only mode. The start-up installs one with SetUpgradeProgress before it opens
// the catalogue.

#include "CatalogUpgrade.h"

class CUpgradeProgressPopup : public IUpgradeProgress {
public:
    int RunJob(int totalSteps, const Job& job) override;
};

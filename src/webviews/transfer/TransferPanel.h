#pragma once
// What the transfer window asks of the panel that owns the transfer manager: its progress records and rates,
// the stops, and the queueing of rows to try again. The panel answers only while the user is signed in.

#include "TransferJobs.h"

#include <vector>

class CTransferManager;

class ITransferPanel {
public:
    virtual ~ITransferPanel() = default;

    virtual CTransferManager& Transfers() = 0;
    virtual void StopUploads() = 0;
    virtual void StopDownloads() = 0;
    // Queues the jobs and starts their worker; 1 when signed in, 0 otherwise.
    virtual int QueueUploads(std::vector<UploadJob> jobs, bool quiet) = 0;
    virtual int QueueDownloads(std::vector<DownloadJob> jobs, bool quiet) = 0;
};

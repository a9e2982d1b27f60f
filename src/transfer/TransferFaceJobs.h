#pragma once
// The workers that keep the face data in step with the web service: feature vectors (kinds 0 and 6), face
// crops (1), deleted persons, training, confirmations and deletions (2) and recognition results (3). Each step reads
// the catalogue, makes one service call and writes back only what the service's answer confirmed. A worker stops at its
// first failure and leaves the rest for its next run; what it wrote before stays written. Each returns 0, or the code
// of the failure that ended it.

#include "CString.h"
#include "TransferJobs.h"
#include "WinTypes.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class CPictureCatalog;
class CTransferManager;
class CWebServiceClient;

DWORD UploadFaceVectorsProc(CTransferManager& manager);
DWORD UploadTrainingVectorsProc(CTransferManager& manager);
DWORD UploadFaceImagesProc(CTransferManager& manager);
DWORD TrainFacesProc(CTransferManager& manager);
DWORD GetRecognitionProc(CTransferManager& manager);

// How long the recognition worker waits before it asks again: while the service trains and has answered
// nothing, and while it reports that it is still recognising.
struct RecognitionPollDelays {
    DWORD training = 20000;
    DWORD running = 10000;
};
extern RecognitionPollDelays g_recognitionPollDelays;

// What one face job does, apart from its thread.
class CFaceDataSync {
public:
    // Faces per call of the vector and the crop uploads.
    static constexpr std::size_t kVectorBatch = 10;
    static constexpr std::size_t kCropBatch = 5;

    // Gives the next face ids of the job's queue, at most the count asked; none when the queue is walked.
    using BatchSource = std::function<std::vector<int>(std::size_t count)>;

    // The job's own catalogue connection and client; stopRequested is asked between two calls.
    CFaceDataSync(CPictureCatalog& catalog, CWebServiceClient& client, std::function<bool()> stopRequested);

    // Sends the feature records of the faces, ten at a time, and gives each face the vector id the service
    // answered for it.
    int UploadVectors(const BatchSource& faces);
    // Sends the crops of the faces, five at a time, and marks each crop sent once the service took it.
    int UploadCrops(const BatchSource& faces);
    // Names the service's vectors after their faces' persons and records the persons' web ids. Vectors of
    // faces without a person are not sent and keep their action.
    int Train(const std::vector<CString>& vectorIds);
    // Confirms (checkOn) and rejects (checkOff) what the service recognised.
    int Confirm(const std::vector<CString>& checkOff, const std::vector<CString>& checkOn);
    // Deletes the vectors on the service, then their rows.
    int Delete(const std::vector<CString>& vectorIds);
    // Tells the service that the persons of these web ids are gone. The persons are gone here already, whatever
    // the service answers, so its answers are not examined.
    void DeletePersons(const std::vector<std::int32_t>& personWebIds);

    // One recognition poll: fetches the results and names the faces after them.
    struct RecognitionPoll {
        int result = kTransferCodeNone;
        bool gotResults = false;
        // The service said it is still recognising.
        bool running = false;
    };
    RecognitionPoll PollRecognition(bool getAll);

private:
    bool Stopped() const { return m_stopRequested(); }
    // Waits the time, or less when the stop is asked.
    void WaitUnlessStopped(std::chrono::milliseconds time) const;

    CPictureCatalog& m_catalog;
    CWebServiceClient& m_client;
    std::function<bool()> m_stopRequested;
};

// The result of a worker that got this answer from a service wrapper.
int TransferResultOfCall(int callResult);

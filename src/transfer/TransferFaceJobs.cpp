// The face data jobs. Every write-back names only faces the service's answer covered: a face whose record or
// crop could not be read is not sent, and a face that was not sent is not marked.

#include "TransferFaceJobs.h"

#include "PictureCatalog.h"
#include "SignInState.h"
#include "Sync.h"
#include "TransferManager.h"
#include "WebServiceClient.h"

#include <mutex>

#include <algorithm>
#include <map>
#include <utility>

namespace {

constexpr std::chrono::milliseconds kPauseBetweenBatches{10};
constexpr std::chrono::milliseconds kStopCheckInterval{50};

// A box with no width or no height counts as none. A face without one is still sent by
// UploadVectors, but MatchVectorIds leaves it out, so no vector id is ever stored for it.
bool HasBox(const FaceVectorItem& item)
{
    return item.x1 != item.x2 && item.y1 != item.y2;
}

// The items of the faces whose feature record could be read.
std::vector<FaceVectorItem> ReadVectorItems(CPictureCatalog& catalog, const std::vector<FaceUploadRecord>& records)
{
    std::vector<FaceVectorItem> items;
    items.reserve(records.size());
    for (const FaceUploadRecord& record : records) {
        FaceVectorItem item{record.faceId, record.pictureWebId, record.x1, record.y1, record.pictureChangeTime,
            record.x2, record.y2, catalog.ReadFeatureBlob(record.featureOffset, record.featureLength),
            record.featureOffset};
        // The list can end up shorter than the records, so later steps work from these items and
        // not from the batch of ids.
        if (!item.features.empty())
            items.push_back(std::move(item));
    }
    return items;
}

// Each answer entry names the first face not yet matched that was sent with its picture, corner and time; the
// service gives no face id. Entries that match nothing sent are ignored.
std::map<int, CString> MatchVectorIds(
    const std::vector<FaceVectorItem>& items, const std::vector<FaceVectorIdRecord>& ids)
{
    // Pointers into items, which is const here and outlives the list, so they stay valid while
    // entries are erased.
    std::vector<const FaceVectorItem*> unmatched;
    for (const FaceVectorItem& item : items) {
        if (HasBox(item))
            unmatched.push_back(&item);
    }
    std::map<int, CString> vectorIds;
    for (const FaceVectorIdRecord& id : ids) {
        const auto match = std::find_if(unmatched.begin(), unmatched.end(), [&id](const FaceVectorItem* item) {
            // Only the first corner takes part in the match; x2 and y2 are not compared.
            return item->gid == id.gid && item->x1 == id.x1 && item->y1 == id.y1 && item->changeTime == id.changeTime;
        });
        if (match == unmatched.end())
            continue;
        vectorIds.emplace((*match)->faceId, id.vectorId);
        // Each sent face can be matched once. If faces 5 and 7 share picture, corner and time, and
        // the answer holds v1 and then v2 for them, the first entry takes face 5 and the second,
        // with 5 gone, takes face 7. Without the erase both entries would find face 5 and face 7
        // would get no id.
        unmatched.erase(match);
    }
    return vectorIds;
}

// Crops without readable bytes drop out here, which is what keeps UploadCrops from marking them as
// uploaded.
std::vector<FaceImageItem> ReadCropItems(CPictureCatalog& catalog, const std::vector<FaceImageRecord>& records)
{
    std::vector<FaceImageItem> items;
    items.reserve(records.size());
    for (const FaceImageRecord& record : records) {
        FaceImageItem item{record.faceId, record.vectorId, catalog.ReadFaceBlob(record.cropOffset, record.cropLength),
            record.cropOffset};
        if (!item.image.empty())
            items.push_back(std::move(item));
    }
    return items;
}

// Gives each vector the same status, in the form ClearVectorAction takes.
std::vector<VectorActionResult> ActionResults(const std::vector<CString>& vectorIds, int status)
{
    std::vector<VectorActionResult> results;
    results.reserve(vectorIds.size());
    for (const CString& vectorId : vectorIds)
        results.push_back({vectorId, status});
    return results;
}

} // namespace

// Only the two failure values have a code of their own; any other value, kCallDone included, gives
// kTransferCodeNone. The workers treat a result other than 0 as a failure.
int TransferResultOfCall(int callResult)
{
    if (callResult == kCallFailed)
        return kTransferTransportFailed;
    if (callResult == kCallFault)
        return kTransferServiceFault;
    return kTransferCodeNone;
}

// Catalogue and client are held by reference, so both must outlive this object.
CFaceDataSync::CFaceDataSync(CPictureCatalog& catalog, CWebServiceClient& client, std::function<bool()> stopRequested)
    : m_catalog(catalog),
      m_client(client),
      m_stopRequested(std::move(stopRequested))
{}

// Sleeps in slices of at most kStopCheckInterval and asks for the stop before each. A wait of 120
// ms becomes about 50, 50 and 20 ms, so a stop is noticed after one slice at the latest. A stop
// already raised means no sleep at all.
void CFaceDataSync::WaitUnlessStopped(std::chrono::milliseconds time) const
{
    const auto end = std::chrono::steady_clock::now() + time;
    while (!Stopped()) {
        // The cast cuts off fractions, so less than one millisecond left counts as 0 and ends the
        // wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return;
        Sleep(static_cast<DWORD>(std::min(left, kStopCheckInterval).count()));
    }
}

// The source has already taken a batch off the queue when it is sent, so a failure does not put
// its faces back; CTransferManager::Start refills the queue from the catalogue before the next
// run. Each batch is written back before the next is taken, so a later failure costs only its own
// batch.
int CFaceDataSync::UploadVectors(const BatchSource& faces)
{
    while (!Stopped()) {
        const std::vector<int> batch = faces(kVectorBatch);
        if (batch.empty())
            break;
        std::vector<FaceUploadRecord> records;
        if (m_catalog.GetFaceUploadData(batch, records) != 0)
            return kTransferCatalogueFailed;
        const std::vector<FaceVectorItem> items = ReadVectorItems(m_catalog, records);
        std::vector<FaceVectorIdRecord> ids;
        if (const int call = m_client.UploadFaceVectors(items, ids); call != kCallDone)
            return TransferResultOfCall(call);
        // A face that was sent but has no matching answer entry is missing from the map. It gets
        // no id, and that is not treated as an error.
        if (m_catalog.SetFaceVectorId(MatchVectorIds(items, ids)) != 0)
            return kTransferCatalogueFailed;
        WaitUnlessStopped(kPauseBetweenBatches);
    }
    return kTransferCodeNone;
}

int CFaceDataSync::UploadCrops(const BatchSource& faces)
{
    while (!Stopped()) {
        const std::vector<int> batch = faces(kCropBatch);
        if (batch.empty())
            break;
        std::vector<FaceImageRecord> records;
        if (m_catalog.GetFaceImageForUpload(batch, records) != 0)
            return kTransferCatalogueFailed;
        const std::vector<FaceImageItem> items = ReadCropItems(m_catalog, records);
        if (const int call = m_client.UploadFaceImages(items); call != kCallDone)
            return TransferResultOfCall(call);
        // Built from the items and not from the batch: with five ids asked for and one crop
        // unreadable, four faces are marked.
        std::vector<int> sent;
        for (const FaceImageItem& item : items)
            sent.push_back(item.faceId);
        // With nothing sent there is nothing to mark, and the loop goes on to the next batch.
        if (!sent.empty() && m_catalog.MarkFaceImageUploaded(sent) != 0)
            return kTransferCatalogueFailed;
        WaitUnlessStopped(kPauseBetweenBatches);
    }
    return kTransferCodeNone;
}

int CFaceDataSync::Train(const std::vector<CString>& vectorIds)
{
    std::vector<VectorTrainingRecord> records;
    if (m_catalog.GetPersonIdOfVector(vectorIds, records) != 0)
        return kTransferCatalogueFailed;
    // Training a vector as nobody would teach the service a person without a name.
    std::vector<TrainRequestItem> items;
    // Runs parallel to items and remembers which vectors were really sent, because only their
    // actions may be cleared below.
    std::vector<CString> sent;
    for (const VectorTrainingRecord& record : records) {
        if (record.personName.IsEmpty())
            continue;
        items.push_back({record.vectorId, record.personName});
        sent.push_back(record.vectorId);
    }
    std::vector<PersonIdRecord> persons;
    if (const int call = m_client.TrainFaceVectors(items, persons); call != kCallDone)
        return TransferResultOfCall(call);
    std::vector<PersonWebIdRecord> webIds;
    for (const PersonIdRecord& person : persons)
        webIds.push_back({person.personId, person.personName});
    // The web ids are stored first. If that fails, the second call is not made and the vectors
    // keep their training action.
    if (m_catalog.SetPersonWebId(webIds) != 0
        || m_catalog.ClearVectorAction(ActionResults(sent, kFaceStatusTrained)) != 0)
        return kTransferCatalogueFailed;
    return kTransferCodeNone;
}

// Both lists travel in one request, the flag telling them apart: false for checkOff, true for
// checkOn. If the call fails, no action is cleared in the catalogue.
int CFaceDataSync::Confirm(const std::vector<CString>& checkOff, const std::vector<CString>& checkOn)
{
    std::vector<ConfirmItem> items;
    for (const CString& vectorId : checkOff)
        items.push_back({vectorId, false});
    for (const CString& vectorId : checkOn)
        items.push_back({vectorId, true});
    if (const int call = m_client.ConfirmRecognition(items); call != kCallDone)
        return TransferResultOfCall(call);
    std::vector<VectorActionResult> results = ActionResults(checkOff, kFaceStatusRejected);
    const std::vector<VectorActionResult> confirmed = ActionResults(checkOn, kFaceStatusConfirmed);
    results.insert(results.end(), confirmed.begin(), confirmed.end());
    return m_catalog.ClearVectorAction(results) == 0 ? kTransferCodeNone : kTransferCatalogueFailed;
}

// The service goes first: when its call fails, the rows are still there and the deletion can be
// asked for again.
int CFaceDataSync::Delete(const std::vector<CString>& vectorIds)
{
    if (const int call = m_client.DeleteVectors(vectorIds); call != kCallDone)
        return TransferResultOfCall(call);
    return m_catalog.DeleteVector(vectorIds) == 0 ? kTransferCodeNone : kTransferCatalogueFailed;
}

void CFaceDataSync::DeletePersons(const std::vector<std::int32_t>& personWebIds)
{
    for (const std::int32_t personWebId : personWebIds) {
        if (Stopped())
            return;
        // The return value is dropped on purpose, so one failing id does not keep the ones after
        // it from being sent.
        m_client.DeleteFaceName(personWebId);
    }
}

// A negative answer is a failure and leaves gotResults and running false. An answer of 1 means the
// service is still recognising, and it can come with or without results.
CFaceDataSync::RecognitionPoll CFaceDataSync::PollRecognition(bool getAll)
{
    std::vector<RecognitionResult> results;
    const int call = m_client.GetRecognition(getAll, results);
    if (call < 0)
        return {TransferResultOfCall(call)};
    RecognitionPoll poll{kTransferCodeNone, !results.empty(), call == 1};
    if (results.empty())
        return poll;
    std::vector<RecognitionRecord> records;
    records.reserve(results.size());
    for (const RecognitionResult& result : results)
        records.push_back({result.vectorId, result.personId, result.personName});
    // A catalogue failure changes only the result code. gotResults and running still describe the
    // service's answer, so GetRecognitionProc can go on choosing its delay from them.
    if (m_catalog.ApplyRecognitionResult(records) != 0)
        poll.result = kTransferCatalogueFailed;
    return poll;
}

// Kept as a variable, so the waits, in milliseconds, can be changed while the program runs.
RecognitionPollDelays g_recognitionPollDelays;

namespace {

// A face worker's own catalogue connection and text-mode client, the client registered with the manager for
// the life of the run, so that a stop interrupts its call.
class CFaceJobRun {
public:
    using Register = std::function<void(CWebServiceClient*)>;

    CFaceJobRun(const CTransferManager& manager, int kind, Register registerClient)
        : m_client(true),
          m_sync(m_catalog, m_client, [&manager, kind] { return manager.IsStopRequested(kind); }),
          m_register(std::move(registerClient))
    {
        // Registered in the body, when all members are built. If a stop is already raised,
        // SetActiveClient interrupts the client at once.
        m_register(&m_client);
    }
    CFaceJobRun(const CFaceJobRun&) = delete;
    CFaceJobRun& operator=(const CFaceJobRun&) = delete;
    // Runs before the members are destroyed. SetActiveClient takes the manager's lock, and whoever
    // interrupts a client holds that lock too, so nobody can reach the client after this.
    ~CFaceJobRun() { m_register(nullptr); }

    CPictureCatalog& Catalog() { return m_catalog; }
    CFaceDataSync& Sync() { return m_sync; }

private:
    // The order of these members matters: m_sync refers to m_catalog and m_client, so they are
    // built before it and destroyed after it.
    CPictureCatalog m_catalog;
    CWebServiceClient m_client;
    CFaceDataSync m_sync;
    Register m_register;
};

// Takes the next ids off the front of a queue that other threads may change under the lock.
CFaceDataSync::BatchSource TakeFromFront(CCriticalSection& lock, std::vector<int>& queue)
{
    // Lock and queue are captured by reference and must outlive the returned source; both belong
    // to the manager. A queue of 12 ids asked for 10 at a time gives 10, then 2, then an empty
    // batch, which ends the upload loop.
    return [&lock, &queue](std::size_t count) {
        const std::lock_guard guard(lock);
        const auto end = queue.begin() + static_cast<std::ptrdiff_t>(std::min(count, queue.size()));
        std::vector<int> batch(queue.begin(), end);
        queue.erase(queue.begin(), end);
        return batch;
    };
}

// Empties the queue in one step under the lock and hands the content to the caller, so the service
// calls that follow run without holding it. Items queued afterwards land in the now empty queue.
template <typename Item>
std::vector<Item> TakeAll(CCriticalSection& lock, std::vector<Item>& queue)
{
    const std::lock_guard guard(lock);
    return std::exchange(queue, {});
}

} // namespace

DWORD UploadFaceVectorsProc(CTransferManager& manager)
{
    CFaceJobRun run(manager, KindFaceVectors,
        [&manager](CWebServiceClient* client) { manager.SetActiveClient(KindFaceVectors, client); });
    return run.Sync().UploadVectors(TakeFromFront(manager.m_lock, manager.m_faceVectorQueue));
}

// Does the same work as UploadFaceVectorsProc on another queue. The two can run at the same time,
// each with its own client and catalogue connection.
DWORD UploadTrainingVectorsProc(CTransferManager& manager)
{
    CFaceJobRun run(manager, KindTrainingVectors,
        [&manager](CWebServiceClient* client) { manager.SetActiveClient(KindTrainingVectors, client); });
    return run.Sync().UploadVectors(TakeFromFront(manager.m_lock, manager.m_trainingFaceQueue));
}

DWORD UploadFaceImagesProc(CTransferManager& manager)
{
    CFaceJobRun run(manager, KindFaceImages,
        [&manager](CWebServiceClient* client) { manager.SetActiveClient(KindFaceImages, client); });
    return run.Sync().UploadCrops(TakeFromFront(manager.m_lock, manager.m_faceImageQueue));
}

// Deleted persons go first: a name the user gave again after deleting its person is trained as a new person.
// Training waits until every face marked for training has its vector: kind 6 sends those first and runs this
// kind again when it ends. A deletion the service refused stays queued for the next run.
DWORD TrainFacesProc(CTransferManager& manager)
{
    // Asked before the catalogue connection and client are created, so a stopped run costs
    // nothing. The same question is repeated between the steps below, before the next queue is
    // emptied.
    if (manager.IsStopRequested(KindTraining))
        return kTransferCodeNone;
    CFaceJobRun run(manager, KindTraining,
        [&manager](CWebServiceClient* client) { manager.SetActiveClient(KindTraining, client); });
    run.Sync().DeletePersons(TakeAll(manager.m_lock, manager.m_personDeleteQueue));
    bool trainingQueued = false;
    {
        const std::lock_guard guard(manager.m_lock);
        trainingQueued = !manager.m_trainQueue.empty();
    }
    if (trainingQueued) {
        if (run.Catalog().CountFacesPendingTraining()) {
            if (const int result = run.Sync().Train(TakeAll(manager.m_lock, manager.m_trainQueue)))
                return result;
        } else {
            manager.Start(KindTrainingVectors);
        }
    }
    if (manager.IsStopRequested(KindTraining))
        return kTransferCodeNone;
    // Taken only now, so confirmations queued during the steps above are still included.
    std::vector<CString> checkOff = TakeAll(manager.m_lock, manager.m_checkOffQueue);
    std::vector<CString> checkOn = TakeAll(manager.m_lock, manager.m_checkOnQueue);
    if (!checkOff.empty() || !checkOn.empty()) {
        // Returning here leaves m_deleteQueue untouched, because it is emptied only further down.
        if (const int result = run.Sync().Confirm(checkOff, checkOn))
            return result;
    }
    if (manager.IsStopRequested(KindTraining))
        return kTransferCodeNone;
    std::vector<CString> deletions = TakeAll(manager.m_lock, manager.m_deleteQueue);
    if (deletions.empty())
        return kTransferCodeNone;
    const int result = run.Sync().Delete(deletions);
    // Put back in front of whatever was queued during the call. A catalogue failure is left out
    // because by then the service has already deleted the vectors.
    if (result == kTransferTransportFailed || result == kTransferServiceFault) {
        const std::lock_guard guard(manager.m_lock);
        manager.m_deleteQueue.insert(manager.m_deleteQueue.begin(), deletions.begin(), deletions.end());
    }
    return result;
}

// After a sign-in the worker polls while the service trains, until ten empty answers in a row (the eleventh
// ends the polling and the counter starts again at 1), and while the service reports that it is recognising.
DWORD GetRecognitionProc(CTransferManager& manager)
{
    if (manager.IsStopRequested(KindRecognition))
        return kTransferCodeNone;
    CFaceJobRun run(manager, KindRecognition,
        [&manager](CWebServiceClient* client) { manager.SetActiveClient(KindRecognition, client); });
    const CFaceDataSync::RecognitionPoll poll = run.Sync().PollRecognition(g_recognitionGetAll);
    // These failures leave the get-all flag and the empty-poll counter as they were. A catalogue
    // failure does not return here, since the service did answer.
    if (poll.result == kTransferTransportFailed || poll.result == kTransferServiceFault)
        return poll.result;
    // Cleared only after an answer: results the service gave before a failed call are asked for again.
    g_recognitionGetAll = false;
    // Traced: 0 gives 1, 9 gives 10, 10 gives 11, and 11 gives 1 again. A poll with results sets 1
    // whatever the counter was, so the next empty one gives 2.
    const int emptyPolls = poll.gotResults ? 1 : g_recognitionEmptyPolls % 11 + 1;
    g_recognitionEmptyPolls = emptyPolls;
    DWORD delay = 0;
    // The training wait comes first when both conditions hold. On the eleventh empty poll, or
    // without g_trainFlag, a service that is still recognising keeps the polling alive through the
    // second branch. With neither, delay stays 0 and no further poll is asked for.
    if (!poll.gotResults && emptyPolls <= 10 && g_trainFlag)
        delay = g_recognitionPollDelays.training;
    else if (poll.running)
        delay = g_recognitionPollDelays.running;
    if (delay != 0) {
        {
            // RunWorker reads this flag once the worker has returned, and FinishWorker then posts
            // the restart message to the owner window. The lock is released before the sleep, so
            // other threads can go on using the manager.
            const std::lock_guard guard(manager.m_lock);
            manager.m_runAgain[KindRecognition] = 1;
        }
        manager.SleepUnlessStopped(KindRecognition, delay);
    }
    return poll.result;
}

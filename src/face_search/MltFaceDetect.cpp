/*
 * Takes a picture address from a page, has its faces searched by the service and keeps the results
 * for the page to poll. Init loads the picture on the caller's thread and starts a worker, which
 * detects the faces, builds the request, sends it and stores the answer. Progress shows in an
 * atomic state, while the sid, the face list and the id map are shared under m_resultsMutex. A
 * face is addressed by its position in the list, and its MD5 token is the key to its id, so ids
 * turn up only once an answer is being stored.
 */
#include "MltFaceDetect.h"

#include "Base64.h"
#include "BrowserProxy.h"
#include "FaceSearchSettings.h"
#include "FileSystem.h"
#include "MachineId.h"
#include "Md5.h"
#include "ServiceAddress.h"
#include "Unicode.h"
#include "WebAddress.h"
#include "XmlRpcException.h"
#include "XmlRpcLog.h"

extern const std::u16string_view kMltFaceScript;

namespace {

constexpr const char16_t* kVersion = u"2.0.0.0";
constexpr const char16_t* kNoReferrer = u"(null)";
constexpr const char* kSearchMethod = "mirelto.bar.search";
// The part of a feature record its token is made of: the jets and landmarks, not the histogram behind them.
constexpr std::size_t kTokenBytes = 10250;
// Picture addresses and referrers longer than the page's buffers are refused.
constexpr UINT kMaxAddressLength = 1023;
constexpr int kFaultLogLevel = 2;

CComBSTR Bstr(const CString& text)
{
    return CComBSTR(text.View());
}

// A box from (2500, 1250) to (5000, 6000) gives "2500,1250_5000,6000".
CString PointsText(const FaceSearchEntry& entry)
{
    CString text;
    text.Format(u"%d,%d_%d,%d", entry.x1, entry.y1, entry.x2, entry.y2);
    return text;
}

} // namespace

CMltFaceDetect::CMltFaceDetect()
    : CMltFaceDetect(PathFolder(GetComModule().GetModuleFileName()), CUrlCache(GetDownloadCacheBytes()))
{}

CMltFaceDetect::CMltFaceDetect(const CString& modelFolder, CUrlCache cache)
    : CMltFaceDetect(modelFolder, std::move(cache), GetFaceSearchEndpoint())
{}

// Picture and client take their host from the same endpoint, so the host pictures may come from is
// also the host that is called.
CMltFaceDetect::CMltFaceDetect(const CString& modelFolder, CUrlCache cache, const FaceSearchEndpoint& service)
    : m_picture(modelFolder, std::move(cache), service.host),
      m_machineId(::GetAdapterAddress()),
      m_client(service.host, service.port, ServiceRootUri(service.scheme, service.host))
{
    m_client.setCallTimeLimit(service.callTimeLimitSeconds);
}

HRESULT CMltFaceDetect::UpdateRegistry(BOOL registering)
{
    return GetComModule().UpdateRegistryFromScript(kMltFaceScript, registering);
}

// The flag goes up before the interrupt: detection can then end between faces, and a worker that
// has not yet tested the flag skips its call. The interrupt is for a call already under way. The
// join must come last and cannot be left out, since destroying a joinable std::thread ends the
// program.
void CMltFaceDetect::FinalRelease()
{
    m_stop.store(true);
    m_client.interrupt();
    JoinWorker();
}

// A thread that has run to its end stays joinable until it is joined; before the first Init there
// is nothing to join.
void CMltFaceDetect::JoinWorker()
{
    if (m_worker.joinable())
        m_worker.join();
}

// S_FALSE has two meanings: the call was refused and nothing changed, or the picture did not load
// but the worker was started all the same. A null referrer counts as an empty one, as SysStringLen
// gives 0 for null.
HRESULT CMltFaceDetect::Init(BSTR bstrUrl, BSTR bstrRefer)
{
    if (!bstrUrl || SysStringLen(bstrUrl) > kMaxAddressLength || SysStringLen(bstrRefer) > kMaxAddressLength)
        return S_FALSE;
    // The picture and the face list belong to the running worker until it ends: the page polls until then. The
    // page's thread goes on working while a picture downloads, so the page may call again meanwhile.
    if (IsSearching() || m_loadingPicture)
        return S_FALSE;
    // The worker has finished here, but its thread object must be joined before StartWorker
    // assigns a new one to it; assigning over a joinable thread ends the program.
    JoinWorker();
    m_pictureAddress = CString(std::u16string_view(bstrUrl, SysStringLen(bstrUrl)));
    m_referrer = CString(std::u16string_view(bstrRefer ? bstrRefer : u"", SysStringLen(bstrRefer)));
    if (m_referrer.IsEmpty())
        m_referrer = kNoReferrer;
    // Guards against a nested Init: LoadPicture delivers window messages while it waits, and one
    // of them may lead back here on the same thread.
    m_loadingPicture = true;
    const int loaded = m_picture.LoadPicture(m_pictureAddress);
    m_loadingPicture = false;
    {
        // The getters serve the previous picture's faces until this point; the previous sid lasts
        // until RunSearch clears it.
        const std::lock_guard lock(m_resultsMutex);
        m_faceList.clear();
        m_faceIds.clear();
    }
    // Once found, the address is kept for later calls; while it is empty, each accepted Init tries
    // again.
    if (m_documentAddress.IsEmpty())
        ReadDocumentAddress();
    // Started after a failed load too: with no faces the worker ends in NothingToSend, so a
    // polling page still reaches a final state.
    StartWorker();
    return loaded == 1 ? S_OK : S_FALSE;
}

// Runs on Init's thread before the worker starts, since the worker reads the address without a
// lock. If there is no site or a step fails, the address stays empty and goes into the request
// that way.
void CMltFaceDetect::ReadDocumentAddress()
{
    if (!m_site)
        return;
    CComPtr<IOleContainer> container;
    CComPtr<IHTMLDocument2> document;
    CComBSTR address;
    if (SUCCEEDED(m_site->GetContainer(container.Receive())) && SUCCEEDED(container.QueryInterface(document))
        && SUCCEEDED(document->get_URL(address.Receive())))
        m_documentAddress = CString(address.View());
}

void CMltFaceDetect::StartWorker()
{
    // State and running flag are set before the thread exists, so a poll or a second Init right
    // after this one cannot see the old values.
    SetState(DetectState::Detecting);
    m_workerRunning.store(true, std::memory_order_release);
    m_worker = std::thread([this] {
        RunDetection();
        RunSearch();
        // Cleared last: the release pairs with the acquire in IsSearching, so an Init that reads
        // false also sees what the worker wrote to the picture.
        m_workerRunning.store(false, std::memory_order_release);
    });
}

void CMltFaceDetect::RunDetection()
{
    SetState(DetectState::Detecting);
    m_picture.ClearFaces();
    m_picture.DetectFaces(m_stop);
    SetState(DetectState::Detected);
}

std::string CMltFaceDetect::Md5HexString(const void* data, std::size_t length)
{
    return Md5Digest().hexDigest(static_cast<const unsigned char*>(data), length);
}

// The id depends only on the machine id and the second, so two calls within the same second give
// the same id.
std::string CMltFaceDetect::MakeSearchId(const CString& machineId, std::time_t now)
{
    std::tm local{};
    localtime_r(&now, &local);
    // The formatted time takes 14 digits and a terminating null, which fits.
    char time[16] = {};
    std::strftime(time, sizeof time, "%Y%m%d%H%M%S", &local);
    const CString text = machineId + Utf8ToCString(time);
    std::string bytes;
    // Split by hand, low byte first, so the digest does not depend on the machine's byte order:
    // 'A' (0x0041) gives 0x41, 0x00.
    for (const char16_t unit : text.View()) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return Md5HexString(bytes.data(), bytes.size());
}

// Called before each request, so a proxy set in the browser since the last search is picked up.
// Missing or unparsable text leaves the client's proxy as it was.
void CMltFaceDetect::ReadProxySetting()
{
    const std::optional<std::string> text = QueryBrowserProxyText();
    if (!text)
        return;
    if (const std::optional<ProxyAddress> proxy = ParseBrowserProxyText(*text))
        m_client.setProxy(proxy->host, proxy->port, "");
}

// Fills the request's "vectors" and the face list in step, so the same index means the same face
// in both.
XmlRpc::XmlRpcVariant CMltFaceDetect::BuildRequest(
    const std::string& searchId, std::vector<FaceSearchEntry>& faces) const
{
    using XmlRpc::XmlRpcVariant;
    XmlRpcVariant request;
    request.member("searchid") = searchId;
    request.member("htmlurl") = WideToValidUtf8(m_referrer);
    request.member("imgurl") = WideToValidUtf8(m_pictureAddress);
    request.member("imgpath") = WideToValidUtf8(m_picture.GetPicturePath());
    request.member("mlturl") = WideToValidUtf8(m_documentAddress);
    XmlRpcVariant& vectors = request.member("vectors");
    vectors.requireArray(0);
    const RECT* boxes = m_picture.GetFaceBoxes();
    const FaceFeatureSlot* features = m_picture.GetFeatureSlots();
    const FaceCropSlot* crops = m_picture.GetCropSlots();
    const unsigned width = m_picture.GetWidth();
    const unsigned height = m_picture.GetHeight();
    for (int i = 0; i < m_picture.GetFaceCount(); ++i) {
        // Skipped faces leave no gap: if face 1 of 0 to 2 lacks a crop, faces 0 and 2 become
        // entries 0 and 1.
        if (features[i].length <= 0 || crops[i].length <= 0)
            continue;
        const RECT& box = boxes[i];
        // Integer division rounds down: a left edge of 213 in a picture 640 wide gives 2130000 /
        // 640 = 3328.
        FaceSearchEntry entry{static_cast<std::int32_t>(static_cast<unsigned>(box.left) * 10000 / width),
            static_cast<std::int32_t>(static_cast<unsigned>(box.top) * 10000 / height),
            static_cast<std::int32_t>(static_cast<unsigned>(box.right) * 10000 / width),
            static_cast<std::int32_t>(static_cast<unsigned>(box.bottom) * 10000 / height),
            Md5HexString(features[i].data, kTokenBytes)};
        // The next free index, as the entry is pushed only at the end of the loop, once its md5
        // has been used.
        XmlRpcVariant& element = vectors.element(static_cast<int>(faces.size()));
        element.member("point1") = WideToUtf8(
            m_picture.FormatPointPermyriad(static_cast<unsigned>(box.left), static_cast<unsigned>(box.top)));
        // The record is sent at its full length, although the token covers only its first
        // kTokenBytes.
        element.member("vector") = XmlRpcVariant(features[i].data, static_cast<std::size_t>(features[i].length));
        element.member("face") = XmlRpcVariant(crops[i].data, static_cast<std::size_t>(crops[i].length));
        element.member("md5") = entry.md5;
        faces.push_back(std::move(entry));
    }
    return request;
}

void CMltFaceDetect::RunSearch()
{
    using XmlRpc::XmlRpcVariant;
    SetState(DetectState::Searching);
    const std::string searchId = MakeSearchId(m_machineId, std::time(nullptr));
    {
        // From here until an answer is stored, GetSID gives null.
        const std::lock_guard lock(m_resultsMutex);
        m_sid.clear();
    }
    if (m_picture.GetFaceCount() == 0) {
        SetState(DetectState::NothingToSend);
        return;
    }
    std::vector<FaceSearchEntry> faces;
    XmlRpcVariant request = BuildRequest(searchId, faces);
    // Must follow BuildRequest, which reads the boxes, records and crops.
    m_picture.ClearFaces();
    {
        // Published before the call, so the page can read tokens and boxes while the search runs,
        // and also after it fails.
        const std::lock_guard lock(m_resultsMutex);
        m_faceList = faces;
    }
    // Tested again because faces may have been found without one having both a crop and a record.
    if (faces.empty()) {
        SetState(DetectState::NothingToSend);
        return;
    }
    ReadProxySetting();
    XmlRpcVariant params;
    params.element(0) = std::move(request);
    XmlRpcVariant answer;
    try {
        // The stop flag is tested first, so a release during detection does not start a network
        // call.
        if (m_stop.load() || !m_client.execute(kSearchMethod, params, answer)) {
            SetState(DetectState::Failed);
            return;
        }
        // Stored before the state changes, so a page that reads Answered finds the sid and all the
        // ids. An exception thrown in here ends in Failed below.
        StoreAnswer(answer, searchId);
        m_client.close();
        SetState(DetectState::Answered);
    } catch (const XmlRpc::XmlRpcException& exception) {
        XmlRpc::XmlRpcLog(
            kFaultLogLevel, "XmlRpcServerConnection::executeRequest: fault %s.", exception.message().c_str());
        m_client.close();
        SetState(DetectState::Failed);
    }
}

// Stores as it checks: when a later member has the wrong type, the sid and the ids read before it
// stay.
void CMltFaceDetect::StoreAnswer(XmlRpc::XmlRpcVariant& answer, const std::string& searchId)
{
    using XmlRpc::XmlRpcVariant;
    XmlRpcVariant& sid = answer.member("sid");
    sid.requireType(XmlRpcVariant::KindString);
    {
        const std::lock_guard lock(m_resultsMutex);
        // An empty sid is replaced by the id this side made for the request.
        m_sid = sid.asString().empty() ? searchId : sid.asString();
    }
    XmlRpcVariant& ids = answer.member("vecid");
    // An empty array passes and leaves the map empty; other kinds count as a failed search.
    if (ids.kind() != XmlRpcVariant::KindArray)
        throw XmlRpc::XmlRpcException("type error: vecid is not an array");
    for (int i = 0; i < ids.count(); ++i) {
        XmlRpcVariant& element = ids.element(i);
        element.requireStruct();
        XmlRpcVariant& md5 = element.member("md5");
        md5.requireType(XmlRpcVariant::KindString);
        // Only the type is checked; the value is not used.
        element.member("new").requireType(XmlRpcVariant::KindInt);
        XmlRpcVariant& id = element.member("id");
        id.requireType(XmlRpcVariant::KindInt);
        // An entry without a token could not be matched to a face.
        if (md5.asString().empty())
            continue;
        const std::lock_guard lock(m_resultsMutex);
        // The first id for a token wins: ids 7 and then 9 under one md5 leave 7. Faces with equal
        // tokens share that id.
        m_faceIds.try_emplace(md5.asString(), id.asInt());
    }
}

HRESULT CMltFaceDetect::GetDetectState(SHORT* state)
{
    if (!state)
        return E_POINTER;
    *state = static_cast<SHORT>(GetState());
    return S_OK;
}

// Without a sid the result is a null string and still S_OK. Detach passes ownership of the string
// to the caller.
HRESULT CMltFaceDetect::GetSID(BSTR* sid)
{
    if (!sid)
        return E_POINTER;
    const std::lock_guard lock(m_resultsMutex);
    *sid = m_sid.empty() ? nullptr : Bstr(Utf8ToCString(m_sid)).Detach();
    return S_OK;
}

// Counts the faces put into the request, which can be fewer than were detected.
HRESULT CMltFaceDetect::GetFaceCount(LONG* count)
{
    if (!count)
        return E_POINTER;
    const std::lock_guard lock(m_resultsMutex);
    *count = static_cast<LONG>(m_faceList.size());
    return S_OK;
}

// Returns a copy, so the lock is free again before the caller builds its strings.
std::optional<FaceSearchEntry> CMltFaceDetect::EntryAt(LONG index) const
{
    const std::lock_guard lock(m_resultsMutex);
    if (index < 0 || static_cast<std::size_t>(index) >= m_faceList.size())
        return std::nullopt;
    return m_faceList[static_cast<std::size_t>(index)];
}

// Takes the lock itself, and std::mutex is not recursive, so a caller must not hold
// m_resultsMutex.
std::optional<std::int32_t> CMltFaceDetect::FaceIdOf(const std::string& md5) const
{
    const std::lock_guard lock(m_resultsMutex);
    const auto found = m_faceIds.find(md5);
    if (found == m_faceIds.end())
        return std::nullopt;
    return found->second;
}

// An index out of range gives a null token with S_OK, not an error.
HRESULT CMltFaceDetect::GetTokenByFaceIndex(LONG lFaceIndex, BSTR* token)
{
    if (!token)
        return E_POINTER;
    const std::optional<FaceSearchEntry> entry = EntryAt(lFaceIndex);
    *token = entry ? Bstr(Utf8ToCString(entry->md5)).Detach() : nullptr;
    return S_OK;
}

HRESULT CMltFaceDetect::GetPointsByFaceIndex(LONG lFaceIndex, BSTR* points)
{
    if (!points)
        return E_POINTER;
    const std::optional<FaceSearchEntry> entry = EntryAt(lFaceIndex);
    *points = entry ? Bstr(PointsText(*entry)).Detach() : nullptr;
    return S_OK;
}

HRESULT CMltFaceDetect::GetVersion(BSTR* version)
{
    if (!version)
        return E_POINTER;
    *version = SysAllocString(kVersion);
    return S_OK;
}

// Null with S_OK covers both an index out of range and a face that has no id, or none yet.
HRESULT CMltFaceDetect::GetFacePicIdByFaceIndex(LONG lFaceIndex, BSTR* faceId)
{
    if (!faceId)
        return E_POINTER;
    *faceId = nullptr;
    const std::optional<FaceSearchEntry> entry = EntryAt(lFaceIndex);
    if (!entry)
        return S_OK;
    if (const std::optional<std::int32_t> id = FaceIdOf(entry->md5))
        *faceId = Bstr(Utf8ToCString(std::to_string(*id))).Detach();
    return S_OK;
}

HRESULT CMltFaceDetect::GetValidFace(BSTR* faces)
{
    if (!faces)
        return E_POINTER;
    *faces = nullptr;
    std::vector<FaceSearchEntry> list;
    {
        // Copied so that the lock is released before the loop calls FaceIdOf, which locks again.
        const std::lock_guard lock(m_resultsMutex);
        list = m_faceList;
    }
    if (list.empty())
        return S_FALSE;
    CString text;
    for (const FaceSearchEntry& entry : list) {
        CString line;
        // A face without an id is printed with 0, where GetFacePicIdByFaceIndex gives null. The
        // temporary strings live until the whole call ends, so the pointers stay valid while it
        // formats.
        line.Format(u"TOKEN = %s POINTS = %s PIC ID = %d\r\n", Utf8ToCString(entry.md5).GetString(),
            PointsText(entry).GetString(), FaceIdOf(entry.md5).value_or(0));
        text += line;
    }
    *faces = Bstr(text).Detach();
    return S_OK;
}

HRESULT CMltFaceDetect::SetClientSite(IOleClientSite* site)
{
    m_site = site;
    return S_OK;
}

HRESULT CMltFaceDetect::GetClientSite(IOleClientSite** site)
{
    if (!site)
        return E_POINTER;
    *site = m_site;
    // The caller receives a reference of its own and must release it.
    if (m_site)
        m_site->AddRef();
    return S_OK;
}

HRESULT CMltFaceDetect::GetInterfaceSafetyOptions(REFIID riid, DWORD* supportedOptions, DWORD* enabledOptions)
{
    if (!supportedOptions || !enabledOptions)
        return E_POINTER;
    // Options are reported for IDispatch alone; for other interfaces both outputs are zeroed
    // before the error.
    if (riid != IID_IDispatch) {
        *supportedOptions = 0;
        *enabledOptions = 0;
        return E_NOINTERFACE;
    }
    *supportedOptions = INTERFACESAFE_FOR_UNTRUSTED_CALLER;
    *enabledOptions = m_safetyOptions;
    return S_OK;
}

HRESULT CMltFaceDetect::SetInterfaceSafetyOptions(REFIID riid, DWORD optionSetMask, DWORD enabledOptions)
{
    if (riid != IID_IDispatch)
        return E_NOINTERFACE;
    // Untrusted data (persisted properties) is not promised: the object has none to load.
    if ((optionSetMask & ~INTERFACESAFE_FOR_UNTRUSTED_CALLER) != 0)
        return E_FAIL;
    // Only bits in the mask change: mask 1 with enabled 0 clears bit 0, and a mask of 0 leaves the
    // options alone whatever enabledOptions holds.
    m_safetyOptions = (m_safetyOptions & ~optionSetMask) | (enabledOptions & optionSetMask);
    return S_OK;
}

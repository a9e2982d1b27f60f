#pragma once
// CMltFaceDetect: the face search object a page of the picture service creates. Init hands it a picture's
// address and the referring page; its worker finds the picture's faces, sends them to the service's face search
// and keeps the answer, while the page polls the detect state and then reads each face's token, box and id. It
// shows nothing and asks the user nothing.

#include "ComObject.h"
#include "DispatchImpl.h"
#include "FacePicture.h"
#include "FaceSearchSettings.h"
#include "MltFaceTypeLib.h"
#include "OleControl.h"
#include "XmlRpcClient.h"

#include <atomic>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The detect states a page polls.
enum class DetectState : SHORT {
    Detecting = 0, // also before the first Init
    Detected = 1,
    Searching = 2, // the request is built and sent
    Answered = 3, // the answer arrived and is stored
    NothingToSend = 4, // no face, or none with both a crop and a feature record
    Failed = 5, // no answer, a fault, or an answer without the expected members
};

// One face sent to the search: its box in permyriad of the picture and the MD5 token of its feature record.
struct FaceSearchEntry {
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;
    std::int32_t x2 = 0;
    std::int32_t y2 = 0;
    std::string md5;
};

class CMltFaceDetect : public CComObjectRootEx,
                       public IDispatchImpl<IMltFaceDetect, kIMltFaceDetectInfo>,
                       public IOleObject,
                       public IObjectSafety {
public:
    using ComMap = ::ComMap<ComMapEntry<IMltFaceDetect>, ComMapEntry<IDispatch, IMltFaceDetect>,
        ComMapEntry<IOleObject>, ComMapEntry<IObjectSafety>>;

    // The object's picture and model come from modelFolder, its downloads go to the cache.
    CMltFaceDetect();
    CMltFaceDetect(const CString& modelFolder, CUrlCache cache);
    CMltFaceDetect(const CMltFaceDetect&) = delete;
    CMltFaceDetect& operator=(const CMltFaceDetect&) = delete;
    ~CMltFaceDetect() = default;

    static const CLSID& GetObjectCLSID() { return CLSID_MltFaceDetect; }
    // Runs the library's registry script.
    static HRESULT UpdateRegistry(BOOL registering);
    // Stops the worker: its network call is cut off, and the release waits for it to end.
    void FinalRelease();

    // IMltFaceDetect
    HRESULT Init(BSTR bstrUrl, BSTR bstrRefer) override;
    HRESULT GetDetectState(SHORT* state) override;
    HRESULT GetSID(BSTR* sid) override;
    HRESULT GetFaceCount(LONG* count) override;
    HRESULT GetTokenByFaceIndex(LONG lFaceIndex, BSTR* token) override;
    HRESULT GetPointsByFaceIndex(LONG lFaceIndex, BSTR* points) override;
    HRESULT GetVersion(BSTR* version) override;
    HRESULT GetFacePicIdByFaceIndex(LONG lFaceIndex, BSTR* faceId) override;
    HRESULT GetValidFace(BSTR* faces) override;

    // IOleObject
    HRESULT SetClientSite(IOleClientSite* site) override;
    HRESULT GetClientSite(IOleClientSite** site) override;

    // IObjectSafety: safe for untrusted callers through IDispatch, and through nothing else.
    HRESULT GetInterfaceSafetyOptions(REFIID riid, DWORD* supportedOptions, DWORD* enabledOptions) override;
    HRESULT SetInterfaceSafetyOptions(REFIID riid, DWORD optionSetMask, DWORD enabledOptions) override;

    // The worker's two steps.
    void RunDetection();
    void RunSearch();

    // The MD5 digest of the bytes as 32 lower-case hexadecimal digits.
    static std::string Md5HexString(const void* data, std::size_t length);
    // The digest of the UTF-16 units (little-endian) of the machine id followed by the local time
    // "%Y%m%d%H%M%S".
    static std::string MakeSearchId(const CString& machineId, std::time_t now);
    // The browser's proxy into the client, when one is set.
    void ReadProxySetting();

    DetectState GetState() const { return m_detectState.load(std::memory_order_acquire); }
    // Whether a worker is still running.
    bool IsSearching() const { return m_workerRunning.load(std::memory_order_acquire); }
    CFacePicture& Picture() { return m_picture; }

private:
    CMltFaceDetect(const CString& modelFolder, CUrlCache cache, const FaceSearchEndpoint& service);

    void SetState(DetectState state) { m_detectState.store(state, std::memory_order_release); }
    void ReadDocumentAddress();
    // Starts the worker, after the one before has been joined.
    void StartWorker();
    void JoinWorker();
    // The request's struct and the face list of the faces that have both a crop and a record.
    XmlRpc::XmlRpcVariant BuildRequest(const std::string& searchId, std::vector<FaceSearchEntry>& faces) const;
    // Reads the answer into the sid and the face id map; throws XmlRpcException at members of the wrong type.
    void StoreAnswer(XmlRpc::XmlRpcVariant& answer, const std::string& searchId);
    // The entry at the index under the lock, or none when it is out of range.
    std::optional<FaceSearchEntry> EntryAt(LONG index) const;
    std::optional<std::int32_t> FaceIdOf(const std::string& md5) const;

    CFacePicture m_picture;
    // The network adapter's address, read once.
    const CString m_machineId;
    XmlRpc::XmlRpcClient m_client;
    CString m_pictureAddress;
    CString m_referrer;
    CString m_documentAddress;
    CComPtr<IOleClientSite> m_site;
    std::atomic<DetectState> m_detectState{DetectState::Detecting};
    DWORD m_safetyOptions = 0;
    // Init is loading the picture (on the page's thread).
    bool m_loadingPicture = false;

    std::thread m_worker;
    std::atomic<bool> m_workerRunning{false};
    std::atomic<bool> m_stop{false};

    // The results the worker writes and the page reads.
    mutable std::mutex m_resultsMutex;
    std::string m_sid;
    std::vector<FaceSearchEntry> m_faceList;
    std::map<std::string, std::int32_t> m_faceIds;
};

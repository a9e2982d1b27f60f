/*
 * Runs one star search from start to end on the caller's thread: it reads the picture's cached
 * record, detects faces if that was never done, loads them, sends them to the service and opens
 * the result page. Stop may come from another thread; it sets m_stop, which Run checks between
 * stages, and interrupts the client that Run has published under m_clientLock. The free functions
 * below build the search id, the face corners and the result address.
 */
#include "StarSearch.h"

#include "CatalogCaches.h"
#include "DesktopOpen.h"
#include "MachineId.h"
#include "Md5.h"
#include "PictureCatalog.h"
#include "Unicode.h"
#include "WebServiceClient.h"
#include "WebServiceEndpoints.h"
#include "WebSignInForm.h"

namespace {

struct StarSearchPicture {
    int width = 0;
    int height = 0;
    bool facesSearched = false;
};

std::optional<StarSearchPicture> CachedStarSearchPicture(int pictureId)
{
    // Held only while the three values are copied out, so the cache is not locked during detection
    // or the service call.
    const CCacheReadLock lock;
    const auto found = g_pictureInfoCache.find(pictureId);
    if (found == g_pictureInfoCache.end())
        return std::nullopt;
    const PictureRecord& record = *found->second;
    return StarSearchPicture{record.width, record.height, record.faceSearchFlag != 0};
}

} // namespace

StarSearchOutcome CStarSearch::Run(int pictureId, const std::function<void()>& searching)
{
    const std::optional<StarSearchPicture> picture = CachedStarSearchPicture(pictureId);
    if (!picture)
        return StarSearchOutcome::NotCatalogued;
    CPictureCatalog catalog;
    const CString path = catalog.GetPicturePath(pictureId);
    // Detection is skipped when the record says the faces were searched before, even if none were
    // found; the load below then ends in NoFaces.
    if (!picture->facesSearched) {
        catalog.PrepareFaceDetection(TRUE);
        if (catalog.DetectFaces(pictureId, path))
            catalog.StorePictureFaces();
    }
    if (m_stop)
        return StarSearchOutcome::Stopped;
    if (searching)
        searching();
    const int count = catalog.LoadFacesOfPicture(pictureId);
    PictureFaces faces;
    if (count <= 0 || catalog.CopyFacesToBuffer(count, faces) != 0)
        return StarSearchOutcome::NoFaces;

    StarSearchRequest request{MakeStarSearchId(GetMachineId(), std::time(nullptr)), path, {}};
    for (StoredFace& face : faces.faces) {
        request.faces.push_back(StarSearchFace{StarSearchCorner(face.box, picture->width, picture->height),
            std::move(face.feature), std::move(face.crop)});
    }
    CWebServiceClient client(true);
    {
        const std::lock_guard lock(m_clientLock);
        // Stop sets the flag before it takes this lock. So either the flag is seen here, or Stop
        // finds the published client and interrupts it; no stop falls between the two.
        if (m_stop)
            return StarSearchOutcome::Stopped;
        m_client = &client;
    }
    std::string session;
    const int result = client.SearchStars(request, session);
    {
        // The pointer is withdrawn under the lock before the local client goes out of scope, so
        // Stop cannot reach a destroyed one.
        const std::lock_guard lock(m_clientLock);
        m_client = nullptr;
    }
    // Checked before the result, so that an interrupted call counts as stopped and not as a
    // service failure.
    if (m_stop)
        return StarSearchOutcome::Stopped;
    if (result != kCallDone)
        return StarSearchOutcome::ServiceFailed;
    client.close();
    // Without a session id from the service, the id sent with the request names the result page.
    OpenWithDesktop(StarSearchResultAddress(session.empty() ? request.searchId : session));
    return StarSearchOutcome::ResultOpened;
}

void CStarSearch::Stop()
{
    m_stop = true;
    const std::lock_guard lock(m_clientLock);
    if (m_client)
        m_client->interrupt();
}

std::string MakeStarSearchId(const CString& machineId, std::time_t now)
{
    std::tm utc{};
    gmtime_r(&now, &utc);
    // Fourteen digits and the terminating null fit in the 16 bytes.
    char time[16] = {};
    std::strftime(time, sizeof time, "%Y%m%d%H%M%S", &utc);
    const CString text = machineId + Utf8ToCString(time);
    std::string bytes;
    for (const char16_t unit : text.View()) {
        // The bytes are split by hand, so the digest does not depend on the machine's byte order:
        // u'A' gives 0x41, 0x00.
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return Md5Digest().hexDigest(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

CString StarSearchCorner(const RECT& box, int width, int height)
{
    CString corner;
    // For a box at (150,30) in a 600 by 400 picture this gives 150 * 10000 / 600 = 2500 and 30 *
    // 10000 / 400 = 750, written "2500,0750". The product is formed in 64 bits, so large
    // coordinates do not overflow.
    if (width > 0 && height > 0)
        corner.Format(u"%04d,%04d", static_cast<int>(static_cast<long long>(box.left) * 10000 / width),
            static_cast<int>(static_cast<long long>(box.top) * 10000 / height));
    return corner;
}

CString StarSearchResultAddress(const std::string& sessionId)
{
    // The session id comes from the service: encoded, it cannot turn into another address.
    return Utf8ToCString("http://" + g_starSearchHost + "/getresult.mlt?action=show&sid=" + UrlEncode(sessionId));
}

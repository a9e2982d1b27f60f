#pragma once
// The star search of one picture: its faces, found first when they never were, go to the service's star
// search, and the result page opens in the user's browser. It runs on a worker behind the main window's busy
// pop-up; the catalogue connection and the service client are the worker's own.

#include "CString.h"
#include "WinTypes.h"

#include <atomic>
#include <ctime>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

class CWebServiceClient;

enum class StarSearchOutcome {
    NotCatalogued, // the picture has no record in the catalogue's cache
    NoFaces,
    ServiceFailed, // no face to send, the call failed, or the service answered with a fault
    ResultOpened, // the result page was handed to the browser (whether it started is the desktop's affair)
    Stopped,
};

class CStarSearch {
public:
    // searching: called once the faces are known, as the search turns to the service.
    StarSearchOutcome Run(int pictureId, const std::function<void()>& searching = {});
    // From any thread: ends the call under way; the search goes no further.
    void Stop();
    // Before a new run.
    void Reset() { m_stop = false; }

private:
    std::atomic<bool> m_stop{false};
    std::mutex m_clientLock;
    CWebServiceClient* m_client = nullptr; // the call under way, guarded by m_clientLock
};

// The lower-case MD5 hexadecimal digits of the UTF-16 bytes (low byte first) of the machine id followed by the
// UTC time "%Y%m%d%H%M%S".
std::string MakeStarSearchId(const CString& machineId, std::time_t now);
// "%04d,%04d" of the box's first corner in ten-thousandths of the picture's width and height; empty when the
// picture's size is not known.
CString StarSearchCorner(const RECT& box, int width, int height);
// The result page of the search session.
CString StarSearchResultAddress(const std::string& sessionId);

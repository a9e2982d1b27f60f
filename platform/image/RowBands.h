#pragma once
// Runs a pass over a large plane's rows in bands at once, each band its own rows so that nothing is shared; a
// small plane is done on the calling thread alone.

#include <functional>

// pass(first, last) handles rows [first, last) of a plane of width by height pixels.
void ForRowBands(int width, int height, const std::function<void(int first, int last)>& pass);

// While one that holds is alive, the passes its thread starts run on that thread alone: for workers that each
// take pictures of their own and so already keep every core busy, where more threads would only wait their turn.
class CRowBandsOnCallingThread {
public:
    explicit CRowBandsOnCallingThread(bool holds);
    ~CRowBandsOnCallingThread();
    CRowBandsOnCallingThread(const CRowBandsOnCallingThread&) = delete;
    CRowBandsOnCallingThread& operator=(const CRowBandsOnCallingThread&) = delete;

private:
    bool m_holds;
};

#pragma once
// The service double on loopback for the web views' benchmarks: an account signed in on it, the client aimed at
// it (the picture host too), the client's log discarded, and the download cache in a folder of the benchmark's
// own, so that each measured opening can begin with an empty cache and fetch its pictures from the double.

#include "BenchFolder.h"
#include "ServiceDouble.h"

#include <string>

class CWebBenchService {
public:
    explicit CWebBenchService(const char* folderName);
    CWebBenchService(const CWebBenchService&) = delete;
    CWebBenchService& operator=(const CWebBenchService&) = delete;
    ~CWebBenchService();

    mlt::test::CServiceDouble& Double() { return m_double; }
    // The signed-in account's name.
    static constexpr const char* kAccount = "bench";

    // Removes every file the views' downloaders have cached.
    void EmptyDownloadCache() const;

private:
    CBenchFolder m_folder;
    mlt::test::CServiceDouble m_double;
};

// A small JPEG file of camera-like content, as the picture host serves thumbnails and friends' pictures.
std::string SmallJpegBody(int width, int height);

/*
 * Chooses between the computer's real cameras and generated test sources by an environment
 * variable, which is read again at each call.
 */
#include "CameraDrivers.h"
#include "CaptureSource.h"
#include "TestCaptureSource.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

namespace {

// How many test sources stand in for the computer's devices, when the tests ask for them.
std::optional<int> TestSourceCount()
{
    const char* value = std::getenv(kTestCaptureVariable);
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    try {
        // Negative counts become 0, and so does text that is no number or is out of range; "3x"
        // gives 3, as stoi stops at the first other character.
        return std::max(0, std::stoi(value));
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace

std::vector<CString> GetCaptureDriverDescriptions()
{
    const std::optional<int> testSources = TestSourceCount();
    if (!testSources)
        return GetCameraDescriptions();
    std::vector<CString> descriptions;
    for (int i = 0; i < *testSources; ++i) {
        CString description;
        description.Format(u"Mirelto test source %d", i + 1);
        descriptions.push_back(description);
    }
    return descriptions;
}

std::unique_ptr<ICaptureSource> OpenCaptureDriver(int index)
{
    const std::optional<int> testSources = TestSourceCount();
    if (!testSources)
        return OpenCamera(index);
    // The bound is the same count that the descriptions use, and the test sources are all alike
    // whatever the index.
    if (index < 0 || index >= *testSources)
        return nullptr;
    return std::make_unique<CTestCaptureSource>();
}

// The window system of a test program, made once on its main thread (which becomes the user-interface
// thread) with the program's resources. Linked into every window test program but the deadlock probes, which
// make one window system per test.

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class WindowSystemEnvironment : public ::testing::Environment {
public:
    void SetUp() override { m_system = std::make_unique<mlt::test::CTestWindowSystem>(); }
    void TearDown() override { m_system.reset(); }

private:
    std::unique_ptr<mlt::test::CTestWindowSystem> m_system;
};

// gtest owns the environment.
[[maybe_unused]] ::testing::Environment* const g_environment
    = ::testing::AddGlobalTestEnvironment(new WindowSystemEnvironment);

} // namespace

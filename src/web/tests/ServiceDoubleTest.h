#pragma once
// A test fixture with one service double for the whole test program (it takes a while to start). Each test
// begins with no scripts, no files, no recorded requests and a service without state.

#include "ServiceDouble.h"

#include <gtest/gtest.h>
#include <memory>

namespace mlt::test {

class ServiceDoubleTest : public testing::Test {
protected:
    // Kept to the end of the program, across the test suites.
    static void SetUpTestSuite()
    {
        if (!s_double)
            s_double = std::make_unique<CServiceDouble>();
    }

    ServiceDoubleTest() : m_double(*s_double) { m_double.Reset(); }

    static inline std::unique_ptr<CServiceDouble> s_double;
    CServiceDouble& m_double;
};

} // namespace mlt::test

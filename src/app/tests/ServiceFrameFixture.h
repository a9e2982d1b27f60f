#pragma once
// The main window of the commands tests with the web service double of the whole test program (it takes a while
// to start), reset for each test, and the client's service calls aimed at it.

#include "CommandsFrameFixture.h"

#include "ServiceDouble.h"
#include "WebServiceEndpoints.h"

#include <memory>
#include <utility>

class ServiceFrameFixture : public CommandsFrameFixture {
public:
    static void SetUpTestSuite()
    {
        if (!s_double)
            s_double = std::make_unique<mlt::test::CServiceDouble>();
    }

    void SetUp() override
    {
        CommandsFrameFixture::SetUp();
        s_double->Reset();
        m_savedEndpoint = std::exchange(g_rpcEndpoint, WebServiceEndpoint{"127.0.0.1", s_double->Port()});
    }
    // The frame's workers (its usage report among them) read the endpoint until the frame is gone.
    void TearDown() override
    {
        CommandsFrameFixture::TearDown();
        g_rpcEndpoint = m_savedEndpoint;
    }

    static inline std::unique_ptr<mlt::test::CServiceDouble> s_double;

private:
    WebServiceEndpoint m_savedEndpoint;
};

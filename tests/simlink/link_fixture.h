#pragma once
// The link tests: the harness with the log opened on a temporary file.
#include <gtest/gtest.h>

#include "core/log.h"
#include "support/sim_link_harness.h"
#include "support/temp_folder.h"

namespace linktest {

using testsupport::ExitRequest;

class LinkTest : public ::testing::Test, public testsupport::SimLinkHarness {
protected:
    void SetUp() override { core::g_logger.open(logFolder_ / "Log.txt"); }
    void TearDown() override { core::g_logger.close(); }

    std::string logText() {
        core::g_logger.flush();
        return testsupport::readText(logFolder_ / "Log.txt");
    }

    // The connection tests want the connect step inside an assertion.
    void connect(bool flightRunning = true) { ASSERT_TRUE(SimLinkHarness::connect(flightRunning)); }

private:
    testsupport::TempFolder logFolder_;
};

}  // namespace linktest

// The run's reset of the simulator link between two runs: a restart asked for by the third
// failed simulator request must not carry the stopped requests into the next run.
#include <gtest/gtest.h>

#include "app/run_context.h"
#include "simlink/sim_connection.h"

namespace {

TEST(LiveSimLink, ARestartForgetsTheRequestErrorsOfTheLastRun) {
    simlink::g_simRequestErrors = 3;
    simlink::g_simRequestsStopped = true;
    core::gf_liveRunServices().resetSimLink();
    EXPECT_FALSE(simlink::g_simRequestsStopped) << "the next run's frames send their queues again";
    EXPECT_EQ(simlink::g_simRequestErrors, 0);

    // The next failed request is the first of the new run, not a fourth that restarts at once.
    simlink::gf_reportSimRequestError();
    EXPECT_EQ(simlink::g_simRequestErrors, 1);
    EXPECT_FALSE(simlink::g_simRequestsStopped);
    simlink::gf_resetSimConnection();
}

}  // namespace

// motion-report [--stretches] [--noise=N] [--uneven] [--trace[=SECONDS]] [--gtest_filter=*NAME*]: flies every motion profile of the tests
// (tests/traffic/motion_profiles.cpp) through the program's motion in the simulated simulator
// and prints, per profile and in total: the broken-rule stretches of the trajectory checker,
// the median and 95th percentile of the distance to the feed's path at the same due time, the
// touchdown and lift-off times against the feed's (seconds late, "never" when missed), and the
// largest heading error against the profile's true course (not the records' scattered track
// angles) in the air and on the ground above 10 kt;
// then the goals met or not and the stretches by rule. --stretches lists each profile's first broken-rule stretches;
// --noise=N flies the same flights with another draw of the feed's noise (0, the tests' draw,
// by default); --uneven hands the records unevenly, 10 s of batches on time, then 10 s of
// batches 1.5 s late, as a slow service or a busy machine does; --trace prints each profile's
// aircraft against its feed once a second (every SECONDS with --trace=SECONDS), to find why it
// breaks a rule.
// Exit code 0 when every goal is met.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "motion_metrics.h"
#include "motion_trace.h"

namespace {

// The draw of the feed's noise, set from the command line before the profiles are written.
std::uint32_t& noiseDraw() {
    static std::uint32_t draw = 0;
    return draw;
}

bool& unevenHands() {
    static bool uneven = false;
    return uneven;
}

// The measures of the profiles run so far, in their order (one test per profile).
std::vector<motionreport::ProfileMetrics>& measured() {
    static std::vector<motionreport::ProfileMetrics> metrics;
    return metrics;
}

double& traceEvery_s() {
    static double every_s = 0.0;  // 0: no trace
    return every_s;
}

class MotionReport : public traffictest::ProfileScenario,
                     public ::testing::WithParamInterface<traffictest::MotionProfile> {};

TEST_P(MotionReport, Profile) {
    if (unevenHands()) handLate_ticks = traffictest::gf_unevenHandLate_ticks;
    const traffictest::ProfileRun run = runProfile(GetParam());
    EXPECT_FALSE(run.histories.empty()) << "never created:\n" << logText();
    measured().push_back(motionreport::gf_measure(GetParam(), run, checker));
    if (traceEvery_s() > 0.0) std::cout << motionreport::gf_traceText(GetParam(), run, checker, traceEvery_s());
}

INSTANTIATE_TEST_SUITE_P(Profiles, MotionReport, ::testing::ValuesIn(traffictest::gf_motionProfiles(noiseDraw())),
                         [](const auto& info) { return info.param.name; });

}  // namespace

int main(int argc, char** argv) {
    bool listStretches = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--stretches") == 0) listStretches = true;
        if (std::strcmp(argv[i], "--uneven") == 0) unevenHands() = true;
        if (std::strcmp(argv[i], "--trace") == 0) traceEvery_s() = 1.0;
        if (std::strncmp(argv[i], "--trace=", 8) == 0) traceEvery_s() = std::atof(argv[i] + 8);
        if (std::strncmp(argv[i], "--noise=", 8) == 0)
            noiseDraw() = static_cast<std::uint32_t>(std::strtoul(argv[i] + 8, nullptr, 10));
    }
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::GTEST_FLAG(brief) = true;  // the table is the output; a failed run shows its messages
    const int testsFailed = RUN_ALL_TESTS();  // a profile's run failed: its line may be missing
    if (listStretches)
        for (const auto& m : measured())
            if (!m.firstStretches.empty()) std::cout << m.name << ":\n" << m.firstStretches;
    const std::string table = motionreport::gf_reportText(measured());
    std::cout << table;
    if (testsFailed != 0) std::cout << "a profile's run failed (its messages above)\n";
    return testsFailed == 0 && table.find("NOT") == std::string::npos ? 0 : 1;
}

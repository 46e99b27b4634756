// trajectory-check <track log> [ground elevation ft]: checks every aircraft of a simulated
// simulator's track log (track_log in SimScenario.txt) over flat ground at the elevation
// (default 0). Prints one line per stretch of a broken rule (consecutive positions of one
// aircraft breaking one rule: its first time, its length) and per catch-up jump, then a count;
// exit code 1 when a rule broke.
//
// A catch-up jump is a step longer than the simulator time allows that the program's ticks
// between the two positions account for: its main loop came late (a loaded machine holds it
// up) and ran the missed ticks back to back, faster than the simulator's frames. A broken
// speed rule is a step that not even those ticks account for: a fault of the motion.
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "support/sim_histories.h"
#include "support/trajectory_checker.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: trajectory-check <track log> [ground elevation ft]\n";
        return 2;
    }
    std::ifstream log(argv[1]);
    if (!log) {
        std::cerr << "trajectory-check: cannot read " << argv[1] << '\n';
        return 2;
    }
    const double ground_ft = argc > 2 ? std::atof(argv[2]) : 0.0;
    const auto histories = testsupport::gf_readTrackLog(log);
    const testsupport::TrajectoryChecker checker([ground_ft](double, double) { return ground_ft; });
    const testsupport::CheckReport report = checker.report(histories);
    std::cout << testsupport::gf_stretchText(testsupport::gf_brokenStretches(report.broken));
    std::cout << testsupport::gf_violationText(report.catchUps);
    std::cout << testsupport::gf_reportSummary(histories.size(), report) << '\n';
    return report.broken.empty() ? 0 : 1;
}

// trajectory-check <track log> [ground elevation ft]: checks every aircraft of a simulated
// simulator's track log (track_log in SimScenario.txt) over flat ground at the elevation
// (default 0). Prints one line per broken rule and a count; exit code 1 when a rule broke.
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
    const auto violations = checker.check(histories);
    std::cout << testsupport::gf_violationText(violations);
    std::cout << histories.size() << " aircraft checked, " << violations.size() << " rule(s) broken\n";
    return violations.empty() ? 0 : 1;
}

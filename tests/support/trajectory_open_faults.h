#pragma once
// The faults of the program's motion that the trajectory checker finds and today's motion still
// makes, each named once with the tests it breaks in and the rule it breaks there. Under such a
// test the checker sets their broken rules apart (CheckReport::openFaults) and prints a line of
// them, so that every test still holds every other rule; a fix that mends one shows as its line
// gone, and the entry is then taken out. VURN_OPEN_FAULTS=off in the environment sets none
// apart: the tests then fail where an open fault still breaks a rule.
#include <string_view>
#include <vector>

#include "support/trajectory_checker.h"

namespace testsupport {

struct OpenFault {
    std::string_view rule;   // the rule it breaks ('*': any rule)
    std::string_view fault;  // what the motion does
    std::vector<std::string_view> tests;  // the full test names it breaks in ("Suite.Name"; '*' any run)
    bool atCreation = false;  // only at a creation's seam (Violation::atCreation)
};

// The list.
const std::vector<OpenFault>& gf_openFaults();

// Whether the text matches the pattern, '*' standing for any run of characters.
bool gf_globMatches(std::string_view pattern, std::string_view text);

// Under a test, moves the broken rules of the open faults listed for it from report.broken to
// report.openFaults, and prints a line of them; elsewhere (the demo's check) leaves all.
void gf_setOpenFaultsApart(CheckReport& report);

}  // namespace testsupport

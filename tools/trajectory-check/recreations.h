#pragma once
// The aircraft removed and created again within 30 s (the checker's count 30), each with the
// reason the program's log gives for its removal: a pilot sees each one vanish and appear again.
#include <istream>
#include <string>
#include <vector>

#include "support/trajectory_checker.h"

namespace trajectorycheck {

// The log's lines that tell an aircraft's removal ("... KLM1 removed ...", "KLM1 jumped 189 m,
// created again there"), trimmed, oldest first.
std::vector<std::string> gf_removalLines(std::istream& programLog);

// "created again: 1 aircraft removed and created again within 30 s" and a line for each: its
// tail number, when, how far from where it went, and the reason: the n-th removal line naming
// its tail number for its n-th re-creation ("reason not in the log" without one).
std::string gf_recreationsText(const std::vector<testsupport::Recreation>& recreations,
                               const std::vector<std::string>& removalLines);

}  // namespace trajectorycheck

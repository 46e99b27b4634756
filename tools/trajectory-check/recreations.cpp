#include "recreations.h"

#include <algorithm>
#include <map>

#include <fmt/format.h>

#include "support/trajectory_geometry.h"

namespace trajectorycheck {

namespace {

// Where the line tells a removal (its first word of one); npos for none.
std::size_t lf_removalWordAt(const std::string& line) {
    std::size_t first = std::string::npos;
    for (const char* word : {" removed", " jumped ", "created again", "livery change"})
        first = std::min(first, line.find(word));
    return first;
}

// Whether the line names the tail number, as a word of its own, as the one removed: before the
// word telling the removal ("E10: KLM1 removed because of new KLM2" removes KLM1, not KLM2).
bool lf_namesRemoved(const std::string& line, const std::string& tail) {
    const std::size_t removal = lf_removalWordAt(line);
    for (std::size_t at = line.find(tail); at != std::string::npos && at < removal; at = line.find(tail, at + 1)) {
        const bool startsWord = at == 0 || line[at - 1] == ' ' || line[at - 1] == ':';
        const std::size_t end = at + tail.size();
        const bool endsWord = end == line.size() || line[end] == ' ' || line[end] == ':' || line[end] == ',';
        if (startsWord && endsWord) return true;
    }
    return false;
}

std::string lf_trimmed(const std::string& line) {
    const std::size_t from = line.find_first_not_of(" \t");
    const std::size_t to = line.find_last_not_of(" \t\r");
    return from == std::string::npos ? std::string() : line.substr(from, to - from + 1);
}

}  // namespace

std::vector<std::string> gf_removalLines(std::istream& programLog) {
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(programLog, line))
        if (lf_removalWordAt(line) != std::string::npos) lines.push_back(lf_trimmed(line));
    return lines;
}

std::string gf_recreationsText(const std::vector<testsupport::Recreation>& recreations,
                               const std::vector<std::string>& removalLines) {
    using testsupport::trajectory::seconds;
    std::string text = fmt::format("created again: {} aircraft removed and created again within 30 s",
                                   recreations.size());
    std::map<std::string, std::size_t> seen;  // removal lines used per tail number
    for (const testsupport::Recreation& r : recreations) {
        std::string reason = "reason not in the log";
        std::size_t skip = seen[r.atcId]++;
        for (const std::string& line : removalLines) {
            if (!lf_namesRemoved(line, r.atcId)) continue;
            if (skip == 0) {
                reason = line;
                break;
            }
            --skip;
        }
        text += fmt::format("\n  {} created again at {:.1f} s, {:.1f} s after its last position, {:.0f} m from it: {}",
                            r.atcId, seconds(r.created_us), seconds(r.created_us - r.removed_us), r.moved_m, reason);
    }
    return text;
}

}  // namespace trajectorycheck

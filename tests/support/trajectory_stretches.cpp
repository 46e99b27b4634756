// The trajectory checker's lists: every broken rule, the stretches they form, the run's line.
#include <algorithm>
#include <map>
#include <tuple>

#include <fmt/format.h>

#include "support/trajectory_checker.h"
#include "support/trajectory_geometry.h"

namespace testsupport {

using trajectory::seconds;

std::string gf_violationText(const std::vector<Violation>& violations) {
    std::string text;
    for (const Violation& v : violations)
        text += fmt::format("object {} ({}) at {:.3f} s: {}: {}\n", v.objectId, v.atcId, seconds(v.time_us), v.rule,
                            v.detail);
    return text;
}

std::vector<BrokenStretch> gf_brokenStretches(const std::vector<Violation>& broken) {
    // By object and rule, in the order of the positions.
    std::map<std::tuple<std::uint32_t, std::string, std::string>, std::vector<const Violation*>> groups;
    for (const Violation& v : broken) groups[{v.objectId, v.atcId, v.rule}].push_back(&v);
    std::vector<BrokenStretch> stretches;
    for (auto& [key, found] : groups) {
        std::stable_sort(found.begin(), found.end(), [](const Violation* a, const Violation* b) {
            return std::tie(a->point, a->time_us) < std::tie(b->point, b->time_us);
        });
        std::int64_t lastPoint = -1;
        for (const Violation* v : found) {
            const bool continues = !stretches.empty() && v->point >= 0 && lastPoint >= 0 &&
                                   v->point - lastPoint <= 1 && stretches.back().objectId == v->objectId &&
                                   stretches.back().rule == v->rule && stretches.back().atcId == v->atcId;
            if (continues) {
                BrokenStretch& stretch = stretches.back();
                stretch.last_us = std::max(stretch.last_us, v->time_us);
                if (v->point != lastPoint) ++stretch.positions;  // two breaks at one position count once
            } else {
                stretches.push_back({v->objectId, v->atcId, v->rule, v->time_us, v->time_us, 1, v->detail});
            }
            lastPoint = v->point;
        }
    }
    std::stable_sort(stretches.begin(), stretches.end(), [](const BrokenStretch& a, const BrokenStretch& b) {
        return std::tie(a.first_us, a.objectId) < std::tie(b.first_us, b.objectId);
    });
    return stretches;
}

std::string gf_stretchText(const std::vector<BrokenStretch>& stretches) {
    std::string text;
    for (const BrokenStretch& s : stretches)
        text += fmt::format("object {} ({}) at {:.3f} s: {}: {} ({} position{}, {:.2f} s)\n", s.objectId, s.atcId,
                            seconds(s.first_us), s.rule, s.detail, s.positions, s.positions == 1 ? "" : "s",
                            seconds(s.last_us - s.first_us));
    return text;
}

namespace {

// What the catch-up steps were, in figures: the simulator time of each step and the ticks the
// program had computed over it. In the demo they are ordinary frames of about 30 ms that carried
// 3 to 6 ticks of 10 ms: the program's ticks and the simulator's frames run on clocks of their
// own, so a frame now and then carries a tick or two more than its time. A hold-up of the
// machine would show as a long step carrying many ticks.
std::string lf_catchUpText(const std::vector<Violation>& catchUps) {
    const auto [shortest, longest] = std::minmax_element(
        catchUps.begin(), catchUps.end(), [](const Violation& a, const Violation& b) { return a.step_us < b.step_us; });
    const auto [fewest, most] = std::minmax_element(
        catchUps.begin(), catchUps.end(), [](const Violation& a, const Violation& b) { return a.ticks < b.ticks; });
    const auto range = [](double low, double high, const char* unit) {
        const std::string figures = low == high ? fmt::format("{:.0f}", low) : fmt::format("{:.0f}-{:.0f}", low, high);
        return *unit == '\0' ? figures : figures + " " + unit;
    };
    return fmt::format("{} catch-up step(s): simulator frames of {} that carried {} of the program's ticks, more than "
                       "their time holds (the motion sound over those ticks)",
                       catchUps.size(), range(shortest->step_us / 1000.0, longest->step_us / 1000.0, "ms"),
                       range(static_cast<double>(fewest->ticks), static_cast<double>(most->ticks), ""));
}

}  // namespace

std::string gf_reportSummary(std::size_t aircraft, const CheckReport& report) {
    const std::vector<BrokenStretch> stretches = gf_brokenStretches(report.broken);
    std::size_t positions = 0;
    for (const BrokenStretch& s : stretches) positions += s.positions;
    std::string line = fmt::format("{} aircraft checked, {} broken-rule stretch(es) over {} position(s) (faults of the "
                                   "program's motion)",
                                   aircraft, stretches.size(), positions);
    if (!report.catchUps.empty()) line += "; " + lf_catchUpText(report.catchUps);
    return line;
}

}  // namespace testsupport

/*
 * Logs a closing block with the number of matches per matching step, followed by the aircraft that
 * could not be created, if there are some. The lines are gathered first and logged together at the
 * end; with the logger off nothing is gathered.
 */
#include <fmt/format.h>

#include "catalogue/livery_matching.h"
#include "catalogue/model_fixes.h"
#include "core/log.h"
#include "core/text_split.h"

namespace catalogue {

namespace {

constexpr std::string_view kSummaryTitle = "live traffic livery matching summary";
constexpr int kSummaryWidth = 100;

}  // namespace

void gf_liveryMatchSummary() {
    if (!core::g_logger.isOn()) return;
    std::vector<std::string> lines;
    lines.emplace_back();
    lines.push_back(core::gf_bannerLine(kSummaryWidth - static_cast<int>(kSummaryTitle.size()), 0, false, false, kSummaryTitle));
    lines.emplace_back("Matches at step: ");
    // Steps count from 1 and array slots from 0, so step 1 is read from slot 0, just as
    // gf_matchLivery writes it.
    for (std::size_t step = 1; step <= g_matchStepCounts.size(); ++step)
        lines.push_back(fmt::format("  {}: {}", step, g_matchStepCounts[step - 1].load(std::memory_order_relaxed)));
    const std::vector<std::string> refused = gf_sortedAircraftList();
    if (!refused.empty()) {
        lines.push_back(fmt::format("\nCould not be created by {}:", "MSFS"));
        lines.insert(lines.end(), refused.begin(), refused.end());
    }
    lines.emplace_back(kSummaryWidth, '*');
    lines.emplace_back();
    for (const std::string& line : lines) core::g_logger.log(line);
}

}  // namespace catalogue

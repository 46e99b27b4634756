/*
 * Sifts a checker report against a fixed list of known faults. The running test's full name picks
 * the faults that apply, by glob, and each broken rule is then tried against those: a match moves
 * to the report's open faults, the rest stay broken. The moved ones are grouped by fault and rule
 * and printed. Pointers to faults are passed between the steps, which works because the list is a
 * static that lives until the program ends.
 */
#include "support/trajectory_open_faults.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace testsupport {

const std::vector<OpenFault>& gf_openFaults() {
    // A fault found and not yet mended is listed here, with the tests that show it.
    static const std::vector<OpenFault> faults{
        {"ground pass",
         "two arrivals of the service's first answer 6 s apart on one runway: the first answer runs on a clock some "
         "6 s earlier than the answers after it, and both roll out ahead of their records; the first takes its "
         "lead back crawling at the end of its roll before it turns off (its roll's legs keep to its own clock, the "
         "record it reached due when it got there), the second keeps its lead and rolls past it 25 m off. Braked "
         "back to its records above 60-80 kt, the second kept clear, but an arrival of the outage sweep then cut "
         "its exit 25.0-25.1 m off its records' way",
         {"Demo/DemoRunwayPairs.KeepHalfTheirTwoWingspansApartOnTheGround/PlainRun",
          "Demo/DemoRunwayPairs.KeepHalfTheirTwoWingspansApartOnTheGround/OutageFrom50sFor30s"}},
    };
    return faults;
}

// Recursive match of the whole text, not of a part: without a '*' the two must be equal. A '*'
// tries every length from nothing to all that is left, so "A*C" on "ABC" fails with "C" against
// "BC", then matches with "C" against "C".
bool gf_globMatches(std::string_view pattern, std::string_view text) {
    if (pattern.empty()) return text.empty();
    if (pattern.front() == '*') {
        for (std::size_t skip = 0; skip <= text.size(); ++skip)
            if (gf_globMatches(pattern.substr(1), text.substr(skip))) return true;
        return false;
    }
    return !text.empty() && pattern.front() == text.front() && gf_globMatches(pattern.substr(1), text.substr(1));
}

namespace {

// The faults listed for the test.
std::vector<const OpenFault*> lf_listedFor(const std::string& test) {
    std::vector<const OpenFault*> listed;
    for (const OpenFault& fault : gf_openFaults())
        if (std::any_of(fault.tests.begin(), fault.tests.end(),
                        [&](std::string_view tests) { return gf_globMatches(tests, test); }))
            listed.push_back(&fault);
    return listed;
}

// The first fault in list order wins, so the same violation gets the same fault each time it is
// asked about.
const OpenFault* lf_breaking(const std::vector<const OpenFault*>& listed, const Violation& v) {
    for (const OpenFault* fault : listed)
        if ((!fault->atCreation || v.atCreation) && (fault->rule == "*" || fault->rule == v.rule)) return fault;
    return nullptr;
}

// The checker's own tests are never held to the list: they show what each rule finds.
bool lf_checkersOwnTest(const std::string& test) {
    return test.starts_with("Trajector") || test.find("/MotionRules.") != std::string::npos ||
           test.find("/FeedRules.") != std::string::npos || test.starts_with("ClosestPass.");
}

}  // namespace

void gf_setOpenFaultsApart(CheckReport& report) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (info == nullptr || report.broken.empty()) return;
    if (const char* off = std::getenv("VURN_OPEN_FAULTS"); off != nullptr && std::string_view(off) == "off") return;
    const std::string test = std::string(info->test_suite_name()) + "." + info->name();
    if (lf_checkersOwnTest(test)) return;
    const std::vector<const OpenFault*> listed = lf_listedFor(test);
    if (listed.empty()) return;
    // By fault and rule: how many positions, and the first of them.
    struct Found {
        std::size_t positions = 0;
        const Violation* first = nullptr;
    };
    std::map<const OpenFault*, std::map<std::string, Found>> found;
    std::vector<Violation> kept;
    // The report may already hold open faults; only those added from here on are counted and
    // printed.
    const std::size_t before = report.openFaults.size();
    for (Violation& v : report.broken) {
        if (lf_breaking(listed, v) != nullptr) report.openFaults.push_back(std::move(v));
        else kept.push_back(std::move(v));
    }
    report.broken = std::move(kept);
    // A second pass, once the moving is done: Found::first points into report.openFaults, and a
    // later push_back could reallocate it and leave the pointer dangling.
    for (std::size_t i = before; i < report.openFaults.size(); ++i) {
        const Violation& v = report.openFaults[i];
        Found& f = found[lf_breaking(listed, v)][v.rule];
        ++f.positions;
        // The earliest by time, whatever the order in the report; on equal times the one met first
        // stays.
        if (f.first == nullptr || v.time_us < f.first->time_us) f.first = &v;
    }
    for (const auto& [fault, rules] : found) {
        std::string text;
        for (const auto& [rule, f] : rules)
            text += fmt::format("{}{} {} positions from {:.2f} s ({})", text.empty() ? "" : ", ", rule, f.positions,
                                static_cast<double>(f.first->time_us) * 1e-6, f.first->atcId);
        // The fault is a string_view, which need not end in a null, so its length is passed along
        // with its data.
        std::printf("open fault set apart (trajectory_open_faults.cpp): %.*s: %s\n", static_cast<int>(fault->fault.size()),
                    fault->fault.data(), text.c_str());
    }
}

}  // namespace testsupport

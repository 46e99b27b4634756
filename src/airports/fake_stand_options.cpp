/*
 * Picks a made-up airline and aircraft type for each stand and appends it as one more option. The
 * stand's kind chooses the candidate list, or for an ordinary stand the first letter of the
 * airport code; one candidate is then drawn at random. A single context passes through all stands
 * of a call, so the numbers in the made-up names run on from stand to stand.
 */
#include "airports/fake_stand_options.h"

#include <utility>
#include <vector>

#include <fmt/format.h>

#include "airports/stand_checks.h"
#include "catalogue/aircraft_types.h"
#include "core/thread_random.h"

namespace airports {

namespace {

using Pair = std::pair<const char*, const char*>;

const std::vector<Pair> kHelipadFleet{{"PVT", "EC35"}};
const std::vector<Pair> kCargoFleet{{"FDX", "C208"}, {"FDX", "B752"}, {"FDX", "B763"}, {"UPS", "A306"}, {"DHK", "B763"}};
const std::vector<Pair> kRampFleet{{"PVT", "C172"}, {"PVT", "C206"}, {"PVT", "P28A"}, {"PVT", "PC12"}, {"PVT", "C550"},
                                   {"PVT", "TBM9"}, {"PVT", "LJ25"}, {"PVT", "GLF6"}, {"PVT", "FA6X"}, {"PVT", "FA8X"},
                                   {"PVT", "GLF4"}, {"PVT", "GLF5"}, {"PVT", "LJ60"}, {"PVT", "DHC7"}, {"PVT", "DH8A"},
                                   {"PVT", "DH8C"}, {"PVT", "E550"}, {"PVT", "CL30"}, {"PVT", "GA6C"}};
// A pair listed twice is twice as likely to be drawn if it fits, as FFT with A320 is here.
const std::vector<Pair> kFleetK{{"UAL", "B77W"}, {"DAL", "B739"}, {"JBU", "BCS3"}, {"FFT", "A320"}, {"UAL", "B78X"},
                                {"UAL", "B738"}, {"AAL", "B738"}, {"SKW", "E75L"}, {"SWA", "B737"}, {"FFT", "A320"}};
const std::vector<Pair> kFleetC{{"ACA", "B789"}, {"ACA", "B38M"}, {"ROU", "A321"}, {"JZA", "CRJ9"}};
const std::vector<Pair> kFleetE{{"KLM", "B77W"}, {"SAS", "A320"}, {"EZY", "A320"}, {"RYR", "B738"},
                                {"DLH", "A320"}, {"KLM", "B738"}, {"BAW", "A21N"}};
const std::vector<Pair> kFleetZ{{"CSA", "A320"}, {"CES", "A333"}, {"CES", "A321"}};

using Fleet = std::vector<std::pair<std::string, std::string>>;

void lf_addFitting(const std::vector<Pair>& list, const Stand& stand, Fleet& fleet) {
    for (const auto& [airline, type] : list) {
        // Types that do not fit are left out, so the fleet can stay empty, and the stand then gets
        // no option.
        if (gf_aircraftFitsStand(stand, catalogue::gf_wingspanOf(type))) fleet.emplace_back(airline, type);
    }
}

Fleet lf_candidates(const Stand& stand, std::string_view airportCode) {
    Fleet fleet;
    // The order of the tests matters when several flags are set: heli wins over cargo, and cargo
    // over ramp. The helipad list is taken without a check of the wingspan.
    if (stand.heli) {
        for (const auto& [airline, type] : kHelipadFleet) fleet.emplace_back(airline, type);
        return fleet;
    }
    if (stand.cargo) {
        lf_addFitting(kCargoFleet, stand, fleet);
        return fleet;
    }
    if (stand.ramp) {
        lf_addFitting(kRampFleet, stand, fleet);
        return fleet;
    }
    // front() must not be called on an empty text, so an empty code is turned into a character
    // that leads to the default case.
    switch (airportCode.empty() ? '\0' : airportCode.front()) {
        case 'K': lf_addFitting(kFleetK, stand, fleet); break;
        case 'C': lf_addFitting(kFleetC, stand, fleet); break;
        case 'E': lf_addFitting(kFleetE, stand, fleet); break;
        case 'Z': lf_addFitting(kFleetZ, stand, fleet); break;
        case 'R': lf_fakeFleetForStand(stand, fleet); break;
        // Any other first letter gives one fixed pair, whatever the size of the stand.
        default: fleet.emplace_back("ZZZ", "B738"); break;
    }
    return fleet;
}

}  // namespace

void fillFakeStands(FakeStandContext& context, Stand& stand) {
    const Fleet fleet = lf_candidates(stand, context.airportCode);
    if (fleet.empty()) return;
    std::size_t pick = 0;
    // The random engine is used only when there is a choice; a single candidate is index 0.
    if (fleet.size() >= 2) pick = core::gf_threadRandomEngine()() % fleet.size();
    const auto& [airline, type] = fleet[pick];
    if (type.empty()) return;
    StandOption option;
    option.airline = airline;
    option.type = type;
    option.registration = fmt::format("REGFAKE{}", context.counter);
    option.callsign = fmt::format("FAKE{}", context.counter);
    option.hours = context.hours;
    // Numbering goes on from the last option, so after one with number 7 the new one gets 8.
    option.number = stand.options.empty() ? 1 : stand.options.back().number + 1;
    option.day = context.slot.weekday;
    option.soft = true;
    option.fake = true;
    stand.options.push_back(std::move(option));
    // Reached only when an option was added, so skipped stands leave no gap: the first two filled
    // stands get FAKE1 and FAKE2.
    ++context.counter;
}

void lf_fakeStandTypes(std::string_view airportCode, StandList& stands) {
    FakeStandContext context;
    context.slot = core::gf_currentWeekSlot();
    context.hours.set(context.slot.slot);  // out of range beyond slot 47
    context.airportCode = std::string(airportCode);
    for (Stand& stand : stands) fillFakeStands(context, stand);
}

}  // namespace airports

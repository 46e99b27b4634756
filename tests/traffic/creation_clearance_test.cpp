// No live aircraft appears on the ground within the wing tips of another live one. In the demo,
// KLM1366 was created at its runway exit (its records there at 30 kt, turning off) while BAW1301,
// landed before it and rolling on at 92 kt, had passed that spot half a second before: KLM1366
// appeared 27.8 m behind BAW1301's tail, where their two half wingspans are 32.3 m.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "motion_scenario.h"

namespace traffictest {
namespace {

constexpr double kRunway_deg = 238.0;
constexpr double kExit_deg = 283.0;

class CreationClearance : public MotionScenario {
protected:
    static ScriptedFlight flightFrom(const RecordSpec& start, std::vector<Stretch> stretches, double startAfter_s) {
        ScriptedFlight flight;
        flight.start = start;
        flight.stretches = std::move(stretches);
        flight.startAfter_s = startAfter_s;
        flight.recordEvery_s = 2.0;  // as the service sends them
        return flight;
    }

    static RecordSpec onTheGround(std::uint32_t hexId, const std::string& callsign, const core::Position& at,
                                  double track_deg) {
        return {.hexId = hexId, .callsign = callsign, .time_s = 1.7e9, .lat_deg = at.lat_deg, .lon_deg = at.lon_deg,
                .alt_ft = kFieldElevation_ft, .speed_kt = 0.0, .track_deg = track_deg, .airborne = false,
                .origin = "EGLL", .destination = "EDXX"};
    }
};

// The arrival rolling out (100 kt slowing to 60 over 30 s, as the demo's BAW1301 went by at 92 kt),
// and the one whose first record lies on the runway 5 m behind where the first one's records are
// then, turning off there at 30 kt (created half a second after it is asked for, it appeared 22 m
// from the first): it appears once the first has rolled clear of its wing tips.
TEST_F(CreationClearance, AnAircraftIsNotCreatedOnTheGroundWithinTheWingTipsOfALiveOne) {
    const core::Position touchdown{kFieldLat, kFieldLon};
    // Where the first one's records are 14 s into its roll: 100 kt losing 4/3 kt every second.
    constexpr double kFirstSeen_s = 14.0;
    const double rolled_nm = (100.0 * kFirstSeen_s - 40.0 / 30.0 * kFirstSeen_s * kFirstSeen_s / 2.0) / 3600.0;
    const double behind_nm = 5.0 / core::kMetresPerNm;
    const core::Position exit = core::gf_destinationPoint(touchdown, kRunway_deg * core::kRadiansPerDegree,
                                                          (rolled_nm - behind_nm) * core::kFeetPerNm);
    RecordSpec rolling = onTheGround(0x4A1301, "KLM1301", touchdown, kRunway_deg);
    rolling.speed_kt = 100.0;
    const ScriptedFlight landed = flightFrom(rolling, {{30.0, kRunway_deg, kRunway_deg, 100.0, 60.0}}, 0.0);
    const ScriptedFlight turningOff =
        flightFrom(onTheGround(0x4A1366, "KLM1366", exit, kExit_deg), {{20.0, kExit_deg, kExit_deg, 30.0, 30.0}},
                   kFirstSeen_s);
    handEvery_s = 2.0;
    run({landed, turningOff}, 70);
    takeAllOut();
    ASSERT_EQ(testsupport::gf_objectHistories(*link.sim).size(), 2U);
    EXPECT_EQ(summary(liveGroundPasses()), "");
}

}  // namespace
}  // namespace traffictest

// A record without a heading (element 25 null) as the traffic manager applies it: the
// push-back side comes from the track, never from a heading the record does not have.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/geo.h"
#include "feed/live_record_parser.h"
#include "traffic/motion.h"
#include "traffic_fixture.h"

namespace traffictest {
namespace {

constexpr core::Position kPushBackStand{52.30, 4.76};

// An A320 moving at 3.8 kt on the given track near the stand, as the service sends it
// when the transponder gives no heading.
feed::LiveTrafficRecord lf_parsedWithoutHeading(double track_deg) {
    const nlohmann::json value = {"4ca7b4", kPushBackStand.lat_deg, kPushBackStand.lon_deg, track_deg, 0, 3.8, 0, "", "A320",
                                  "PH-EXA", 1717171717.0, "EHAM", "LEMD", "KLM1", 0, 0.0, 0, "adsb_icao", 0, 0,
                                  nullptr, 0, 0, 0.0, 0, nullptr, 0, 0, "A3"};
    feed::LiveFilter filter;
    filter.rangeCentre = kPushBackStand;
    filter.range_nm = 40.0;
    filter.parkAirport = kPushBackStand;
    feed::BlockState block;
    feed::LineEffects effects;
    const auto record = feed::processLine(value, filter, block, effects);
    EXPECT_TRUE(record.has_value());
    return record.value_or(feed::LiveTrafficRecord{});
}

class MissingHeading : public TrafficTest {};

TEST_F(MissingHeading, ThePushBackSideComesFromTheTrack) {
    // Nose north, pushed back: the tail moves south; a track east or west of south tells the side.
    struct Case {
        double track_deg;
        bool turnRight;
    };
    for (const Case c : {Case{190.0, true}, Case{170.0, false}}) {
        SCOPED_TRACE(c.track_deg);
        traffic::gf_resetTrafficState();
        core::InjectedAircraft head;
        head.callsign = "KLM1";
        head.hexId = 0x4ca7b4;
        traffic::TrackSample first;
        first.lat_deg = kPushBackStand.lat_deg;
        first.lon_deg = kPushBackStand.lon_deg;
        traffic::SimAircraft aircraft(first, head, 1717171700.0);
        aircraft.state = traffic::StateInSim;
        aircraft.phase = traffic::PhasePushBack;
        aircraft.heading_rad = 0.0;
        aircraft.motion.pushBackCountdown = 2;
        aircraft.motion.pushBackTurnRight = !c.turnRight;

        traffic::lf_applyTrafficUpdate(lf_parsedWithoutHeading(c.track_deg), aircraft);
        EXPECT_EQ(aircraft.motion.pushBackTurnRight, c.turnRight);
    }
}

}  // namespace
}  // namespace traffictest

// A helicopter off its pad: it lifts off where its records turn airborne, at whatever speed, and
// flies on a few hundred feet above the ground with the attitude of the air step, not in an
// airliner's climb-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/aircraft_category.h"
#include "core/geo.h"
#include "traffic/motion.h"
#include "traffic/motion_steps.h"
#include "traffic/traffic_state.h"
#include "traffic/traffic_tick.h"
#include "traffic_fixture.h"

namespace traffictest {
namespace {

using traffic::SimAircraft;
using traffic::TrackSample;

constexpr double kRotorDeg = core::kRadiansPerDegree;
constexpr double kPad_ft = 356.0;

// A run up from the pad along 160°: two ground records at 30 and 36 kt, then airborne ones
// climbing at 800 ft/min from 40 kt to a level 500 ft above the pad, turning right at
// turn_degps from the lift-off, a record every 2 s.
std::vector<TrackSample> lf_liftOffRecords(double turn_degps = 0.0) {
    std::vector<TrackSample> samples;
    core::Position at{50.08, 8.5};
    double speed_kt = 30.0;
    double height_ft = 0.0;
    double track_deg = 160.0;
    for (int i = 0; i < 30; ++i) {
        TrackSample s;
        s.lat_deg = at.lat_deg;
        s.lon_deg = at.lon_deg;
        s.airborne = i >= 2;
        s.alt_ft = s.airborne ? kPad_ft + height_ft : 0.0;
        s.groundSpeed_kt = speed_kt;
        s.track_deg = track_deg;
        s.verticalRate_fpm = s.airborne && height_ft < 500.0 ? 800.0 : 0.0;
        s.recordTime_s = 1000.0 + 2.0 * i;
        s.dueTick = i * 200;
        samples.push_back(s);
        const double turn_deg = i >= 1 ? turn_degps * 2.0 : 0.0;
        at = core::gf_destinationPoint(at, (track_deg + turn_deg / 2.0) * kRotorDeg,
                                       speed_kt * core::kFeetPerNm / 3600.0 * 2.0);
        track_deg += turn_deg;
        if (s.airborne) height_ft = std::min(500.0, height_ft + 800.0 / 30.0);
        speed_kt = std::min(80.0, speed_kt + (i < 2 ? 6.0 : 4.0));
    }
    return samples;
}

class RotorcraftMotion : public TrafficTest {
protected:
    SimAircraft& onThePad(core::AircraftCategory category, double turn_degps = 0.0) {
        const std::vector<TrackSample> samples = lf_liftOffRecords(turn_degps);
        const core::CategoryMotion& values = core::gf_categoryMotion(category);
        core::InjectedAircraft head;
        head.callsign = "DHELI";
        head.model = category == core::Rotorcraft ? "EC35" : "A320";
        head.category = category;
        head.hexId = 0x3C0001;
        head.size = 0.01;
        head.angleStepDefault = head.angleStep = traffic::gf_categoryTurnStep(category);
        head.motionFactor = traffic::gf_categoryClimbStep(category);
        head.rotationTicks = values.rotationTicks;
        head.climbPitchTicks = values.climbPitchTicks;
        head.rotationPitch = values.rotationPitch_deg * kRotorDeg;
        head.climbPitch = values.climbPitch_deg * kRotorDeg;
        SimAircraft& a = traffic::g_liveAircraft.emplace_back(samples.front(), head, 1000.0);
        a.samples.assign(samples.begin(), samples.end());
        a.state = traffic::StateInSim;
        a.objectId = 102;
        a.onGround = true;
        a.phase = traffic::PhaseTaxi;
        a.lat_deg = samples.front().lat_deg;
        a.lon_deg = samples.front().lon_deg;
        a.alt_ft = kPad_ft;
        a.heading_rad = 160.0 * kRotorDeg;
        a.motion.heightAboveGround_ft = 0.0;
        a.motion.moving = true;
        return a;
    }
};

// Held to an airliner's rotation at 43 kt, a helicopter whose records turned airborne at 40 kt
// ran on along the ground at 61 kt and lifted off 4.4 s after the feed. An airliner at 36 kt
// still rolls.
TEST_F(RotorcraftMotion, HelicopterLiftsOffForItsFirstAirborneRecord) {
    struct Case {
        const char* name;
        core::AircraftCategory category;
        bool liftsOff;  // by the time its first airborne record is due
    };
    for (const Case& c : std::vector<Case>{{"helicopter", core::Rotorcraft, true}, {"airliner", core::Large, false}}) {
        SCOPED_TRACE(c.name);
        traffic::gf_resetTrafficState();
        traffic::g_liveAircraft.reserve(4);
        SimAircraft& a = onThePad(c.category);
        for (std::int32_t t = 0; t <= 400; ++t) {
            traffic::lf_updateAllAi(t);
            ASSERT_EQ(a.state, traffic::StateInSim);
        }
        EXPECT_EQ(!a.onGround, c.liftsOff);
        EXPECT_EQ(a.phase == traffic::PhaseTakeOff, c.liftsOff);
    }
}

// Within 50 ft of the ground the wings stay level: a helicopter turning with the feed's track as
// it lifted off rolled to 3° a foot above its pad (on the ground, for whoever watches it).
TEST_F(RotorcraftMotion, HelicopterLiftsOffWingsLevel) {
    SimAircraft& a = onThePad(core::Rotorcraft, 3.0);
    double worstBank_deg = 0.0;
    bool climbedClear = false;
    for (std::int32_t t = 0; t <= 2000; ++t) {
        traffic::lf_updateAllAi(t);
        ASSERT_EQ(a.state, traffic::StateInSim);
        if (a.alt_ft - kPad_ft < 50.0) worstBank_deg = std::max(worstBank_deg, std::fabs(a.bank_rad) / kRotorDeg);
        climbedClear = climbedClear || a.alt_ft - kPad_ft >= 50.0;
    }
    EXPECT_TRUE(climbedClear);
    EXPECT_DOUBLE_EQ(worstBank_deg, 0.0);
}

// Held to an airliner's 800 ft above the ground, a helicopter levelling off at 500 ft flew its
// whole flight in the climb-out, 28° nose up. Climbed away, it flies with the air step's pitch.
TEST_F(RotorcraftMotion, HelicopterLeavesTheClimbOutBelow800ft) {
    SimAircraft& a = onThePad(core::Rotorcraft);
    traffic::lf_updateAllAi(0);
    traffic::lf_takeOff(a, 0.1);
    for (std::int32_t t = 1; t <= 3000; ++t) {
        traffic::lf_updateAllAi(t);
        ASSERT_EQ(a.state, traffic::StateInSim);
    }
    EXPECT_LT(a.alt_ft, kPad_ft + 800.0);
    EXPECT_EQ(a.phase, traffic::PhaseAirborne);
    EXPECT_GT(a.pitch_rad, -10.0 * kRotorDeg) << "no climb-out pitch in level flight";
}

}  // namespace
}  // namespace traffictest

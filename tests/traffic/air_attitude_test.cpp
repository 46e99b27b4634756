// The attitude and the speeds an airborne aircraft is given, leg after leg of steady records:
// pitch and bank settle at what the climb and the turn ask for and stay there, a turn banks
// to its own side, the airspeed is the record's and the vertical speed is 0 once landed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/aircraft_category.h"
#include "core/geo.h"
#include "traffic/motion.h"
#include "traffic/motion_math.h"
#include "traffic/motion_steps.h"
#include "traffic/traffic_state.h"
#include "traffic/traffic_tick.h"
#include "traffic_fixture.h"

namespace traffictest {
namespace {

using traffic::SimAircraft;
using traffic::TrackSample;

constexpr double kDeg = core::kRadiansPerDegree;
constexpr std::int32_t kLegTicks = 300;  // a record every 3 s
constexpr double kSpeed_kt = 250.0;
constexpr double kAirspeed_kt = 265.0;

// A flight of steady legs: the course turns by turnPerLeg_deg at each record.
struct SteadyFlight {
    const char* name;
    double verticalRate_fpm;
    double turnPerLeg_deg;
    double startBank_deg;   // the bank it was created with (the record's)
    double startPitch_deg;  // and the pitch
    double airspeed_kt;     // of the records; 0: the service gave none
};

std::vector<TrackSample> lf_legs(const SteadyFlight& f, int legs) {
    std::vector<TrackSample> samples;
    core::Position at{52.0, 4.5};
    double course_deg = 10.0;
    double alt_ft = 6000.0;
    const double leg_ft = kSpeed_kt * core::kFeetPerNm / 3600.0 * (kLegTicks / 100.0);
    for (int i = 0; i <= legs; ++i) {
        TrackSample s;
        s.lat_deg = at.lat_deg;
        s.lon_deg = at.lon_deg;
        s.alt_ft = alt_ft;
        s.groundSpeed_kt = kSpeed_kt;
        s.airspeed_kt = f.airspeed_kt;
        s.verticalRate_fpm = f.verticalRate_fpm;
        s.track_deg = course_deg;
        s.airborne = true;
        s.dueTick = i * kLegTicks;
        samples.push_back(s);
        // Along an arc: half the turn before the chord, half after.
        course_deg += f.turnPerLeg_deg / 2.0;
        at = core::gf_destinationPoint(at, course_deg * kDeg, leg_ft);
        course_deg += f.turnPerLeg_deg / 2.0;
        alt_ft += f.verticalRate_fpm * (kLegTicks / 100.0) / 60.0;
    }
    return samples;
}

class AirAttitude : public TrafficTest {
protected:
    SimAircraft& flying(const std::vector<TrackSample>& samples, double pitch_deg, double bank_deg) {
        core::InjectedAircraft head;
        head.callsign = "KLM7";
        head.model = "B738";
        head.category = core::Large;
        head.hexId = 0x484007;
        head.size = 0.01;
        head.angleStepDefault = head.angleStep = 0.1 * kDeg;
        head.motionFactor = 0.6;
        SimAircraft& a = traffic::g_liveAircraft.emplace_back(samples.front(), head, 1000.0);
        a.samples.assign(samples.begin(), samples.end());
        a.state = traffic::StateInSim;
        a.objectId = 101;
        a.onGround = false;
        a.phase = traffic::PhaseAirborne;
        a.lat_deg = samples.front().lat_deg;
        a.lon_deg = samples.front().lon_deg;
        a.alt_ft = samples.front().alt_ft;
        a.heading_rad = core::gf_initialBearing(samples[0].position(), samples[1].position());
        a.pitch_rad = a.motion.pitchTarget_rad = pitch_deg * kDeg;
        a.bank_rad = a.motion.bankTarget_rad = bank_deg * kDeg;
        a.motion.heightAboveGround_ft = samples.front().alt_ft;
        // Created on its first record's climb, as a new aircraft climbs at once at its first leg's.
        a.motion.climbStep_ft = a.motion.climbTarget_ft = samples.front().verticalRate_fpm / 6000.0;
        a.motion.moving = true;
        return a;
    }
};

struct Seen {
    double minPitch_deg = 1e9, maxPitch_deg = -1e9;
    double minBank_deg = 1e9, maxBank_deg = -1e9;
    double minAirspeed_kt = 1e9, maxAirspeed_kt = -1e9;
    double minVs_fps = 1e9, maxVs_fps = -1e9;
    void add(const SimAircraft& a) {
        minPitch_deg = std::min(minPitch_deg, a.pitch_rad / kDeg);
        maxPitch_deg = std::max(maxPitch_deg, a.pitch_rad / kDeg);
        minBank_deg = std::min(minBank_deg, a.bank_rad / kDeg);
        maxBank_deg = std::max(maxBank_deg, a.bank_rad / kDeg);
        minAirspeed_kt = std::min(minAirspeed_kt, a.airspeedToSend_kt);
        maxAirspeed_kt = std::max(maxAirspeed_kt, a.airspeedToSend_kt);
        minVs_fps = std::min(minVs_fps, a.verticalSpeedToSend_fps);
        maxVs_fps = std::max(maxVs_fps, a.verticalSpeedToSend_fps);
    }
};

// Settled: from the fifth leg on, over seven legs of 3 s, each angle swings by 0.3° at most.
TEST_F(AirAttitude, SteadyLegsSettleAtTheirPitchAndBank) {
    struct Case {
        SteadyFlight flight;
        double pitch_deg;  // settled
        double bank_deg;   // settled, within bankTolerance_deg
        double bankTolerance_deg;
        double airspeed_kt;
    };
    const double climbPitch = traffic::lf_airPitch(2000.0) / kDeg;
    const double descentPitch = traffic::lf_airPitch(-1500.0) / kDeg;
    // A coordinated turn of 4° in 3 s at 250 kt: about 17°; the heading trails its target by
    // up to the half degree the turn leaves, so a little more.
    const double rightBank = traffic::lf_bankFor(kSpeed_kt, 4.0 * kDeg / kLegTicks) / kDeg;
    const std::vector<Case> cases{
        {{"steady climb at 2000 ft/min", 2000.0, 0.0, 0.0, -3.0, kAirspeed_kt}, climbPitch, 0.0, 0.05, kAirspeed_kt},
        {{"level and straight, created banked 10°", 0.0, 0.0, 10.0, -3.0, kAirspeed_kt}, -3.0, 0.0, 0.05,
         kAirspeed_kt},
        {{"level turn right", 0.0, 4.0, 0.0, -3.0, kAirspeed_kt}, -3.0, rightBank - 1.0, 2.0, kAirspeed_kt},
        {{"level turn left", 0.0, -4.0, 0.0, -3.0, kAirspeed_kt}, -3.0, -rightBank + 1.0, 2.0, kAirspeed_kt},
        {{"descent at 1500 ft/min, no airspeed given", -1500.0, 0.0, 0.0, -3.0, 0.0}, descentPitch, 0.0, 0.05,
         kSpeed_kt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flight.name);
        traffic::gf_resetTrafficState();
        traffic::g_liveAircraft.reserve(4);
        SimAircraft& a = flying(lf_legs(c.flight, 14), c.flight.startPitch_deg, c.flight.startBank_deg);
        Seen settled;
        for (std::int32_t t = 0; t < 12 * kLegTicks; ++t) {
            traffic::lf_updateAllAi(t);
            ASSERT_EQ(a.state, traffic::StateInSim);
            if (t >= 5 * kLegTicks) settled.add(a);
        }
        EXPECT_NEAR(settled.minPitch_deg, c.pitch_deg, 0.3);
        EXPECT_LE(settled.maxPitch_deg - settled.minPitch_deg, 0.3);
        EXPECT_NEAR(settled.minBank_deg, c.bank_deg, c.bankTolerance_deg);
        EXPECT_LE(settled.maxBank_deg - settled.minBank_deg, 0.3);
        if (c.flight.turnPerLeg_deg > 0.0) {
            EXPECT_LT(settled.maxBank_deg, -10.0) << "right wing down";
        }
        if (c.flight.turnPerLeg_deg < 0.0) {
            EXPECT_GT(settled.minBank_deg, 10.0) << "left wing down";
        }
        EXPECT_DOUBLE_EQ(settled.minAirspeed_kt, c.airspeed_kt);
        EXPECT_DOUBLE_EQ(settled.maxAirspeed_kt, c.airspeed_kt);
        const double vs_fps = c.flight.verticalRate_fpm / 60.0;
        EXPECT_NEAR(settled.minVs_fps, vs_fps, 1.0);
        EXPECT_NEAR(settled.maxVs_fps, vs_fps, 1.0);
    }
}

// Records at the service's cadence (2 s) along a steady turn, each position off by up to 10 m
// as the feed's are; the tracks and the record times are the feed's own.
struct NoisyTurn {
    const char* name;
    double speed_kt;
    double turn_degps;              // right positive
    double verticalRate_fpm = 0.0;  // the altitudes in the feed's steps of 25 ft
};

std::vector<TrackSample> lf_noisyTurnRecords(const NoisyTurn& f, int records, double startCourse_deg = 10.0) {
    std::mt19937 noise(28028);
    std::uniform_real_distribution<double> angle(0.0, 360.0);
    std::uniform_real_distribution<double> off_m(0.0, 10.0);
    std::vector<TrackSample> samples;
    core::Position at{52.0, 4.5};
    double course_deg = startCourse_deg;
    const double step_s = 0.1;
    for (int i = 0; i <= records; ++i) {
        // One draw after the other: as arguments of one call their order would be the compiler's.
        const double offAngle_deg = angle(noise);
        const double offDistance_m = off_m(noise);
        const core::Position noisy = core::gf_destinationPoint(at, offAngle_deg * kDeg, offDistance_m / 0.3048);
        TrackSample s;
        s.lat_deg = noisy.lat_deg;
        s.lon_deg = noisy.lon_deg;
        s.alt_ft = std::round((6000.0 + f.verticalRate_fpm * 2.0 * i / 60.0) / 25.0) * 25.0;
        s.verticalRate_fpm = f.verticalRate_fpm;
        s.groundSpeed_kt = f.speed_kt;
        s.track_deg = std::fmod(course_deg + 720.0, 360.0);
        s.airborne = true;
        s.recordTime_s = 1000.0 + 2.0 * i;
        s.dueTick = i * 200;
        samples.push_back(s);
        for (int k = 0; k < 20; ++k) {
            at = core::gf_destinationPoint(at, course_deg * kDeg, f.speed_kt * core::kFeetPerNm / 3600.0 * step_s);
            course_deg += f.turn_degps * step_s;
        }
    }
    return samples;
}

// The turn and the bank follow the feed's turn, not the noise of its positions: planned from the
// bearing between two noisy records 2 s apart, the bank swung from side to side ("rocking") in
// the turning climb-outs, the go-around, the helicopter and the glider. Settled, the bank holds
// within 2° on the side of the turn (wings level when straight) and the nose keeps within a few
// degrees of the feed's track at each record.
TEST_F(AirAttitude, NoisyRecordsOfASteadyTurnHoldTheBank) {
    struct Case {
        NoisyTurn flight;
        double bank_deg;  // settled, within 2°
        double turnStep_deg = 0.1;  // per tick, the category's (a light aircraft's 0.15)
    };
    const std::vector<Case> cases{
        {{"airliner straight at 250 kt", 250.0, 0.0}, 0.0},
        {{"airliner turning right at 3°/s", 250.0, 3.0}, traffic::lf_bankFor(250.0, 0.03 * kDeg) / kDeg},
        {{"airliner turning left at 1.5°/s", 160.0, -1.5}, traffic::lf_bankFor(160.0, -0.015 * kDeg) / kDeg},
        {{"glider circling left at 10°/s", 45.0, -10.0}, traffic::lf_bankFor(45.0, -0.1 * kDeg) / kDeg, 0.15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flight.name);
        traffic::gf_resetTrafficState();
        traffic::g_liveAircraft.reserve(4);
        const std::vector<TrackSample> records = lf_noisyTurnRecords(c.flight, 20);
        SimAircraft& a = flying(records, -3.0, 0.0);
        a.heading_rad = records.front().track_deg * kDeg;
        a.angleStep = a.angleStepDefault = c.turnStep_deg * kDeg;
        Seen settled;
        double worstHeading_deg = 0.0;
        std::size_t left = a.samples.size();
        for (std::int32_t t = 0; t < 16 * 200; ++t) {
            traffic::lf_updateAllAi(t);
            ASSERT_EQ(a.state, traffic::StateInSim);
            if (t >= 4 * 200) settled.add(a);
            if (a.samples.size() < left && t >= 4 * 200) {  // a record reached: the nose on its track
                const double track_deg = records[records.size() - a.samples.size() - 1].track_deg;
                worstHeading_deg = std::max(worstHeading_deg,
                                            std::fabs(core::gf_angleDifference(a.heading_rad, track_deg * kDeg)) / kDeg);
            }
            left = a.samples.size();
        }
        EXPECT_NEAR(settled.minBank_deg, c.bank_deg, 2.0);
        EXPECT_NEAR(settled.maxBank_deg, c.bank_deg, 2.0);
        EXPECT_LE(worstHeading_deg, 3.0);
    }
}

// A track of 0 is also the feed's "none": records heading 060 without a track steer the nose
// along their leg, not round to north.
TEST_F(AirAttitude, RecordsWithoutATrackSteerAlongTheirLeg) {
    std::vector<TrackSample> records = lf_noisyTurnRecords({"straight on 060", 250.0, 0.0}, 12, 60.0);
    for (TrackSample& r : records) r.track_deg = 0.0;
    SimAircraft& a = flying(records, -3.0, 0.0);
    double worst_deg = 0.0;
    for (std::int32_t t = 0; t < 10 * 200; ++t) {
        traffic::lf_updateAllAi(t);
        ASSERT_EQ(a.state, traffic::StateInSim);
        worst_deg = std::max(worst_deg, std::fabs(core::gf_angleDifference(a.heading_rad, 60.0 * kDeg)) / kDeg);
    }
    EXPECT_LT(worst_deg, 10.0);
}

// The feed's altitudes come in steps of 25 ft: a glider climbing at 300 ft/min, or an airliner
// on a 3° approach, climbs or sinks 0, 25 or 50 ft from one record to the next. The pitch follows
// the feed's vertical rate and holds; set from each leg's climb it nodded by 3° every few seconds.
TEST_F(AirAttitude, AltitudesInTheFeedsStepsHoldThePitch) {
    const std::vector<NoisyTurn> flights{{"glider circling up at 300 ft/min", 45.0, -10.0, 300.0},
                                         {"airliner on a 3° approach", 140.0, 0.0, -740.0}};
    for (const NoisyTurn& f : flights) {
        SCOPED_TRACE(f.name);
        traffic::gf_resetTrafficState();
        traffic::g_liveAircraft.reserve(4);
        const std::vector<TrackSample> records = lf_noisyTurnRecords(f, 20);
        SimAircraft& a = flying(records, traffic::lf_airPitch(f.verticalRate_fpm) / kDeg, 0.0);
        a.heading_rad = records.front().track_deg * kDeg;
        a.angleStep = a.angleStepDefault = 0.15 * kDeg;
        Seen settled;
        for (std::int32_t t = 0; t < 16 * 200; ++t) {
            traffic::lf_updateAllAi(t);
            ASSERT_EQ(a.state, traffic::StateInSim);
            if (t >= 4 * 200) settled.add(a);
        }
        const double pitch_deg = traffic::lf_airPitch(f.verticalRate_fpm) / kDeg;
        EXPECT_NEAR(settled.minPitch_deg, pitch_deg, 0.5);
        EXPECT_NEAR(settled.maxPitch_deg, pitch_deg, 0.5);
    }
}

// A right turn (the heading grows) banks the right wing down: negative, as the records' bank.
TEST(BankOfATurn, RightWingDownInARightTurn) {
    EXPECT_LT(traffic::lf_bankFor(250.0, 0.01 * kDeg), 0.0);
    EXPECT_GT(traffic::lf_bankFor(250.0, -0.01 * kDeg), 0.0);
    EXPECT_DOUBLE_EQ(traffic::lf_bankFor(250.0, 0.0), 0.0);
    EXPECT_NEAR(traffic::lf_bankFor(450.0, 0.1 * kDeg), -25.0 * kDeg, 1e-12);  // within 25°
}

// The creation pitch follows the rule of the air step: a descent halved, a climb whole.
TEST(PitchOfAVerticalRate, DescentHalvedClimbWholeAndLimited) {
    struct Case {
        double rate_fpm;
        double pitch_deg;
    };
    for (const Case& c : std::vector<Case>{{0.0, -3.0},
                                           {2000.0, -3.0 - 2000.0 / 600.0 * 2.2},
                                           {-2000.0, -3.0 + 1000.0 / 600.0 * 2.2},
                                           {6000.0, -3.0 - 2400.0 / 600.0 * 2.2},
                                           {-8000.0, -3.0 + 3000.0 / 600.0 * 2.2}})
        EXPECT_NEAR(traffic::lf_airPitch(c.rate_fpm) / kDeg, c.pitch_deg, 1e-9) << c.rate_fpm;
}

// Landed: the last sink rate is no longer sent, neither at the touchdown nor on the roll.
TEST_F(AirAttitude, TouchdownSendsNoVerticalSpeed) {
    SteadyFlight approach{"approach", -700.0, 0.0, 0.0, -1.0, 140.0};
    std::vector<TrackSample> samples = lf_legs(approach, 4);
    for (std::size_t i = 2; i < samples.size(); ++i) {
        samples[i].airborne = false;
        samples[i].alt_ft = 0.0;
        samples[i].groundSpeed_kt = 120.0;
        samples[i].verticalRate_fpm = 0.0;
    }
    SimAircraft& a = flying(samples, -1.0, 0.0);
    a.motion.approach = true;
    traffic::lf_updateAllAi(0);
    EXPECT_LT(a.verticalSpeedToSend_fps, -5.0);
    EXPECT_DOUBLE_EQ(a.airspeedToSend_kt, 140.0);

    traffic::lf_landed(a);
    EXPECT_TRUE(a.onGround);
    EXPECT_DOUBLE_EQ(a.verticalSpeedToSend_fps, 0.0);
    for (std::int32_t t = 1; t < 3 * kLegTicks; ++t) {
        traffic::lf_updateAllAi(t);
        ASSERT_DOUBLE_EQ(a.verticalSpeedToSend_fps, 0.0) << t;
    }
    EXPECT_DOUBLE_EQ(a.airspeedToSend_kt, 120.0);  // the roll's ground speed
}

// In the last stage of the flare the aircraft sinks to the ground and waits there for the
// simulator to report the touchdown: never below it.
TEST_F(AirAttitude, TheFlareStopsSinkingAtTheGround) {
    SteadyFlight approach{"approach", -700.0, 0.0, 0.0, -4.0, 140.0};
    SimAircraft& a = flying(lf_legs(approach, 4), -4.0, 0.0);
    a.alt_ft = 112.0;
    a.motion.staticCgHeight_ft = 8.0;
    a.motion.heightAboveGround_ft = 12.0;  // the ground at 100 ft, the aircraft resting at 108 ft
    a.motion.approach = true;
    a.motion.landingStage = 4;
    a.motion.climbStep_ft = -0.5;
    for (int t = 0; t < 500; ++t) traffic::lf_followCurve(a);
    EXPECT_NEAR(a.alt_ft, 108.0, 1e-9);
    EXPECT_FALSE(a.onGround);  // until the simulator says so
}

}  // namespace
}  // namespace traffictest

// Live aircraft against flights as the service reports them: one record every 2 s, handed with
// the feed's 30 s delay. Each case is a moment a pilot watches at his airport (a take-off from
// a standstill, a turning climb-out, an approach, a late arrival, a taxi, a glitch of the feed)
// and measures how far, how late and how crooked the aircraft follows the feed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "motion_scenario.h"
#include "replay.h"
#include "traffic/motion_math.h"

namespace traffictest {
namespace {

constexpr int kCadence_s = 2;
constexpr double kRadPerDeg = core::kRadiansPerDegree;

double lf_metres(const core::Position& a, const core::Position& b) { return core::gf_distanceNm(a, b) * core::kMetresPerNm; }

// What the feed reports at a time, linear between its records.
struct FeedState {
    core::Position position;
    double alt_ft = 0.0;
    double speed_kt = 0.0;
    double track_deg = 0.0;
    bool airborne = false;
};

class FeedTrack {
public:
    explicit FeedTrack(std::vector<feed::LiveTrafficRecord> records) : records_(std::move(records)) {}

    // Seconds after the first record.
    std::optional<FeedState> at(double t_s) const {
        if (records_.empty()) return std::nullopt;
        const double time_s = records_.front().recordTime_s + t_s;
        if (time_s < records_.front().recordTime_s || time_s > records_.back().recordTime_s) return std::nullopt;
        std::size_t i = 1;
        while (i < records_.size() && records_[i].recordTime_s < time_s) ++i;
        if (i >= records_.size()) i = records_.size() - 1;
        const auto& a = records_[i - 1];
        const auto& b = records_[i];
        const double span = b.recordTime_s - a.recordTime_s;
        const double f = span > 0.0 ? std::clamp((time_s - a.recordTime_s) / span, 0.0, 1.0) : 1.0;
        FeedState s;
        s.position = {a.lat_deg + f * (b.lat_deg - a.lat_deg), a.lon_deg + f * (b.lon_deg - a.lon_deg)};
        s.alt_ft = a.alt_ft + f * (b.alt_ft - a.alt_ft);
        s.speed_kt = a.groundSpeed_kt + f * (b.groundSpeed_kt - a.groundSpeed_kt);
        const auto& nearer = f < 0.5 ? a : b;
        s.track_deg = nearer.track_deg;
        s.airborne = nearer.airborne;
        return s;
    }

    // The time of the first record after `from_s` whose airborne flag is `airborne`.
    std::optional<double> firstTime(bool airborne, double from_s = 0.0) const {
        for (const auto& r : records_) {
            const double t = r.recordTime_s - records_.front().recordTime_s;
            if (t >= from_s && r.airborne == airborne) return t;
        }
        return std::nullopt;
    }

private:
    std::vector<feed::LiveTrafficRecord> records_;
};

// How the aircraft followed: each observation compares it with the feed's state for the same
// due time (the feed's time lags the traffic clock by the feed's delay).
struct Follower {
    const FeedTrack* feed = nullptr;
    double ground_ft = kFieldElevation_ft;
    double maxDistance_m = 0.0;
    double maxGroundDistance_m = 0.0;
    double maxCrossTrack_m = 0.0;           // across the feed's track
    double maxAirHeadingError_deg = 0.0;    // against the feed's track
    double maxRollHeadingError_deg = 0.0;   // against its own motion on the ground above 10 kt
    double maxAltitudeLag_ft = 0.0;         // the feed above the aircraft, in the air
    double maxSpeed_kt = 0.0;               // its own speed over a second
    double maxSpeedJump_kt = 0.0;           // between consecutive seconds, on the ground
    double slowFrom_s = 1e9;                // from this feed time on:
    double maxSlowSpeed_kt = 0.0;           // its own speed
    double firstSeenAbove_ft = -1.0;        // its height over the ground when it appears
    std::optional<double> touchdown_s;      // feed time when it first touched down
    std::optional<double> liftOff_s;
    bool everApproach = false;
    bool everTakeOffRoll = false;
    std::optional<core::Position> lastSecond;
    double lastSpeed_kt = -1.0;
    bool wasOnGround = false;
    bool seen = false;
    double from_s = -1e9;  // the feed time from which distances count
    double to_s = 1e9;

    void see(const traffic::SimAircraft* a, int tick) {
        if (a == nullptr || a->state != traffic::StateInSim) return;
        const double t_s = (tick - kFeedDelay_s * 100) / 100.0;
        if (!seen) {
            seen = true;
            wasOnGround = a->onGround;
            firstSeenAbove_ft = a->alt_ft - ground_ft;
        }
        if (a->onGround && !wasOnGround && !touchdown_s) touchdown_s = t_s;
        if (!a->onGround && wasOnGround && !liftOff_s) liftOff_s = t_s;
        wasOnGround = a->onGround;
        everApproach = everApproach || a->motion.approach;
        everTakeOffRoll = everTakeOffRoll || a->motion.takeOffRoll;
        if (tick % 100 == 0) {
            if (lastSecond) {
                const double speed_kt = lf_metres(*lastSecond, a->position()) / core::kMetresPerNm * 3600.0;
                maxSpeed_kt = std::max(maxSpeed_kt, speed_kt);
                if (t_s >= slowFrom_s) maxSlowSpeed_kt = std::max(maxSlowSpeed_kt, speed_kt);
                if (a->onGround && lastSpeed_kt >= 0.0)
                    maxSpeedJump_kt = std::max(maxSpeedJump_kt, std::fabs(speed_kt - lastSpeed_kt));
                if (a->onGround && speed_kt > 10.0) {
                    const double motion = core::gf_initialBearing(*lastSecond, a->position());
                    maxRollHeadingError_deg =
                        std::max(maxRollHeadingError_deg,
                                 std::fabs(core::gf_angleDifference(motion, a->heading_rad)) / kRadPerDeg);
                }
                lastSpeed_kt = speed_kt;
            }
            lastSecond = a->position();
        }
        const auto f = feed->at(t_s);
        if (!f || t_s < from_s || t_s > to_s) return;
        const double d = lf_metres(f->position, a->position());
        maxDistance_m = std::max(maxDistance_m, d);
        if (d > 0.0)
            maxCrossTrack_m = std::max(
                maxCrossTrack_m,
                std::fabs(d * std::sin(core::gf_initialBearing(f->position, a->position()) - f->track_deg * kRadPerDeg)));
        if (!f->airborne && a->onGround) maxGroundDistance_m = std::max(maxGroundDistance_m, d);
        if (f->airborne && !a->onGround) {
            maxAirHeadingError_deg =
                std::max(maxAirHeadingError_deg,
                         std::fabs(core::gf_angleDifference(f->track_deg * kRadPerDeg, a->heading_rad)) / kRadPerDeg);
            maxAltitudeLag_ft = std::max(maxAltitudeLag_ft, f->alt_ft - a->alt_ft);
        }
    }
};

std::string lf_timeAgainst(const std::optional<double>& seen_s, const std::optional<double>& feed_s) {
    if (!feed_s) return "-";
    if (!seen_s) return "never";
    char text[32];
    std::snprintf(text, sizeof text, "%+.1f s", *seen_s - *feed_s);
    return text;
}

class MotionFollow : public MotionScenario {
protected:
    void SetUp() override {
        MotionScenario::SetUp();
        handEvery_s = kCadence_s;
    }

    static ScriptedFlight flightFrom(const RecordSpec& start, std::vector<Stretch> stretches) {
        ScriptedFlight flight;
        flight.start = start;
        flight.stretches = std::move(stretches);
        flight.recordEvery_s = kCadence_s;
        return flight;
    }

    // Runs one aircraft's records and follows it.
    Follower follow(const std::vector<feed::LiveTrafficRecord>& records, int seconds, const FeedTrack& truth,
                    Follower follower = {}) {
        follower.feed = &truth;
        const std::string callsign = records.front().callsign;
        observe = [&](int tick) { follower.see(live(callsign), tick); };
        runTracks({records}, seconds);
        observe = nullptr;
        EXPECT_TRUE(follower.seen) << callsign << " never appeared";
        std::printf("  %s: distance %.0f m (ground %.0f m, across %.0f m), heading error air %.1f° roll %.1f°, altitude lag %.0f ft, "
                    "speed max %.0f kt jump %.1f kt/s, first seen %.0f ft up, touchdown %s, lift-off %s, approach %d, "
                    "take-off roll %d\n",
                    callsign.c_str(), follower.maxDistance_m, follower.maxGroundDistance_m, follower.maxCrossTrack_m,
                    follower.maxAirHeadingError_deg, follower.maxRollHeadingError_deg, follower.maxAltitudeLag_ft,
                    follower.maxSpeed_kt, follower.maxSpeedJump_kt, follower.firstSeenAbove_ft,
                    lf_timeAgainst(follower.touchdown_s, truth.firstTime(false, truth.firstTime(true).value_or(1e9))).c_str(),
                    lf_timeAgainst(follower.liftOff_s, truth.firstTime(true)).c_str(), follower.everApproach,
                    follower.everTakeOffRoll);
        return follower;
    }
    Follower follow(const std::vector<feed::LiveTrafficRecord>& records, int seconds) {
        truth_ = std::make_unique<FeedTrack>(records);
        return follow(records, seconds, *truth_);
    }

    std::unique_ptr<FeedTrack> truth_;
};

RecordSpec lf_onTheField(std::uint32_t hexId, const std::string& callsign, double track_deg) {
    return {.hexId = hexId, .callsign = callsign, .lat_deg = kFieldLat, .lon_deg = kFieldLon,
            .alt_ft = kFieldElevation_ft, .speed_kt = 0.0, .track_deg = track_deg, .airborne = false,
            .origin = "EDXX", .destination = "EGLL"};
}

// Where a 3° approach from `height_ft` above the field begins, for a touchdown at the field.
RecordSpec lf_onFinal(std::uint32_t hexId, const std::string& callsign, double height_ft, double course_deg) {
    const core::Position start = core::gf_destinationPoint(
        {kFieldLat, kFieldLon}, (course_deg + 180.0) * kRadPerDeg, height_ft / std::tan(3.0 * kRadPerDeg));
    return {.hexId = hexId, .callsign = callsign, .lat_deg = start.lat_deg, .lon_deg = start.lon_deg,
            .alt_ft = kFieldElevation_ft + height_ft, .speed_kt = 140.0, .track_deg = course_deg, .airborne = true,
            .origin = "EGLL", .destination = "EDXX"};
}

double lf_sinkOf3Degrees_fpm(double speed_kt) { return -speed_kt * core::kFeetPerNm / 60.0 * std::tan(3.0 * kRadPerDeg); }

// A take-off from a standstill: taxiing east to the holding point, standing there, then onto
// the runway and rolling north. In one case the feed shows the line-up turn at walking pace
// (records a few metres apart) and a wait lined up; in the other its records go from the stop
// at the holding point straight into the roll. Either way the aircraft is lined up when it
// rolls, and gains speed as an airliner does.
TEST_F(MotionFollow, TakeOffFromAStandstillRollsLinedUpAndGainsSpeedSteadily) {
    const std::vector<Stretch> toTheHoldingPoint{{30, 90, 90, 15, 15, 0, false},
                                                 {6, 90, 90, 15, 0, 0, false},
                                                 {20, 90, 90, 0, 0, 0, false}};
    const std::vector<Stretch> lineUpAndWait{{18, 90, 0, 6, 6, 0, false},
                                             {4, 0, 0, 6, 0, 0, false},
                                             {16, 0, 0, 0, 0, 0, false}};
    const std::vector<Stretch> rollAndClimb{{44, 0, 0, 0, 150, 0, false}, {40, 0, 0, 155, 165, 2500, true}};
    for (const bool lineUpSeen : {true, false}) {
        SCOPED_TRACE(lineUpSeen ? "line-up seen" : "rolling from the holding point");
        std::vector<Stretch> stretches = toTheHoldingPoint;
        if (lineUpSeen) stretches.insert(stretches.end(), lineUpAndWait.begin(), lineUpAndWait.end());
        stretches.insert(stretches.end(), rollAndClimb.begin(), rollAndClimb.end());
        const auto records =
            flightFrom(lf_onTheField(lineUpSeen ? 0x4A0001 : 0x4A0011, lineUpSeen ? "KLM706" : "KLM707", 90.0),
                       stretches)
                .records();
        const FeedTrack truth(records);
        const int untilTheLastRecord_s =
            static_cast<int>(records.back().recordTime_s - records.front().recordTime_s) + kFeedDelay_s;
        const Follower f = follow(records, untilTheLastRecord_s, truth);
        EXPECT_LE(f.maxRollHeadingError_deg, 10.0) << "sideways on the runway";
        EXPECT_LE(f.maxSpeedJump_kt, 20.0) << "speed jump in one second on the ground";
        ASSERT_TRUE(f.liftOff_s);
        EXPECT_NEAR(*f.liftOff_s, *truth.firstTime(true), 10.0);
        takeAllOut();
        EXPECT_EQ(summary(violations()), "");
        traffic::gf_resetTrafficState();
        link.sim->stepFrames(1);
    }
}

// Lined up and rolling at once, lifting off and turning right through 90° ten seconds later:
// the climb-out turns with the feed.
TEST_F(MotionFollow, ClimbOutTurnsWithTheFeed) {
    const auto records = flightFrom(lf_onTheField(0x4A0002, "KLM251", 0.0),
                                    {{40, 0, 0, 0, 0, 0, false},
                                     {44, 0, 0, 0, 150, 0, false},
                                     {10, 0, 0, 155, 160, 2500, true},
                                     {30, 0, 90, 160, 170, 2500, true},
                                     {40, 90, 90, 170, 180, 2500, true}})
                             .records();
    const Follower f = follow(records, 190);
    EXPECT_LE(f.maxAirHeadingError_deg, 15.0);
    EXPECT_LE(f.maxDistance_m, 400.0);
    takeAllOut();
    EXPECT_EQ(summary(violations()), "");
}

// A light departure whose roll gains 5.4 kt per second (0 to 150 kt in 28 s), more than the
// aircraft's roll may: it lifts off 4 s late, a few hundred metres behind its records. Allowed
// only 5 % more than its own speed in the air, it was still 400 m behind 45 s into the climb;
// by then it has caught up.
TEST_F(MotionFollow, LateLiftOffCatchesUpInTheClimb) {
    const auto records = flightFrom(lf_onTheField(0x4A000B, "KLM61", 0.0),
                                    {{40, 0, 0, 0, 0, 0, false},
                                     {28, 0, 0, 0, 150, 0, false},
                                     {10, 0, 0, 155, 160, 2500, true},
                                     {60, 0, 0, 160, 180, 2500, true}})
                             .records();
    const FeedTrack truth(records);
    Follower follower;
    follower.from_s = 40 + 28 + 10 + 45;
    const Follower f = follow(records, 170, truth, follower);
    EXPECT_LE(f.maxDistance_m, 150.0);
    takeAllOut();
    EXPECT_EQ(summary(violations()), "");
}

// A departure climbing at only 1,000 ft/min: below 2,050 ft above the field the aircraft may
// run a little above the next record. It stays a departure: later it accelerates to 300 kt and
// climbs on in a right turn, and the aircraft flies the feed's speed and turn.
TEST_F(MotionFollow, ShallowClimbBelowTheApproachHeightStaysADeparture) {
    const auto records = flightFrom(lf_onTheField(0x4A0003, "KLM3AB", 0.0),
                                    {{40, 0, 0, 0, 0, 0, false},
                                     {44, 0, 0, 0, 150, 0, false},
                                     {50, 0, 0, 155, 170, 1000, true},
                                     {40, 0, 100, 170, 300, 2000, true},
                                     {30, 100, 100, 300, 320, 2000, true}})
                             .records();
    const Follower f = follow(records, 230);
    EXPECT_FALSE(f.everApproach);
    EXPECT_LE(f.maxAirHeadingError_deg, 15.0);
    EXPECT_LE(f.maxDistance_m, 400.0);
    takeAllOut();
    EXPECT_EQ(summary(violations()), "");
}

// An arrival slows from 160 to 140 kt on a 3° final, its reported speeds a few knots up and
// down; it lands where and when the feed does.
TEST_F(MotionFollow, ApproachKeepsUpWithTheFeed) {
    const double height_ft = 1800.0;
    const double sink = lf_sinkOf3Degrees_fpm(150.0);
    auto records = flightFrom(lf_onFinal(0x4A0004, "KLM12", height_ft, 90.0),
                              {{height_ft / -sink * 60.0, 90, 90, 160, 140, sink, true},
                               {30, 90, 90, 130, 25, 0, false},
                               {14, 90, 180, 20, 15, 0, false},
                               {10, 180, 180, 15, 0, 0, false},
                               {20, 180, 180, 0, 0, 0, false}})
                       .records();
    const double jitter[] = {0.0, 4.0, -3.0, 2.0, -4.0, 3.0, -1.0};
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i].airborne) records[i].groundSpeed_kt += jitter[i % std::size(jitter)];
    const FeedTrack truth(records);
    const Follower f = follow(records, 230, truth);
    ASSERT_TRUE(f.touchdown_s);
    EXPECT_NEAR(*f.touchdown_s, *truth.firstTime(false), 10.0);
    EXPECT_LE(f.maxDistance_m, 150.0);
    takeAllOut();
    EXPECT_EQ(summary(violations()), "");
}

// The service sends 0 for "no altitude", read as on the ground; a pressure altitude of exactly 0
// is real too: a field by the sea on a high-pressure day puts it some 240 ft above the runway on
// final. That one record, read as a touchdown 1.5 km short, dived the aircraft at 2,600 ft/min
// to 100 ft below its records before the next record lifted it back; it flies on along them.
TEST_F(MotionFollow, AnApproachRecordWithoutAltitudeIsNoTouchdown) {
    const double height_ft = 800.0;
    const double sink = lf_sinkOf3Degrees_fpm(150.0);
    const auto clean = flightFrom(lf_onFinal(0x4A000C, "KLM14", height_ft, 90.0),
                                  {{height_ft / -sink * 60.0, 90, 90, 150, 140, sink, true},
                                   {30, 90, 90, 130, 25, 0, false},
                                   {20, 90, 90, 25, 0, 0, false}})
                           .records();
    auto records = clean;
    const auto noAltitude = std::find_if(records.begin(), records.end(), [](const feed::LiveTrafficRecord& r) {
        return r.airborne && r.alt_ft - kFieldElevation_ft <= 240.0;
    });
    ASSERT_NE(noAltitude, records.end());
    noAltitude->alt_ft = 0.0;
    noAltitude->airborne = false;
    const FeedTrack truth(clean);
    Follower follower;
    follower.to_s = truth.firstTime(false).value_or(1e9) - 6.0;
    const Follower f = follow(records, 200, truth, follower);
    EXPECT_LE(f.maxAltitudeLag_ft, 25.0);
    ASSERT_TRUE(f.touchdown_s);
    EXPECT_NEAR(*f.touchdown_s, *truth.firstTime(false), 10.0);
    takeAllOut();
    EXPECT_EQ(summary(violations()), "");
}

// The first airborne records after rotation show a slight sink (noise), then the departure
// climbs at 2,500 ft/min: the aircraft climbs with it.
TEST_F(MotionFollow, LiftOffClimbsAtTheFeedsRate) {
    auto records = flightFrom(lf_onTheField(0x4A0005, "KLM51", 0.0),
                              {{40, 0, 0, 0, 0, 0, false},
                               {44, 0, 0, 0, 150, 0, false},
                               {4, 0, 0, 152, 155, 0, true},
                               {60, 0, 0, 155, 170, 2500, true}})
                       .records();
    int airborne = 0;
    for (auto& r : records)
        if (r.airborne && airborne++ < 2) r.verticalRate_fpm = airborne == 1 ? -64.0 : -128.0;
    const Follower f = follow(records, 170);
    ASSERT_TRUE(f.liftOff_s);
    EXPECT_LE(f.maxAltitudeLag_ft, 300.0);
    takeAllOut();
    EXPECT_EQ(summary(violations()), "");
}

// A landing leaves the runway by a fast exit at 54 kt and turns onto the taxiway: the aircraft
// is never faster than the feed there.
TEST_F(MotionFollow, FastRunwayExitKeepsTheFeedsSpeed) {
    const double sink = lf_sinkOf3Degrees_fpm(140.0);
    const auto records = flightFrom(lf_onFinal(0x4A0006, "KLM88", 600.0, 270.0),
                                    {{600.0 / -sink * 60.0, 270, 270, 140, 140, sink, true},
                                     {24, 270, 270, 130, 54, 0, false},
                                     {6, 270, 300, 54, 45, 0, false},
                                     {8, 300, 300, 45, 30, 0, false},
                                     {16, 300, 30, 25, 20, 0, false},
                                     {30, 30, 30, 18, 18, 0, false},
                                     {6, 30, 30, 18, 0, 0, false},
                                     {20, 30, 30, 0, 0, 0, false}})
                             .records();
    const FeedTrack truth(records);
    Follower f;
    f.slowFrom_s = *truth.firstTime(false) + 24.0;  // the exit
    f = follow(records, 190, truth, f);
    ASSERT_TRUE(f.touchdown_s);
    EXPECT_LE(f.maxSlowSpeed_kt, 60.0);
    EXPECT_LE(f.maxGroundDistance_m, 60.0);
    takeAllOut();
    EXPECT_EQ(summary(violations()), "");
}

// Arrivals at a runway 500 ft below, 1.5 ft below and 500 ft above the park airport's
// elevation: each lands on the ground under it, within 10 s of the feed.
TEST_F(MotionFollow, ArrivalLandsWhateverTheParkAirportsElevation) {
    for (const double parkAbove_ft : {500.0, 1.5, -500.0}) {
        SCOPED_TRACE(parkAbove_ft);
        // The park airport lies 4 nm away; the runway belongs to the arrival's own airport.
        airports::g_airports = {{"EDRW", "", kFieldLat, kFieldLon, static_cast<float>(kFieldElevation_ft)},
                                {"EDXX", "", kFieldLat + 0.07, kFieldLon, static_cast<float>(kFieldElevation_ft + parkAbove_ft)}};
        airports::g_parkAirportCode = "EDXX";
        airports::g_parkAirportAltitude_ft = kFieldElevation_ft + parkAbove_ft;
        RecordSpec start = lf_onFinal(0x4A0007, "KLM77", 1200.0, 270.0);
        start.destination = "EDRW";
        const double sink = lf_sinkOf3Degrees_fpm(140.0);
        const auto records = flightFrom(start, {{1200.0 / -sink * 60.0, 270, 270, 140, 140, sink, true},
                                                {30, 270, 270, 130, 25, 0, false},
                                                {14, 270, 360, 20, 15, 0, false},
                                                {10, 360, 360, 15, 0, 0, false},
                                                {20, 360, 360, 0, 0, 0, false}})
                                 .records();
        const FeedTrack truth(records);
        const Follower f = follow(records, 190, truth);
        ASSERT_TRUE(f.touchdown_s);
        EXPECT_NEAR(*f.touchdown_s, *truth.firstTime(false), 10.0);
        takeAllOut();
        EXPECT_EQ(summary(violations()), "");
        traffic::gf_resetTrafficState();
        link.sim->stepFrames(1);
    }
}

// First seen 24 s before its touchdown (its first records already show it on the runway): it
// appears in the air, lands, and slowing down on the
// runway it is no take-off; when its records end it stands.
TEST_F(MotionFollow, LateArrivalAppearsInTheAirAndSlowingIsNoTakeOff) {
    const double sink = lf_sinkOf3Degrees_fpm(140.0);
    const auto records = flightFrom(lf_onFinal(0x4A0008, "KLM31", -sink * 0.4, 90.0),
                                    {{24, 90, 90, 140, 140, sink, true},
                                     {40, 90, 90, 122, 20, 0, false},
                                     {10, 90, 180, 20, 15, 0, false},
                                     {30, 180, 180, 15, 15, 0, false},
                                     {4, 180, 180, 15, 0, 0, false},
                                     {20, 180, 180, 0, 0, 0, false}})
                             .records();
    const FeedTrack truth(records);
    const Follower f = follow(records, 220, truth);
    EXPECT_GE(f.firstSeenAbove_ft, 100.0) << "appeared on the runway";
    EXPECT_FALSE(f.everTakeOffRoll);
    EXPECT_EQ(logText().find("KLM31    took-off"), std::string::npos);
    ASSERT_TRUE(f.touchdown_s);
    EXPECT_NEAR(*f.touchdown_s, *truth.firstTime(false), 10.0);
    EXPECT_LE(f.maxSpeed_kt, 150.0);
    const traffic::SimAircraft* a = live("KLM31");
    if (a != nullptr) {
        EXPECT_TRUE(a->onGround);
    }
    takeAllOut();
    EXPECT_EQ(summary(violations()), "");
}

// An arrival's records on the ground scatter 8 m either side of its way, as the service's do:
// its landing roll, its turn off the runway and its taxi at 15 kt. Run through record by record
// (a leg of 15 m with 16 m of scatter across it), the taxi zigzagged 45° either side of its
// track and the nose lagged its motion by 42°; the aircraft keeps to its way instead, its nose
// well within the 30° of the heading rule.
TEST_F(MotionFollow, ScatteredGroundRecordsOfAnArrivalAreNoZigzag) {
    const double sink = lf_sinkOf3Degrees_fpm(140.0);
    auto records = flightFrom(lf_onFinal(0x4A000B, "KLM1011", 600.0, 270.0),
                              {{600.0 / -sink * 60.0, 270, 270, 140, 140, sink, true},
                               {26, 270, 270, 130, 20, 0, false},
                               {10, 270, 360, 15, 15, 0, false},
                               {40, 360, 360, 15, 15, 0, false},
                               {6, 360, 360, 15, 0, 0, false},
                               {20, 360, 360, 0, 0, 0, false}})
                       .records();
    const FeedTrack truth(records);
    int side = 1;
    for (feed::LiveTrafficRecord& r : records) {
        if (r.airborne || r.groundSpeed_kt < 1.0) continue;
        const core::Position off = core::gf_destinationPoint(
            {r.lat_deg, r.lon_deg}, (r.track_deg + 90.0 * side) * kRadPerDeg, 8.0 / 0.3048);
        r.lat_deg = off.lat_deg;
        r.lon_deg = off.lon_deg;
        side = -side;
    }
    const Follower f = follow(records, 200, truth);
    ASSERT_TRUE(f.touchdown_s);
    EXPECT_LE(f.maxRollHeadingError_deg, 25.0) << "the nose off its motion on the ground";
    EXPECT_LE(f.maxGroundDistance_m, 30.0);
    takeAllOut();
    EXPECT_EQ(summary(violations()), "");
}

// Taxiing with two right-angle turns, a record every 2 s: in the turns the records lie within
// a few metres of each other; the aircraft keeps up.
TEST_F(MotionFollow, TaxiTurnsAtTheServicesCadenceKeepUp) {
    const auto records = flightFrom(lf_onTheField(0x4A0009, "KLM1009", 0.0),
                                    {{20, 0, 0, 15, 15, 0, false},
                                     {10, 0, 90, 10, 10, 0, false},
                                     {30, 90, 90, 15, 15, 0, false},
                                     {10, 90, 180, 10, 10, 0, false},
                                     {30, 180, 180, 12, 12, 0, false},
                                     {4, 180, 180, 12, 0, 0, false},
                                     {20, 180, 180, 0, 0, 0, false}})
                             .records();
    Follower f = follow(records, 160);
    EXPECT_LE(f.maxGroundDistance_m, 30.0);
    takeAllOut();
    EXPECT_EQ(summary(violations()), "");
}

// The feed turns a taxiing departure 90° onto the runway between two records and rolls on at
// once from 6 kt: the aircraft turns where it is and rolls nose first, never creeping on with
// its nose 45° off the way it moves.
TEST_F(MotionFollow, ATurnOntoTheRunwayAtOnceIsTurnedBeforeTheRoll) {
    const auto records = flightFrom(lf_onTheField(0x4A000E, "KLM1013", 328.0),
                                    {{40, 328, 328, 15, 15, 0, false},
                                     {2, 328, 238, 15, 6, 0, false},
                                     {40, 238, 238, 6, 156, 0, false},
                                     {20, 238, 238, 160, 170, 2000, true}})
                             .records();
    const Follower f = follow(records, 140);
    EXPECT_LE(f.maxRollHeadingError_deg, 30.0);
    takeAllOut();
    EXPECT_EQ(summary(violations()), "");
}

// A cruise first seen in the air flies on from the moment it is in the simulator: it never
// hangs still in the sky until its first record is due, then sets off at 420 kt at once.
TEST_F(MotionFollow, ACruiseCreatedInTheAirNeverHangsStill) {
    RecordSpec start{.hexId = 0x4A0010, .callsign = "KLM1015", .lat_deg = kFieldLat - 0.3, .lon_deg = kFieldLon,
                     .alt_ft = 27760.0, .speed_kt = 420.0, .track_deg = 317.0, .airborne = true};
    const auto records = flightFrom(start, {{60, 317, 317, 420, 420, 0, true}}).records();
    const FeedTrack truth(records);
    double stillFor_s = 0.0;
    double longestStill_s = 0.0;
    std::optional<core::Position> last;
    Follower follower;
    follower.feed = &truth;
    observe = [&](int tick) {
        const traffic::SimAircraft* a = live("KLM1015");
        follower.see(a, tick);
        if (a == nullptr || a->state != traffic::StateInSim) return;
        stillFor_s = last && *last == a->position() ? stillFor_s + 0.01 : 0.0;
        longestStill_s = std::max(longestStill_s, stillFor_s);
        last = a->position();
    };
    runTracks({records}, 70);
    observe = nullptr;
    ASSERT_TRUE(follower.seen);
    EXPECT_LE(longestStill_s, 0.05);
    takeAllOut();
    EXPECT_EQ(summary(violations()), "");
}

// One record of a cruising aircraft lies 280 m to the right of its track; the next records
// are back on it. The aircraft does not swing toward it.
TEST_F(MotionFollow, OneOutlierRecordDoesNotSteer) {
    RecordSpec start{.hexId = 0x4A000A, .callsign = "KLM90", .lat_deg = kFieldLat - 0.05, .lon_deg = kFieldLon - 0.08,
                     .alt_ft = 6000.0, .speed_kt = 250.0, .track_deg = 56.0, .airborne = true};
    const auto clean = flightFrom(start, {{90, 56, 56, 250, 250, 0, true}}).records();
    auto records = clean;
    const core::Position off = core::gf_destinationPoint({records[20].lat_deg, records[20].lon_deg}, (56.0 + 90.0) * kRadPerDeg,
                                                         280.0 / 0.3048);
    records[20].lat_deg = off.lat_deg;
    records[20].lon_deg = off.lon_deg;
    const FeedTrack truth(clean);
    const Follower f = follow(records, 110, truth);
    EXPECT_LE(f.maxCrossTrack_m, 30.0);
    EXPECT_LE(f.maxAirHeadingError_deg, 3.0);
    takeAllOut();
    checker.setReportedTrack("KLM90", [&] {
        std::vector<testsupport::ReportedPoint> track;
        for (const auto& r : clean) track.push_back({r.lat_deg, r.lon_deg, r.groundSpeed_kt, r.airborne});
        return track;
    }());
    EXPECT_EQ(summary(violations()), "");
}

// A steady turn at 225 kt whose records the service hands unevenly, 10 s of answers on time,
// then 10 s of answers 1.5 s late: the aircraft flies on round the turn at the feed's pace, as
// the feed's aircraft did, whenever its records came. Its records due as late as their answer
// came, it chased them between 200 and 248 kt, up to 130 m ahead of and behind the feed.
TEST_F(MotionFollow, ATurnHandedUnevenlyKeepsTheFeedsPace) {
    RecordSpec start{.hexId = 0x4A0012, .callsign = "KLM1016", .lat_deg = kFieldLat - 0.1, .lon_deg = kFieldLon - 0.1,
                     .alt_ft = 5000.0, .speed_kt = 225.0, .track_deg = 90.0, .airborne = true};
    const auto records =
        flightFrom(start, {{20, 90, 90, 225, 225, 0, true}, {120, 90, 330, 225, 225, 0, true}}).records();
    const FeedTrack truth(records);
    handLate_ticks = gf_unevenHandLate_ticks;
    Follower follower;
    follower.from_s = 20.0;  // the turn, its records handed on time and late by turns
    follower.to_s = 130.0;
    follower.slowFrom_s = 20.0;
    const Follower f = follow(records, 160, truth, follower);
    EXPECT_LE(f.maxDistance_m, 40.0);
    EXPECT_LE(f.maxSlowSpeed_kt, 235.0) << "racing after its records";
    takeAllOut();
    EXPECT_EQ(summary(violations()), "");
}

// The pitch of the air step: an airliner climbs out at 2,500 ft/min and 160 kt some 15° nose
// up and flies a 3° approach (about 750 ft/min) 2° to 3° nose up; a climb is not halved,
// a descent is (negative pitch is nose up).
TEST(AirPitchOfAnAirliner, ClimbOutNoseHighApproachNearlyLevel) {
    EXPECT_LE(traffic::lf_airPitch(2500.0) / kRadPerDeg, -10.0);
    EXPECT_GE(traffic::lf_airPitch(2500.0) / kRadPerDeg, -15.0);
    EXPECT_LE(traffic::lf_airPitch(-750.0) / kRadPerDeg, -1.0);
    EXPECT_GE(traffic::lf_airPitch(-750.0) / kRadPerDeg, -3.0);
}

// A taxi whose records reverse at once (a stand-in's scripted taxi, to and fro along a line) a
// few seconds after its first record: the aircraft is created facing the way that record says
// it goes, not the way its later records come back (created facing back, one ran 8 s backwards
// at 11 kt to the turning point), and it never moves backwards.
TEST_F(MotionFollow, ATaxiReversingSoonAfterItsCreationFacesItsRecordsTrack) {
    ScriptedFlight flight = flightFrom(lf_onTheField(0x4A00F1, "KLM972", 343.8),
                                       {{4, 343.8, 343.8, 12, 12, 0, false}, {60, 163.8, 163.8, 12, 12, 0, false}});
    flight.recordEvery_s = 2;
    handEvery_s = 2;
    std::optional<double> created_deg;
    observe = [&](int) {
        const traffic::SimAircraft* a = live("KLM972");
        if (a != nullptr && a->state == traffic::StateInSim && !created_deg)
            created_deg = a->heading_rad * core::kDegreesPerRadian;
    };
    runTracks({flight.records()}, 100);
    observe = nullptr;
    ASSERT_TRUE(created_deg);
    EXPECT_LE(std::fabs(std::remainder(*created_deg - 343.8, 360.0)), 5.0);
    takeAllOut();
    EXPECT_EQ(summary(violations()).find("backwards"), std::string::npos) << summary(violations());
}

// The checker with an airliner's limits (acceleration, the roll's heading) on the harness's ground.
testsupport::TrajectoryChecker lf_airlinerChecker(testsupport::TrajectoryLimits limits = {}) {
    return testsupport::TrajectoryChecker([](double, double) { return kFieldElevation_ft; }, limits);
}

// The records the traffic service's stand-in served one aircraft in a demo run
// (tests/fixtures/motion), moved to the harness's field: the ground at its elevation, the
// heights above it kept. Moved degree for degree, a way east-west grows 5 % (a degree of
// longitude is longer at the harness's latitude) and the records' tracks no longer run along the
// way between their places (1.25° off on a departure's 238°); `toScale` keeps the distances.
std::vector<feed::LiveTrafficRecord> lf_servedRecords(const std::string& file, RecordSpec wanted, bool toScale = false) {
    const standin::ReplayDay day = standin::gf_loadReplay(std::string(VURN_FIXTURES) + "/motion/" + file);
    EXPECT_EQ(day.tracks.size(), 1u);
    std::vector<feed::LiveTrafficRecord> records;
    if (day.tracks.empty()) return records;
    const auto& served = day.tracks.begin()->second;
    const double eastWestScale =
        toScale ? std::cos(served.front().lat_deg * kRadPerDeg) / std::cos(kFieldLat * kRadPerDeg) : 1.0;
    for (const standin::ReplayRecord& r : served) {
        wanted.time_s = r.time_s;
        wanted.lat_deg = kFieldLat + (r.lat_deg - served.front().lat_deg);
        wanted.lon_deg = kFieldLon + (r.lon_deg - served.front().lon_deg) * eastWestScale;
        wanted.speed_kt = r.groundSpeed_kt;
        wanted.track_deg = r.track_deg;
        wanted.airborne = !r.onGround;
        wanted.alt_ft = kFieldElevation_ft + (r.onGround ? 0.0 : r.alt_ft - served.front().alt_ft);
        records.push_back(gf_record(wanted));
        records.back().verticalRate_fpm = r.verticalRate_fpm;
    }
    return records;
}

// How the speed an aircraft was shown at changed, read from its sent positions a second apart
// (as a pilot watching sees it): the largest change within a second on the ground and in the
// first 10 s after its lift-off, its speed over the second it left the ground, and how far its
// take-off roll fell back from its fastest.
struct ShownSpeeds {
    double groundChange_ktps = 0.0;
    double rollChange_ktps = 0.0;  // on the ground at a roll's 40 kt and more
    double rollLoss_kt = 0.0;      // on the ground from 30 kt on (no taxi of a departure is that fast)
    double climbOutChange_ktps = 0.0;
    double liftOff_kt = -1.0;
};

ShownSpeeds lf_shownSpeeds(const testsupport::ObjectHistory& h, const testsupport::TrajectoryChecker& checker) {
    constexpr std::int64_t kClimbOut_us = 10'000'000;
    ShownSpeeds out;
    std::vector<const testsupport::TrajectoryPoint*> seconds;
    for (const auto& p : h.points)
        if (seconds.empty() || p.time_us - seconds.back()->time_us >= 1'000'000) seconds.push_back(&p);
    double lastSpeed_kt = -1.0;
    double fastestRoll_kt = -1.0;
    std::optional<std::int64_t> liftOff_us;
    for (std::size_t i = 1; i < seconds.size(); ++i) {
        const double span_s = (seconds[i]->time_us - seconds[i - 1]->time_us) * 1e-6;
        const double speed_kt = lf_metres({seconds[i - 1]->lat_deg, seconds[i - 1]->lon_deg},
                                          {seconds[i]->lat_deg, seconds[i]->lon_deg}) /
                                core::kMetresPerNm * 3600.0 / span_s;
        const bool onGround = checker.onGround(h, *seconds[i]);
        if (!onGround && !liftOff_us && i > 1) {
            liftOff_us = seconds[i]->time_us;
            out.liftOff_kt = speed_kt;
        }
        if (onGround && !liftOff_us && std::max(speed_kt, fastestRoll_kt) >= 30.0) {
            fastestRoll_kt = std::max(fastestRoll_kt, speed_kt);
            out.rollLoss_kt = std::max(out.rollLoss_kt, fastestRoll_kt - speed_kt);
        }
        if (lastSpeed_kt >= 0.0) {
            const double change_ktps = std::fabs(speed_kt - lastSpeed_kt) / span_s;
            if (onGround) out.groundChange_ktps = std::max(out.groundChange_ktps, change_ktps);
            if (onGround && std::min(speed_kt, lastSpeed_kt) >= 40.0) out.rollChange_ktps = std::max(out.rollChange_ktps, change_ktps);
            else if (liftOff_us && seconds[i]->time_us - *liftOff_us <= kClimbOut_us)
                out.climbOutChange_ktps = std::max(out.climbOutChange_ktps, change_ktps);
        }
        lastSpeed_kt = speed_kt;
    }
    return out;
}

// What the traffic service's stand-in served one aircraft in a demo run, flown again.
class ServedFlights : public MotionFollow {
protected:
    // Flies the records of the fixture file, handed every 2 s (each batch `late` ticks late, as
    // it says); the rules of an airliner's limits they broke.
    std::string brokenRulesFlying(const std::string& file, const RecordSpec& aircraft, std::function<int(int)> late = {}) {
        const auto records = lf_servedRecords(file, aircraft);
        checker = lf_airlinerChecker();
        handEvery_s = 2;
        handLate_ticks = std::move(late);
        runTracks({records}, 120);
        takeAllOut();
        return summary(violations());
    }

    // Flies the served records as a departure handed every 2 s (from its first record, or
    // created at the service's first answer) and holds its take-off to an airliner's: one
    // object, never jumped, a lift-off within the speeds given, the roll and the climb-out
    // within an airliner's gains, a roll that never slows, and no broken rule (on the ground
    // within the cross-track distance given of its records' way).
    void expectAnAirlinersTakeOff(const std::vector<feed::LiveTrafficRecord>& records, bool firstAnswer,
                                  double liftOffFrom_kt, double liftOffTo_kt,
                                  double groundCrossTrack_m = testsupport::TrajectoryLimits{}.groundCrossTrack_m) {
        testsupport::TrajectoryLimits limits;
        limits.groundCrossTrack_m = groundCrossTrack_m;
        checker = lf_airlinerChecker(limits);
        handEvery_s = 2;
        bufferedStart = firstAnswer;
        runTracks({records}, 160);
        takeAllOut();
        const auto histories = testsupport::gf_objectHistories(*link.sim);
        ASSERT_EQ(histories.size(), 1u) << "created again";
        const ShownSpeeds shown = lf_shownSpeeds(histories[0], checker);
        EXPECT_GE(shown.liftOff_kt, liftOffFrom_kt) << "the lift-off speed";
        EXPECT_LE(shown.liftOff_kt, liftOffTo_kt) << "the lift-off speed";
        EXPECT_LE(shown.rollChange_ktps, 5.05) << "the roll's speed change within a second";
        EXPECT_LE(shown.rollLoss_kt, 0.5) << "an airliner's take-off roll never slows";
        EXPECT_LE(shown.climbOutChange_ktps, 3.5) << "the climb-out's speed change within a second";
        EXPECT_EQ(summary(violations()), "");
        EXPECT_EQ(logText().find("jumped"), std::string::npos) << logText();
    }
};

// A departure taxiing at 15 kt whose records turn 90° onto the runway at once and roll on from
// 6 kt, handed unevenly (the service's answers 1.5 s late for a while): the aircraft reaches
// the corner at taxi speed with its nose across the runway. It lines up before it rolls, never
// moving 30° off its nose; it went on round the corner sideways for a second.
TEST_F(ServedFlights, ACornerOntoTheRunwayReachedAtTaxiSpeedIsLinedUpBeforeTheRoll) {
    EXPECT_EQ(brokenRulesFlying("runway_corner_departure.csv", lf_onTheField(0x4A00F3, "KLM974", 0.0),
                                [](int batch) { return gf_unevenHandLate_ticks(batch + 3); }),
              "");
}

// A taxi created three records before its records reverse at once: standing, it turns toward
// where they lead beyond the scatter and waits there while the records before the reversal pass.
// Those records put on its way ahead, it ran to them and back, 30° off its nose for 7 s.
TEST_F(ServedFlights, ATaxiCreatedJustBeforeItsRecordsReverseRunsOneWay) {
    EXPECT_EQ(brokenRulesFlying("taxi_reversal.csv", lf_onTheField(0x4A00F4, "KLM975", 0.0)), "");
}

// A taxi whose records reverse on the spot at 12 kt: it slows to turn round by where its loop
// must begin, so that the loop stays about the reversal. Arriving at 12 kt, too fast to begin
// it, it looped only past the reversal, 52 m beyond it and 25 m off the reported track.
TEST_F(ServedFlights, ATaxiReversingAt12ktTurnsRoundAboutTheReversal) {
    const auto records = lf_servedRecords("taxi_reversal_12kt.csv", lf_onTheField(0x4A00F8, "KLM979", 0.0));
    EXPECT_EQ(brokenRulesFlying("taxi_reversal_12kt.csv", lf_onTheField(0x4A00F8, "KLM979", 0.0)), "");
    // The records run west, reverse, and run east: how far west of the reversal the loop reached.
    const double reversal_deg = std::min_element(records.begin(), records.end(), [](const auto& a, const auto& b) {
                                    return a.lon_deg < b.lon_deg;
                                })->lon_deg;
    const auto histories = testsupport::gf_objectHistories(*link.sim);
    ASSERT_EQ(histories.size(), 1u);
    const double loop_deg = std::min_element(histories[0].points.begin(), histories[0].points.end(), [](const auto& a, const auto& b) {
                                return a.lon_deg < b.lon_deg;
                            })->lon_deg;
    const double beyond_m = (reversal_deg - loop_deg) * 60.0 * core::kMetresPerNm * std::cos(kFieldLat * core::kRadiansPerDegree);
    EXPECT_LT(beyond_m, 30.0) << "the loop's far side beyond the reversal";
}

// An arrival first seen on its landing roll, its first records 6 s apart (the service's trail of
// it), then every 2 s: it rolls out along the runway at the feed's speed, braking as an airliner
// does. Taken for a taxi, it ran each record's leg at one speed and braked from 85 to 58 kt
// within a second.
TEST_F(ServedFlights, AnArrivalFirstSeenOnItsLandingRollRollsOutAsOne) {
    EXPECT_EQ(brokenRulesFlying("first_seen_rolling_out.csv", lf_onTheField(0x4A00F5, "KLM976", 0.0)), "");
}

// A departure taxiing at 15 kt whose records turn onto the runway at 1 kt and roll on gaining
// 3.75 kt/s evenly to the lift-off at 160 kt; the service's outage leaves no records for 22 s in
// the climb-out, so that the queue runs dry soon after the lift-off. Seen from its taxi (the
// program starting with it in view: the service's first answer), or first seen on its roll at
// 24 kt (the program held it back, created on the roll in the demo): it rolls once with its
// records within an airliner's gains, lifts off with them, climbs on along its course across
// the outage and meets its records when they come back. Seen from its taxi, it crept round the
// corner onto the runway at 5 kt for 15 s and lifted off 760 m behind its records; created on
// the roll, it set off from 0 kt while the vehicle driving it set off at the record's speed and
// braked to stay with it (in the demo: 180-350 m behind, created again four times, each time
// setting off fast and braking).
class ServedTakeOff : public ServedFlights, public ::testing::WithParamInterface<double> {};

TEST_P(ServedTakeOff, ATakeOffRollGainingEvenlyRollsOnceWithItsRecordsAndClimbsOutAcrossAnOutage) {
    auto records = lf_servedRecords("take_off_roll_outage.csv", lf_onTheField(0x4A00F6, "KLM977", 0.0));
    const double firstSeen_kt = GetParam();
    records.erase(records.begin(), std::find_if(records.begin(), records.end(), [&](const feed::LiveTrafficRecord& r) {
                      return r.groundSpeed_kt >= firstSeen_kt;
                  }));
    checker = lf_airlinerChecker();
    handEvery_s = 2;
    bufferedStart = firstSeen_kt <= 0.0;
    checkFeedDueTimes = true;
    runTracks({records}, 140);
    takeAllOut();
    EXPECT_EQ(summary(violations()), "");
    EXPECT_EQ(testsupport::gf_objectHistories(*link.sim).size(), 1u) << "created again";
    // Its roll gains as an airliner's does, 5 kt/s at most, also where it catches up with its
    // records: seen from its taxi, it caught up at 7.5 kt/s.
    for (const auto& history : testsupport::gf_objectHistories(*link.sim))
        EXPECT_LE(lf_shownSpeeds(history, checker).rollChange_ktps, 5.05) << "the roll's speed change within a second";
    EXPECT_EQ(logText().find("jumped"), std::string::npos) << logText();
}

INSTANTIATE_TEST_SUITE_P(FirstSeen, ServedTakeOff, ::testing::Values(0.0, 20.0),
                         [](const auto& info) { return info.param > 0.0 ? std::string("Rolling") : std::string("Taxiing"); });

// The same departure with an outage in its roll: its last record on the runway at 69 kt, the
// next 22 s later as it lifts off. It rolls on, gaining as an airliner does, lifts off at a
// speed an airliner flies, and climbs out gaining 1-3 kt/s. In the demo a departure whose roll
// the outage cut lifted off at 25 kt: the rotation check, made as each record fell due, lifted
// it off as soon as the next record was airborne (here at 69 kt).
TEST_F(ServedFlights, ATakeOffRollCutByAnOutageLiftsOffAtAnAirlinersSpeed) {
    auto records = lf_servedRecords("take_off_roll_outage.csv", lf_onTheField(0x4A00F7, "KLM978", 0.0));
    std::erase_if(records, [](const feed::LiveTrafficRecord& r) { return !r.airborne && r.groundSpeed_kt > 70.0; });
    checker = lf_airlinerChecker();
    handEvery_s = 2;
    bufferedStart = true;
    runTracks({records}, 140);
    takeAllOut();
    const auto histories = testsupport::gf_objectHistories(*link.sim);
    ASSERT_EQ(histories.size(), 1u);
    double liftOff_kt = -1.0;
    for (std::size_t i = 1; i < histories[0].points.size(); ++i) {
        if (!checker.onGround(histories[0], histories[0].points[i - 1]) || checker.onGround(histories[0], histories[0].points[i]))
            continue;
        liftOff_kt = histories[0].points[i].airspeed_kt;
        break;
    }
    EXPECT_GE(liftOff_kt, 120.0);
    // Behind its records after rolling on, it climbs out gaining as an airliner does (1-3 kt/s, the
    // vehicle's last metres of catching up with the motion's pose a little more), not at a roll's rate.
    EXPECT_LE(lf_shownSpeeds(histories[0], checker).climbOutChange_ktps, 3.5) << "the climb-out's speed change within a second";
    EXPECT_EQ(summary(violations()), "");
}

// A departure whose roll an outage cuts late (a demo's A21N): its last record on the runway at
// 119 kt gaining 3.75 kt/s, the next 32 s later airborne 990 ft up at 172 kt, climbing
// 2,500 ft/min. Climbed back at that rate, the records left the ground some 8 s past their last
// roll record, near 150 kt: it rolls on to about that speed and lifts off there, then climbs
// out within an airliner's rates. In the demo it lifted off at 126 kt, as soon as its roll
// passed the airliners' floor. To scale (moved degree for degree, its roll's legs ran 5 % long):
// it reached its last roll record at 130 kt, catching up, and the leg past it stepped at 141.8 kt
// from its first step while the vehicle driving it rolled at 129.8 kt; the rotation check read
// the step and lifted it off at the type's 140 kt, shown at 136.4 kt over its last second on the
// ground.
TEST_F(ServedFlights, ARollCutLateLiftsOffAtTheSpeedItsRecordsGive) {
    expectAnAirlinersTakeOff(lf_servedRecords("take_off_roll_cut_at_119kt.csv", lf_onTheField(0x4A00F9, "KLM980", 0.0), true),
                             true, 140.0, 165.0);
}

// The same departure with its first airborne record lost as well (the cut 34 s long, its records
// back 1,074 ft up at 173 kt; traced back, they left the ground near 150 kt again): rolling on
// past its records with none airborne queued yet, it rotates no sooner than its records' roll,
// run on at their 3.75 kt/s, reaches the type's lift-off speed, and the airborne records, back by
// then, set the speed. Rotated as soon as the vehicle driving it rolled at the type's 140 kt
// (2 s past its last roll record, its records' roll at 127 kt), it left the ground at 142 kt
// before they came back.
TEST_F(ServedFlights, ARollCutLongerLiftsOffNoSoonerThanItsRecordsRoll) {
    auto records = lf_servedRecords("take_off_roll_cut_at_119kt.csv", lf_onTheField(0x4A00F9, "KLM980", 0.0), true);
    records.erase(std::find_if(records.begin(), records.end(), [](const feed::LiveTrafficRecord& r) { return r.airborne; }));
    expectAnAirlinersTakeOff(records, true, 145.0, 165.0);
}

// A departure whose roll the outages leave a single record of (a demo's A20N): taxiing at
// 15 kt to the runway, 24 s of nothing, one record on the runway at 74.5 kt, 32 s of nothing,
// then airborne 244 ft up at 166 kt, climbing 2,500 ft/min. Seen from its first record, or
// created at the service's first answer (its records handed as they come, the queue running dry
// at that roll record): it rolls on gaining as an airliner does to an airliner's lift-off speed
// and only then rotates, climbing out within an airliner's rates. In the demo it rolled to
// 37 kt, held it, rotated there and left the ground at 43 kt. Here, seen from its first record,
// the leg past that record ran at the even 139 kt its places gave while the vehicle driving it
// rolled at 46 kt, and it was put 300 m on within one frame; created at the first answer, it
// ran on past that record as a taxi in a silence, set off again from a standstill and was put
// 300 m on as well. Its turn onto the runway keeps to a taxi's corner, within 13 m of where its
// taxi's course meets the runway: rounding its last taxi record toward the roll's, it cut across
// the grass 25.1 m inside that corner, and curved straight to where its roll began, 95 m down
// the runway, 15-20 m inside. Its roll never slows: taking the run-on past the roll's record for
// a silent taxi's run-on to a hold, the vehicle driving it braked on the runway from 38 to 29 kt
// (4.5-9 kt below its fastest; from 51 to 36 kt after another turn onto the runway).
class ServedRollOfOneRecord : public ServedFlights, public ::testing::WithParamInterface<bool> {};

TEST_P(ServedRollOfOneRecord, ARollOfOneRecordBetweenTwoGapsLiftsOffAtAnAirlinersSpeed) {
    // To scale: moved degree for degree, its roll ran along its records' 238° while the way
    // between their places ran on 239.25°, and it climbed out 25.0 m off that way.
    expectAnAirlinersTakeOff(
        lf_servedRecords("take_off_roll_one_record_between_gaps.csv", lf_onTheField(0x4A00FA, "KLM981", 0.0), true),
        GetParam(), 120.0, 170.0, 13.0);
}

INSTANTIATE_TEST_SUITE_P(Seen, ServedRollOfOneRecord, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? std::string("FromItsFirstRecord") : std::string("AtTheFirstAnswer"); });

}  // namespace
}  // namespace traffictest

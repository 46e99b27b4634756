// Runway rolls whose records a real departure or arrival gave, at the service's cadence: a
// record's speed that its own positions contradict, records the matching took for repeats, a
// landing roll that stopped on the runway and rolled away again, and the roll's own rates. What a
// pilot holding short sees: an aircraft rolling as an airliner does, whatever its records say
// in between.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "motion_scenario.h"
#include "traffic/record_matching.h"
#include "traffic/traffic_state.h"

namespace traffictest {
namespace {

constexpr double kRollStart_s = 1.8e9;
constexpr double kRollMetresPerDegLat = 60.0 * core::kMetresPerNm;

// A record `north_m` north of the field on a runway heading north.
feed::LiveTrafficRecord lf_runwayRecord(std::uint32_t hexId, const std::string& callsign, double time_s, double north_m,
                                        double speed_kt, double height_ft = 0.0, double verticalRate_fpm = 0.0) {
    RecordSpec shape{.hexId = hexId, .callsign = callsign, .time_s = kRollStart_s + time_s,
                    .lat_deg = kFieldLat + north_m / kRollMetresPerDegLat, .lon_deg = kFieldLon,
                    .alt_ft = kFieldElevation_ft + height_ft, .speed_kt = speed_kt, .track_deg = 0.0,
                    .airborne = height_ft > 0.0, .origin = "EDXX", .destination = "EGLL"};
    feed::LiveTrafficRecord record = gf_record(shape);
    record.verticalRate_fpm = verticalRate_fpm;
    return record;
}

// The speeds an aircraft was shown at, from its sent positions a second apart, with whether it
// was on the ground.
struct RollSecond {
    double speed_kt = 0.0;
    bool onGround = true;
};

std::vector<RollSecond> lf_rollSeconds(const testsupport::ObjectHistory& h, const testsupport::TrajectoryChecker& checker) {
    std::vector<const testsupport::TrajectoryPoint*> seconds;
    for (const auto& p : h.points)
        if (seconds.empty() || p.time_us - seconds.back()->time_us >= 1'000'000) seconds.push_back(&p);
    std::vector<RollSecond> out;
    for (std::size_t i = 1; i < seconds.size(); ++i) {
        const double span_s = (seconds[i]->time_us - seconds[i - 1]->time_us) * 1e-6;
        const double metres = core::gf_distanceNm({seconds[i - 1]->lat_deg, seconds[i - 1]->lon_deg},
                                                  {seconds[i]->lat_deg, seconds[i]->lon_deg}) *
                              core::kMetresPerNm;
        out.push_back({metres / core::kMetresPerNm * 3600.0 / span_s, checker.onGround(h, *seconds[i])});
    }
    return out;
}

// The slowest it was shown on the ground once it had rolled at `rolling_kt`, up to its lift-off.
double lf_slowestOnTheRollAfter(const std::vector<RollSecond>& seconds, double rolling_kt) {
    double slowest = 1e9;
    bool rolling = false;
    for (const RollSecond& s : seconds) {
        if (!s.onGround) break;
        rolling = rolling || s.speed_kt >= rolling_kt;
        if (rolling) slowest = std::min(slowest, s.speed_kt);
    }
    return slowest;
}

// The longest step between two frames the simulator showed.
double lf_longestFrame_m(const std::vector<testsupport::TrajectoryPoint>& points) {
    double longest_m = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i)
        longest_m = std::max(longest_m, core::gf_distanceNm({points[i - 1].lat_deg, points[i - 1].lon_deg},
                                                            {points[i].lat_deg, points[i].lon_deg}) *
                                            core::kMetresPerNm);
    return longest_m;
}

class RunwayRoll : public MotionScenario {
protected:
    void SetUp() override {
        MotionScenario::SetUp();
        handEvery_s = 2.0;
    }
};

// A real departure's records, 2-9 s apart: 32, 37, 46 kt on the runway; then one on the ground
// at 0 kt 232 m beyond the one 6 s before (75 kt by its positions); 9 s later airborne at
// 106 kt, then 139 and 163 kt climbing. The 0 kt is the feed's noise: the aircraft rolls on and
// lifts off with its records. It braked to a stop on the runway and stood there while the
// records after the 0 kt one were dropped as repeats of it, until it was removed and created
// again in the air 2 km on.
TEST_F(RunwayRoll, ARecordAtZeroKnotsThatItsPositionsContradictDoesNotStopATakeOff) {
    const std::uint32_t hex = 0x4A1006;
    const std::string cs = "KLM606";
    std::vector<feed::LiveTrafficRecord> records;
    for (int t = 0; t <= 10; t += 2) records.push_back(lf_runwayRecord(hex, cs, t, 0.0, 0.0));
    // The true roll gains 4 kt/s from 10 s on; the records report their own speeds.
    auto along_m = [](double t) { return t <= 10.0 ? 0.0 : 0.5 * 4.0 * (t - 10.0) * (t - 10.0) * core::kMetresPerNm / 3600.0; };
    records.push_back(lf_runwayRecord(hex, cs, 18, along_m(18), 32.0));
    records.push_back(lf_runwayRecord(hex, cs, 20, along_m(20), 37.0));
    records.push_back(lf_runwayRecord(hex, cs, 24, along_m(24), 46.0));
    records.push_back(lf_runwayRecord(hex, cs, 30, along_m(24) + 232.0, 0.0));
    records.push_back(lf_runwayRecord(hex, cs, 39, along_m(39), 106.0, 60.0, 1500.0));
    double north_m = along_m(39);
    double height_ft = 60.0;
    for (int t = 41; t <= 100; t += 2) {
        const double speed_kt = t == 41 ? 139.0 : 163.0;
        north_m += speed_kt * 2.0 * core::kMetresPerNm / 3600.0;
        height_ft += 2000.0 / 30.0;
        records.push_back(lf_runwayRecord(hex, cs, t, north_m, speed_kt, height_ft, 2000.0));
    }
    bufferedStart = true;
    runTracks({records}, 140);
    takeAllOut();
    const auto histories = testsupport::gf_objectHistories(*link.sim);
    ASSERT_EQ(histories.size(), 1u) << "removed and created again";
    const auto seconds = lf_rollSeconds(histories[0], checker);
    EXPECT_GE(lf_slowestOnTheRollAfter(seconds, 40.0), 35.0) << "slowed on its roll";
    EXPECT_TRUE(std::any_of(seconds.begin(), seconds.end(), [](const RollSecond& s) { return !s.onGround; })) << "never lifted off";
    EXPECT_EQ(summary(violations()), "");
}

// A departure first seen on its take-off roll at 45 kt, gaining 3.75 kt/s, as the service's first
// answer gives it (snapshots 6 s apart): from its creation it rolls, lifts off and climbs out
// within an airliner's rates (5 kt within any second on the roll, 4 kt in the air). The vehicle
// that drives it on the ground, behind the motion's pose at the lift-off, drove on after it at a
// roll's 5 kt/s: 156 to 161 kt within a second in the air.
TEST_F(RunwayRoll, ADepartureFirstSeenOnItsRollRollsAndClimbsOutAtAnAirlinersRates) {
    const std::uint32_t hex = 0x4A1012;
    const std::string cs = "KLM612";
    constexpr double kGain_ktps = 3.75;
    constexpr double kFirstSeen_kt = 45.0;
    const auto speed_kt = [](double t) { return kFirstSeen_kt + kGain_ktps * t; };
    const auto along_m = [](double t) {
        return (kFirstSeen_kt * t + 0.5 * kGain_ktps * t * t) * core::kMetresPerNm / 3600.0;
    };
    std::vector<feed::LiveTrafficRecord> records;
    double t = 0.0;
    for (; speed_kt(t) < 150.0; t += 2.0) records.push_back(lf_runwayRecord(hex, cs, t, along_m(t), speed_kt(t)));
    double north_m = along_m(t);
    double height_ft = 0.0;
    for (; t <= 60.0; t += 2.0) {
        north_m += 155.0 * 2.0 * core::kMetresPerNm / 3600.0;
        height_ft += 2000.0 / 30.0;
        records.push_back(lf_runwayRecord(hex, cs, t, north_m, 155.0, height_ft, 2000.0));
    }
    bufferedStart = true;
    runTracks({records}, 100);
    takeAllOut();
    const auto histories = testsupport::gf_objectHistories(*link.sim);
    ASSERT_EQ(histories.size(), 1u) << "removed and created again";
    EXPECT_EQ(summary(violations()), "");
}

// The matching keeps a fast record after a slow sample when the record's own position says the
// aircraft went that fast: 490 m from the 0 kt sample 9 s before is 106 kt, as the record says.
// Taken for repeats of the slow sample, a departure's airborne records at 106, 139 and 163 kt
// were all dropped, and nothing after the 0 kt record reached the aircraft.
TEST_F(RunwayRoll, AFastRecordThatItsPositionBacksIsNoRepeatOfASlowSample) {
    const std::uint32_t hex = 0x4A1010;
    traffic::lf_matchTrafficRecord(lf_runwayRecord(hex, "KLM610", 0.0, 0.0, 46.0));
    traffic::lf_matchTrafficRecord(lf_runwayRecord(hex, "KLM610", 6.0, 232.0, 0.0));
    ASSERT_EQ(traffic::g_liveAircraft.size(), 1u);
    const std::size_t queued = traffic::g_liveAircraft[0].samples.size();
    const double flown_m = 106.0 * 9.0 * core::kMetresPerNm / 3600.0;
    traffic::lf_matchTrafficRecord(lf_runwayRecord(hex, "KLM610", 15.0, 232.0 + flown_m, 106.0, 60.0, 1500.0));
    EXPECT_EQ(traffic::g_liveAircraft[0].samples.size(), queued + 1) << "dropped as a repeat";
    // A fast record whose position stays by the slow sample is still the feed's glitch.
    traffic::lf_matchTrafficRecord(lf_runwayRecord(0x4A1011, "KLM611", 0.0, 0.0, 0.0));
    ASSERT_EQ(traffic::g_liveAircraft.size(), 2u);
    traffic::lf_matchTrafficRecord(lf_runwayRecord(0x4A1011, "KLM611", 20.0, 10.0, 120.0));
    EXPECT_EQ(traffic::g_liveAircraft[1].samples.size(), 1u) << "a glitch taken";
}

// Across an outage of the service, the matching keeps a record whose speed jumped from the last
// sample's when the positions' mean speed over the gap is what an airliner's gain (5 kt/s at
// most) from the one to the other gives: standing at the runway, next seen 42 s later rolling at
// 142 kt 1.4 km down it, a departure went 64 kt on the mean. Nearer the standing 0 kt than the
// record's 142 kt, the record and the airborne ones after it up to 164 kt were dropped as
// repeats (the demo's TAP251). A record whose position does not back such a gain stays dropped.
TEST_F(RunwayRoll, ARollRecordAfterAnOutageThatAnAirlinersGainBacksIsNoRepeatOfAStandstill) {
    struct Case {
        std::uint32_t hexId;
        double cutRecord_m;  // along the runway, 42 s on
        bool taken;
    };
    const double rolled_m = 142.5 / 2.0 * 38.0 * core::kMetresPerNm / 3600.0;  // 4 s standing, then 3.75 kt/s
    for (const Case& c : {Case{0x4A1013, rolled_m, true}, Case{0x4A1014, 100.0, false}}) {
        traffic::g_liveAircraft.clear();
        traffic::lf_matchTrafficRecord(lf_runwayRecord(c.hexId, "KLM613", 0.0, 0.0, 0.0));
        ASSERT_EQ(traffic::g_liveAircraft.size(), 1u);
        traffic::lf_matchTrafficRecord(lf_runwayRecord(c.hexId, "KLM613", 42.0, c.cutRecord_m, 142.5));
        EXPECT_EQ(traffic::g_liveAircraft[0].samples.size(), c.taken ? 2u : 1u) << c.cutRecord_m << " m on";
    }
}

// An arrival whose records stop at 110 kt on its landing roll (an outage of the service, 25 s,
// the first answer after it 15 s late) and come back still rolling at 60 kt: with nothing
// queued, the aircraft slows down on the runway; once landed and slowed to a taxi, it never
// rolls faster than a taxi on that ground run again. It slowed to 31 kt and rolled on at 64 kt;
// in the demo such an arrival slowed to 1.5 kt on the runway, then accelerated along it to
// 61 kt, jumped 301 m in one frame and rolled on at 87 kt.
TEST_F(RunwayRoll, ALandedAircraftSlowedToATaxiNeverRollsFasterThanATaxiAgain) {
    constexpr int kOutage_s = 25;
    constexpr int kAnswerLate_s = 15;  // the first answer after the outage
    const double height_ft = 600.0;
    const double course_deg = 90.0;
    const core::Position start = core::gf_destinationPoint(
        {kFieldLat, kFieldLon}, (course_deg + 180.0) * core::kRadiansPerDegree, height_ft / std::tan(3.0 * core::kRadiansPerDegree));
    ScriptedFlight arrival;
    arrival.start = {.hexId = 0x4A1003, .callsign = "KLM603", .lat_deg = start.lat_deg,
                     .lon_deg = start.lon_deg, .alt_ft = kFieldElevation_ft + height_ft, .speed_kt = 140.0,
                     .track_deg = course_deg, .airborne = true, .origin = "EGLL", .destination = "EDXX"};
    const double sink_fpm = -140.0 * core::kFeetPerNm / 60.0 * std::tan(3.0 * core::kRadiansPerDegree);
    arrival.recordEvery_s = 2.0;
    arrival.stretches = {{height_ft / -sink_fpm * 60.0, course_deg, course_deg, 140, 135, sink_fpm, true},
                         {45, course_deg, course_deg, 130, 25, 0, false},
                         {10, course_deg, course_deg, 25, 15, 0, false},
                         {60, course_deg, course_deg, 15, 15, 0, false}};
    auto records = arrival.records();
    const auto touchdown = std::find_if(records.begin(), records.end(), [](const auto& r) { return !r.airborne; });
    ASSERT_NE(touchdown, records.end());
    const double outageFrom_s = touchdown->recordTime_s + 6.0;
    std::erase_if(records, [&](const feed::LiveTrafficRecord& r) {
        return r.recordTime_s >= outageFrom_s && r.recordTime_s < outageFrom_s + kOutage_s;
    });
    // The batches of the first 15 s after the outage come together, with the first answer.
    const int outageFromHand_s = static_cast<int>(std::lround(outageFrom_s - records.front().recordTime_s));
    handLate_ticks = [outageFromHand_s](int batch) {
        const int hand_s = batch * 2;
        const int answered_s = outageFromHand_s + kOutage_s + kAnswerLate_s;
        return hand_s >= outageFromHand_s + kOutage_s && hand_s < answered_s ? (answered_s - hand_s) * 100 : 0;
    };
    runTracks({records}, 150);
    takeAllOut();
    const auto histories = testsupport::gf_objectHistories(*link.sim);
    ASSERT_EQ(histories.size(), 1u) << "removed and created again";
    EXPECT_EQ(logText().find("jumped"), std::string::npos);
    // Each second on the ground after the touchdown: no faster than the slowest before it, or a taxi.
    double slowest_kt = 1e9;
    double worstGain_kt = 0.0;
    bool landed = false;
    for (const RollSecond& s : lf_rollSeconds(histories[0], checker)) {
        landed = landed || s.onGround;
        if (!landed || !s.onGround) continue;
        worstGain_kt = std::max(worstGain_kt, s.speed_kt - std::max(slowest_kt, 30.0));
        slowest_kt = std::min(slowest_kt, s.speed_kt);
    }
    EXPECT_LT(slowest_kt, 30.0) << "never slowed to a taxi";
    EXPECT_LE(worstGain_kt, 1.0) << "rolled faster again after slowing";
}

// A departure as the service gives it: it taxis east at 15 kt onto a runway heading north, rolls
// from a standstill gaining 3.75 kt/s, lifts off at 150 kt 40 s later and climbs at 2,500 ft/min,
// gaining 0.5 kt/s from 160 kt. An outage of the service cuts its records for 40 s from
// `outageFrom_s` after the roll began; the first answer after the outage comes on time. First
// seen after its roll began, it comes in the service's first answer (snapshots 6 s apart).
constexpr double kDepartureRollFrom_s = 60.0;  // after its first record
constexpr double kDepartureRoll_s = 40.0;
constexpr double kDepartureOutage_s = 40.0;

struct RollCutByAnOutage {
    const char* name;
    double outageFrom_s;
    double firstSeen_s = -kDepartureRollFrom_s;  // after the roll began
    const char* openFault = nullptr;
    double outage_s = kDepartureOutage_s;
};

void PrintTo(const RollCutByAnOutage& cut, std::ostream* os) { *os << cut.name; }

std::vector<feed::LiveTrafficRecord> lf_departureCutByAnOutage(std::uint32_t hexId, const std::string& callsign,
                                                               double outageFrom_s, double firstSeen_s,
                                                               double outage_s = kDepartureOutage_s) {
    std::vector<feed::LiveTrafficRecord> records;
    const double taxi_mps = 15.0 * core::kMetresPerNm / 3600.0;
    for (double t = kDepartureRollFrom_s + firstSeen_s; t <= 150.0; t += 2.0) {
        const double roll_s = t - kDepartureRollFrom_s;
        if (roll_s >= outageFrom_s && roll_s < outageFrom_s + outage_s) continue;
        if (roll_s < 0.0) {  // taxiing east onto the runway's start
            feed::LiveTrafficRecord r = lf_runwayRecord(hexId, callsign, t, 0.0, 15.0);
            r.lon_deg -= (-roll_s * taxi_mps) / (kRollMetresPerDegLat * std::cos(kFieldLat * core::kRadiansPerDegree));
            r.track_deg = 90.0;
            records.push_back(r);
        } else if (roll_s < kDepartureRoll_s) {
            const double speed_kt = 150.0 * roll_s / kDepartureRoll_s;
            records.push_back(lf_runwayRecord(hexId, callsign, t, speed_kt / 2.0 * roll_s * core::kMetresPerNm / 3600.0, speed_kt));
        } else {
            const double air_s = roll_s - kDepartureRoll_s;
            const double flown_m = (75.0 * kDepartureRoll_s + (160.0 + 0.25 * air_s) * air_s) * core::kMetresPerNm / 3600.0;
            records.push_back(lf_runwayRecord(hexId, callsign, t, flown_m, 160.0 + 0.5 * air_s,
                                              std::max(50.0, 2500.0 * air_s / 60.0), 2500.0));
        }
    }
    return records;
}

class RollCutByAnOutageTest : public RunwayRoll, public ::testing::WithParamInterface<RollCutByAnOutage> {};

// What a pilot holding short sees of a departure whose records an outage of the service cut as
// it rolled off or early on its roll, and that come back with it climbing away: it rolls on from
// where it was, gaining as an airliner does (5 kt within any second at most) and never braking,
// lifts off, climbs within an airliner's rates, and moves on from one frame to the next. Run to
// the first record after the outage at the leg's even pace, some 100 kt from a standstill, the
// motion left the vehicle that drives the aircraft on the ground (it gains as an airliner does)
// 300 m behind, and it was put on it, 300 m within one frame (the demo's TAP251: 302 m). First
// seen on its roll in the first answer, its records cut before its lift-off, it stood still at
// once at 135 kt as a taxi held in a silence; the vehicle braked at 7 kt/s (the demo's DLH150:
// 146 to 140.5 kt within a second), ran 300 m past it and was put back on it.
TEST_P(RollCutByAnOutageTest, RollsOnAsAnAirlinerAndNeverJumpsNorBrakes) {
    const RollCutByAnOutage& cut = GetParam();
    if (cut.openFault != nullptr) GTEST_SKIP() << "open fault: " << cut.openFault;
    const std::uint32_t hex = 0x4A1020;
    const std::string cs = "KLM620";
    bufferedStart = cut.firstSeen_s > -kDepartureRollFrom_s;
    runTracks({lf_departureCutByAnOutage(hex, cs, cut.outageFrom_s, cut.firstSeen_s, cut.outage_s)}, 210);
    takeAllOut();
    const auto histories = testsupport::gf_objectHistories(*link.sim);
    ASSERT_EQ(histories.size(), 1u) << "removed and created again";
    EXPECT_LE(lf_longestFrame_m(histories[0].points), 5.0) << "jumped within a frame";
    // Each second on the ground once it rolls at 40 kt, up to its lift-off: no slower than the second before.
    double worstFall_kt = 0.0;
    std::optional<double> before_kt;
    const auto seconds = lf_rollSeconds(histories[0], checker);
    for (const RollSecond& s : seconds) {
        if (!s.onGround) break;
        if (before_kt && *before_kt >= 40.0) worstFall_kt = std::max(worstFall_kt, *before_kt - s.speed_kt);
        before_kt = s.speed_kt;
    }
    EXPECT_LE(worstFall_kt, 0.5) << "braked on its take-off roll";
    EXPECT_TRUE(std::any_of(seconds.begin(), seconds.end(), [](const RollSecond& s) { return !s.onGround; })) << "never lifted off";
    EXPECT_EQ(summary(violations()), "");
}

// The demo's TAP251 as a pilot holding short sees it: a departure whose records stop 31 m before
// the runway, taxiing at 15 kt, runs on in the silence and is held 8 m before the runway's centre
// line; 42 s later its records come back rolling 1.4 km down the runway. It stops where it is
// held, and when its roll's records come back it sets off at once on a taxi's turn onto the
// runway and rolls from there. The vehicle that drives it on the ground braked only once the
// motion stood, ran 19 m past it, across the centre line; the motion pivoted 90° where it stood
// for 13 s while the vehicle waited, and the vehicle then turned onto the runway from beyond the
// centre line, 32 m beside it.
TEST_F(RunwayRoll, ADepartureHeldBeforeTheRunwayInASilenceTurnsOntoItAtOnceWhenItsRollComesBack) {
    const std::string cs = "KLM621";
    const double outageFrom_s = -2.0;
    runTracks({lf_departureCutByAnOutage(0x4A1021, cs, outageFrom_s, -kDepartureRollFrom_s)}, 140);
    takeAllOut();
    const auto histories = testsupport::gf_objectHistories(*link.sim);
    ASSERT_EQ(histories.size(), 1u);
    // The runway's centre line runs north through the field; the harness's clock is the feed's
    // records' time less the first record's.
    const double rollBack_s = kDepartureRollFrom_s + outageFrom_s + kDepartureOutage_s;
    const double cosLat = std::cos(kFieldLat * core::kRadiansPerDegree);
    const auto east_m = [&](const testsupport::TrajectoryPoint& p) { return (p.lon_deg - kFieldLon) * kRollMetresPerDegLat * cosLat; };
    const auto north_m = [&](const testsupport::TrajectoryPoint& p) { return (p.lat_deg - kFieldLat) * kRollMetresPerDegLat; };
    const testsupport::TrajectoryPoint* held = nullptr;
    std::optional<double> setOff_s;
    double farthestBeside_m = 0.0;
    for (const auto& p : histories[0].points) {
        const double t_s = static_cast<double>(p.time_us) * 1e-6;
        if (t_s <= rollBack_s) {
            held = &p;
            continue;
        }
        if (held == nullptr || !checker.onGround(histories[0], p)) break;
        if (!setOff_s && std::hypot(east_m(p) - east_m(*held), north_m(p) - north_m(*held)) > 1.0) setOff_s = t_s;
        farthestBeside_m = std::max(farthestBeside_m, std::fabs(east_m(p)));
    }
    ASSERT_NE(held, nullptr);
    EXPECT_LE(east_m(*held), 0.0) << "held across the runway's centre line";
    ASSERT_TRUE(setOff_s.has_value()) << "never set off";
    EXPECT_LE(*setOff_s, rollBack_s + 2.0) << "stood while its roll's records were back";
    EXPECT_LE(farthestBeside_m, 15.0) << "turned onto the runway far beside its centre line";
    EXPECT_EQ(summary(violations()), "");
}

// The demo's KLM1901 (a B77W, replayed from its served records): it taxis at 15 kt onto a
// runway 90° to its left; its records turn onto the runway at once (1.2 kt at the corner), then
// roll 8.7, 16.2 and 23.7 kt 2 s apart; an outage of the service cuts them for 32 s; they come
// back rolling at 144 kt 1.4 km down the runway, and climb away 2 s later. Stopped at the corner
// and turned where it stood, it came onto the runway's line some 10 s behind its records; the
// leg to the record 1.4 km on ran at its even 100 kt, and the vehicle that drives it on the
// ground, gaining as an airliner does, fell 300 m behind and was put on it within one frame.
TEST_F(RunwayRoll, ADepartureBehindItsRecordsAtTheRunwaysCornerRollsOnAsAnAirlinerWhenTheyComeBackFarDownIt) {
    const std::uint32_t hex = 0x4A1022;
    const std::string cs = "KLM622";
    // Seconds from the corner's record, metres north (down the runway) and east of the corner.
    struct Fact {
        double t_s, north_m, east_m, speed_kt, height_ft = 0.0, verticalRate_fpm = 0.0;
    };
    std::vector<Fact> facts;
    for (double t = -60.0; t < -1.0; t += 2.0) facts.push_back({t, 0.0, t * 15.0 * core::kMetresPerNm / 3600.0, 15.0});
    for (const Fact& f : {Fact{0.0, 0.0, 0.0, 1.2}, Fact{2.0, 5.1, 0.0, 8.71}, Fact{4.01, 17.9, 0.0, 16.22},
                          Fact{6.01, 38.5, 0.0, 23.72}, Fact{38.03, 1418.6, 0.0, 143.81}})
        facts.push_back(f);
    for (int i = 0; i < 25; ++i)  // climbing away at 2,500 ft/min, gaining 0.5 kt/s from 160 kt
        facts.push_back({40.03 + 2.0 * i, 1572.4 + 166.5 * i, 0.0, 160.18 + i, 50.0 + 83.3 * i, 2500.0});
    const double cosLat = std::cos(kFieldLat * core::kRadiansPerDegree);
    std::vector<feed::LiveTrafficRecord> records;
    for (const Fact& f : facts) {
        feed::LiveTrafficRecord r = lf_runwayRecord(hex, cs, 60.0 + f.t_s, f.north_m, f.speed_kt, f.height_ft, f.verticalRate_fpm);
        r.lon_deg += f.east_m / (kRollMetresPerDegLat * cosLat);
        r.track_deg = f.t_s < 0.0 ? 90.0 : 0.0;
        records.push_back(r);
    }
    runTracks({records}, 170);
    takeAllOut();
    const auto histories = testsupport::gf_objectHistories(*link.sim);
    ASSERT_EQ(histories.size(), 1u) << "removed and created again";
    EXPECT_LE(lf_longestFrame_m(histories[0].points), 5.0) << "jumped within a frame";
    EXPECT_EQ(summary(violations()), "");
}

// The demo's KLM195 (an E190) rolling out after its touchdown, slowing 1.8 kt/s: an outage of the
// service cuts its records at 68.6 kt; they come back 22 s later still on the runway at 28.3 kt
// 549 m on, slowing on to 20.9 kt, and turn off onto a taxiway 45° to the right at 15 kt. It
// rolls out as they do, never gaining, and turns off with them. The leg to the record back, slower
// than a roll's record, ran as a taxi's at its even 48 kt: the aircraft braked at once from 68.6
// to 39 kt, gained again to 48 kt and held it, came to the exit at 34 kt and swung 25 m wide of
// its records' turn.
TEST_F(RunwayRoll, ALandingRollCutByAnOutageRollsOutAsItsRecordsDoWhenTheyComeBackSlowOnTheRunway) {
    const std::uint32_t hex = 0x4A1023;
    const std::string cs = "KLM623";
    // Seconds from the last record before the cut, metres north (down the runway) and east of the
    // field, 3 km north of it (clear of the user's approach path).
    struct Fact {
        double t_s, north_m, east_m, speed_kt, track_deg = 0.0;
    };
    std::vector<Fact> facts{{-28.03, -1360.3, 0.0, 120.02}, {-22.03, -1006.8, 0.0, 109.02}, {-20.02, -896.2, 0.0, 105.34},
                            {-18.02, -789.4, 0.0, 101.66},  {-16.02, -686.6, 0.0, 97.99},   {-14.01, -587.5, 0.0, 94.32},
                            {-12.01, -492.3, 0.0, 90.65},   {-10.01, -400.8, 0.0, 86.98},   {-8.01, -313.0, 0.0, 83.31},
                            {-6.01, -229.1, 0.0, 79.64},    {-4.0, -148.9, 0.0, 75.97},     {-2.0, -72.6, 0.0, 72.30},
                            {0.0, 0.0, 0.0, 68.63},         {22.01, 548.7, 0.0, 28.27},     {24.02, 576.0, 0.0, 24.60},
                            {26.02, 599.4, 0.0, 20.93}};
    for (int i = 0; i < 20; ++i) facts.push_back({28.02 + 2.0 * i, 612.9 + 10.9 * i, 8.2 + 10.9 * i, 15.0, 45.0});
    const double cosLat = std::cos(kFieldLat * core::kRadiansPerDegree);
    std::vector<feed::LiveTrafficRecord> records;
    for (const Fact& f : facts) {
        feed::LiveTrafficRecord r = lf_runwayRecord(hex, cs, 60.0 + f.t_s, 3000.0 + f.north_m, f.speed_kt);
        r.lon_deg += f.east_m / (kRollMetresPerDegLat * cosLat);
        r.track_deg = f.track_deg;
        records.push_back(r);
    }
    runTracks({records}, 120);
    takeAllOut();
    const auto histories = testsupport::gf_objectHistories(*link.sim);
    ASSERT_EQ(histories.size(), 1u) << "removed and created again";
    // Each second on the runway, down to its exit's 30 kt: no faster than the second before.
    double worstGain_kt = 0.0;
    std::optional<double> before_kt;
    for (const RollSecond& s : lf_rollSeconds(histories[0], checker)) {
        if (before_kt && *before_kt < 30.0) break;
        if (before_kt) worstGain_kt = std::max(worstGain_kt, s.speed_kt - *before_kt);
        before_kt = s.speed_kt;
    }
    EXPECT_LE(worstGain_kt, 0.5) << "gained on its landing roll";
    EXPECT_EQ(summary(violations()), "");
}

INSTANTIATE_TEST_SUITE_P(Outages, RollCutByAnOutageTest,
                         ::testing::Values(RollCutByAnOutage{"AsItRollsOff", 2.0}, RollCutByAnOutage{"EarlyOnItsRoll", 8.0},
                                           RollCutByAnOutage{"NearItsLiftOffFirstSeenOnItsRoll", 38.0, 12.0},
                                           // The demo's TAP251: its records stop before the runway (31 m here) and
                                           // come back 42 s later one record before its lift-off.
                                           RollCutByAnOutage{"OnItsWayOntoTheRunway", -2.0},
                                           // At the runway's start on its centre line (0 kt, its nose still east
                                           // from its taxi) when its records stop, back 30 s later at 120 kt 1 km
                                           // down it.
                                           RollCutByAnOutage{"LinedUpBackRollingHalfWay", 0.5, -kDepartureRollFrom_s, nullptr,
                                                             30.0}),
                         [](const auto& info) { return std::string(info.param.name); });


// A departure whose records stop as it taxis east at 15 kt toward a runway heading north, at its
// corner or before it (an outage of the service), and come back rolling far down the runway,
// gaining 3.75 kt/s to 150 kt, then climbing away at 2,500 ft/min from 160 kt. Seconds from the
// corner's record (the taxi's records run up to `taxiUntil_s`), metres north (down the runway) and
// east of the corner.
struct RecordsBackFarDownTheRunway {
    const char* name;
    double taxiUntil_s;
    std::vector<std::array<double, 5>> atTheCorner;  // seconds, north, east, kt, track°
    double back_s, backNorth_m, back_kt;
    const char* openFault = nullptr;
};

void PrintTo(const RecordsBackFarDownTheRunway& c, std::ostream* os) { *os << c.name; }

std::vector<feed::LiveTrafficRecord> lf_recordsBackFarDownTheRunway(const RecordsBackFarDownTheRunway& c) {
    const std::uint32_t hex = 0x4A1030;
    const std::string cs = "KLM630";
    const double cosLat = std::cos(kFieldLat * core::kRadiansPerDegree);
    std::vector<feed::LiveTrafficRecord> records;
    const auto add = [&](double t_s, double north_m, double east_m, double speed_kt, double track_deg, double height_ft = 0.0) {
        feed::LiveTrafficRecord r = lf_runwayRecord(hex, cs, 60.0 + t_s, north_m, speed_kt, height_ft, height_ft > 0.0 ? 2500.0 : 0.0);
        r.lon_deg += east_m / (kRollMetresPerDegLat * cosLat);
        r.track_deg = track_deg;
        records.push_back(r);
    };
    for (double t = -60.0; t <= c.taxiUntil_s + 1e-6; t += 2.0) add(t, 0.0, t * 15.0 * core::kMetresPerNm / 3600.0, 15.0, 90.0);
    for (const auto& [t_s, north_m, east_m, speed_kt, track_deg] : c.atTheCorner) add(t_s, north_m, east_m, speed_kt, track_deg);
    double t = c.back_s, north_m = c.backNorth_m, speed_kt = c.back_kt, height_ft = 0.0;
    add(t, north_m, 0.0, speed_kt, 0.0);
    while (t < c.back_s + 60.0) {
        const double next_kt = height_ft > 0.0 ? speed_kt + 1.0 : speed_kt + 7.5;
        north_m += (speed_kt + next_kt) * core::kMetresPerNm / 3600.0;
        t += 2.0;
        speed_kt = height_ft == 0.0 && next_kt >= 150.0 ? 160.0 : next_kt;
        if (speed_kt >= 160.0) height_ft += 2500.0 / 30.0;
        add(t, north_m, 0.0, speed_kt, 0.0, std::max(height_ft > 0.0 ? 50.0 : 0.0, height_ft));
    }
    return records;
}

class RecordsBackFarDownTheRunwayTest : public RunwayRoll, public ::testing::WithParamInterface<RecordsBackFarDownTheRunway> {};

// What a pilot holding short sees once its roll's records are back: the aircraft sets off at once
// (within 2 s of their coming), rolls gaining as an airliner does and never slows once at 40 kt,
// lifts off at an airliner's speed, and climbs away behind its records (it cannot be where
// records that jumped 1.1-1.4 km on put it), never ahead of them; one object that never jumps,
// and every rule of the checker kept.
TEST_P(RecordsBackFarDownTheRunwayTest, SetsOffAtOnceAndRollsAndClimbsAwayAsAnAirlinerBehindThem) {
    const RecordsBackFarDownTheRunway& c = GetParam();
    if (c.openFault != nullptr) GTEST_SKIP() << "open fault: " << c.openFault;
    const std::vector<feed::LiveTrafficRecord> records = lf_recordsBackFarDownTheRunway(c);
    runTracks({records}, 170);
    takeAllOut();
    const auto histories = testsupport::gf_objectHistories(*link.sim);
    ASSERT_EQ(histories.size(), 1u) << "removed and created again";
    const auto& points = histories[0].points;
    EXPECT_LE(lf_longestFrame_m(points), 5.0) << "jumped within a frame";
    // The harness's clock is the records' time less the first record's; batches every 2 s.
    const double handedBack_s = std::ceil((60.0 + c.back_s) / 2.0 - 1e-9) * 2.0;
    const auto at = [&](double t_s) {
        const auto p = std::lower_bound(points.begin(), points.end(), t_s,
                                        [](const testsupport::TrajectoryPoint& q, double t) { return q.time_us * 1e-6 < t; });
        return p == points.end() ? points.back() : *p;
    };
    const auto metres = [](const testsupport::TrajectoryPoint& a, const testsupport::TrajectoryPoint& b) {
        return core::gf_distanceNm({a.lat_deg, a.lon_deg}, {b.lat_deg, b.lon_deg}) * core::kMetresPerNm;
    };
    const testsupport::TrajectoryPoint stood = at(handedBack_s);
    EXPECT_GT(metres(stood, at(handedBack_s + 2.0)), 1.0) << "stood still after its roll's records were back";
    // Each second from then on, up to the lift-off: no slower than the fastest before once at 40 kt.
    double worstFall_kt = 0.0;
    double fastest_kt = 0.0;
    std::optional<double> liftOff_kt;
    for (double t_s = handedBack_s + 1.0; t_s < points.back().time_us * 1e-6 && !liftOff_kt; t_s += 1.0) {
        const double speed_kt = metres(at(t_s - 1.0), at(t_s)) / core::kMetresPerNm * 3600.0;
        if (!checker.onGround(histories[0], at(t_s))) liftOff_kt = speed_kt;
        else if (fastest_kt >= 40.0) worstFall_kt = std::max(worstFall_kt, fastest_kt - speed_kt);
        fastest_kt = std::max(fastest_kt, speed_kt);
    }
    EXPECT_LE(worstFall_kt, 0.5) << "slowed on its take-off roll";
    ASSERT_TRUE(liftOff_kt.has_value()) << "never lifted off";
    EXPECT_GE(*liftOff_kt, 120.0) << "lifted off below an airliner's speed";
    // Where each airborne record is due (its time and the feed's delay), the aircraft is not ahead of it.
    double farthestAhead_m = 0.0;
    for (const feed::LiveTrafficRecord& r : records) {
        const double due_s = r.recordTime_s - records.front().recordTime_s + kFeedDelay_s;
        if (!r.airborne || due_s > points.back().time_us * 1e-6) continue;
        farthestAhead_m = std::max(farthestAhead_m, (at(due_s).lat_deg - r.lat_deg) * kRollMetresPerDegLat);
    }
    EXPECT_LE(farthestAhead_m, 0.0) << "ahead of its records in the air";
    EXPECT_EQ(summary(violations()), "");
}

INSTANTIATE_TEST_SUITE_P(
    Outages, RecordsBackFarDownTheRunwayTest,
    ::testing::Values(
        // Standing at the corner, lined up; back 38 s later at 144 kt 1.4 km down the runway.
        RecordsBackFarDownTheRunway{"RecordsStandAtTheCorner", -2.0, {{0.0, 0.0, 0.0, 1.2, 0.0}}, 38.0, 1418.6, 144.0},
        // Still taxiing 4 s (31 m) before the corner; back 38 s later at 144 kt 1.4 km on.
        RecordsBackFarDownTheRunway{"RecordsStop4sBeforeTheCorner", -4.0, {}, 34.0, 1418.6, 144.0},
        // Still taxiing 8 s (62 m) before the corner; back 38 s later at 130 kt 1.1 km on. Planned to
        // taxi on at 15 kt for 240 m down the runway before its roll, the aircraft was given a roll
        // start due after the record back; the records after it, bunched a tick apart, were run to
        // at 330 kt, and once off the ground it gained 9 kt/s to 259 kt, 900 m ahead of its records.
        RecordsBackFarDownTheRunway{"RecordsStop8sBeforeTheCorner", -8.0, {}, 30.0, 1100.0, 130.0},
        // At the corner at 5 kt, turned onto the runway: run on past that record along its nose,
        // east across the runway, it stood 8 m past the corner, turned onto the runway from there
        // and rolled 30 m beside its centre line, 25 m off its records' way.
        RecordsBackFarDownTheRunway{"RecordsTurnAtTheCornerAt5kt", -2.0, {{0.0, 0.0, 0.0, 5.0, 0.0}}, 38.0, 1418.6, 144.0},
        // At the corner at 15 kt, still on its taxiway's course across the runway.
        RecordsBackFarDownTheRunway{"RecordsReachTheCornerAt15kt", 0.0, {}, 38.0, 1418.6, 144.0,
                                    "nothing in its records shows the runway before its roll's come back, 8 s after it "
                                    "passed its last one: run on 23 m across the runway, it turns onto the runway 43 m "
                                    "beside its centre line and rolls 25 m off its records' way for 18 s"},
        // Mid-turn at 8 kt, 45° round: run on along its nose, it crossed the runway's line and stood
        // 10 m beyond it 2.7 s after its roll's records were back.
        RecordsBackFarDownTheRunway{"RecordsStopMidTurn", -2.0, {{0.0, 3.0, -3.0, 8.0, 45.0}}, 38.0, 1418.6, 144.0},
        // Standing at the corner, lined up; back 27 s later at 100 kt 0.8 km on, before the aircraft
        // got to the corner. The leg from the corner to that record ran as a taxi's at its even
        // 57 kt; the vehicle driving it, gaining as an airliner does, came up with it at 71 kt and
        // slowed to 67 kt for 10 s on its roll before it gained again.
        RecordsBackFarDownTheRunway{"RecordsBackBeforeItReachesTheCorner", -2.0, {{0.0, 0.0, 0.0, 1.2, 0.0}}, 27.0, 800.0, 100.0},
        // The demo's KLM1901: still taxiing 46 m before the corner; back 22 s later at 63 kt, 274 m
        // down the runway.
        RecordsBackFarDownTheRunway{"RecordsStop6sBeforeTheCornerBackSoonAt63kt", -6.0, {}, 16.0, 274.0, 63.2},
        // The demo's TAP251: still taxiing 230 m before the corner; back 32 s later setting off on
        // the runway at 11 kt.
        RecordsBackFarDownTheRunway{"RecordsStop30sBeforeTheCornerBackSettingOff", -30.0, {}, 2.0, 5.0, 11.3}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace traffictest

// A landing roll cut by an outage of the service: the demo's E11 arrival loses its records on the
// runway at some 70 kt and gets them back 30 s later taxiing off it, as the demo's DAL1201 (an
// A333 cut at 71.6 kt, back 32 s later on a taxiway 470 m on). Its records silent, the aircraft
// rolls out as they were rolling out and goes on down the runway toward its exit: it braked to a
// stop on the runway within 12 s, stood there, then taxied down the runway at 15 kt far behind
// its records until a departure rolled through it at 140 kt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "motion_scenario.h"
#include "standin_records.h"

namespace traffictest {
namespace {

constexpr double kOutage_s = 30.0;
constexpr double kOffTheRunway_deg = 5.0;   // its nose off the runway's direction: turning off
constexpr double kCrawl_kt = 10.0;          // slower on the runway: held up on it
constexpr double kStanding_kt = 2.0;
constexpr double kTaxisOffAt_kt = 30.0;    // faster, an airliner keeps to the runway's line

struct RollOutMeasures {
    double crawlOnRunway_s = 0.0;     // below a crawl on the runway, from the touchdown until it turns off
    double standingOnRunway_s = 0.0;  // standing there
    double regained_kt = 0.0;         // gained back above a taxi once slowed below it
    double behind_m = 0.0;            // the most it lags where its records are, once they are back
};

class LandingRollOutage : public MotionScenario {
protected:
    // The speed over the half second up to point i (knots).
    static double speedAt_kt(const std::vector<testsupport::TrajectoryPoint>& p, std::size_t i) {
        return core::gf_distanceNm({p[i - 50].lat_deg, p[i - 50].lon_deg}, {p[i].lat_deg, p[i].lon_deg}) /
               (static_cast<double>(p[i].time_us - p[i - 50].time_us) / 3.6e9);
    }

    // Where the records put it at a feed time: between the two records around it.
    static core::Position recordsAt(const std::vector<feed::LiveTrafficRecord>& records, double time_s) {
        for (std::size_t i = 1; i < records.size(); ++i) {
            if (records[i].recordTime_s < time_s) continue;
            const auto& a = records[i - 1];
            const auto& b = records[i];
            const double share = (time_s - a.recordTime_s) / (b.recordTime_s - a.recordTime_s);
            return {a.lat_deg + share * (b.lat_deg - a.lat_deg), a.lon_deg + share * (b.lon_deg - a.lon_deg)};
        }
        return {records.back().lat_deg, records.back().lon_deg};
    }

    RollOutMeasures measure(const std::vector<feed::LiveTrafficRecord>& records, double back_s) {
        const auto histories = testsupport::gf_objectHistories(*link.sim);
        RollOutMeasures m;
        if (histories.size() != 1U) {
            ADD_FAILURE() << histories.size() << " objects";
            return m;
        }
        const auto& p = histories.front().points;
        const double start_s = records.front().recordTime_s;
        bool landed = false, turnedOff = false;
        double touchdown_rad = 0.0, slowest_kt = 1e9;
        for (std::size_t i = 50; i < p.size(); i += 10) {
            const double kt = speedAt_kt(p, i);
            if (!landed && p[i].alt_ft < kFieldElevation_ft + 15.0 && kt > 60.0) {
                landed = true;
                touchdown_rad = p[i].heading_rad;
            }
            if (!landed) continue;
            turnedOff = turnedOff || std::fabs(std::remainder(p[i].heading_rad - touchdown_rad, core::kTwoPi)) >
                                         kOffTheRunway_deg * core::kRadiansPerDegree;
            if (!turnedOff && kt < kCrawl_kt) m.crawlOnRunway_s += 0.1;
            if (!turnedOff && kt < kStanding_kt) m.standingOnRunway_s += 0.1;
            slowest_kt = std::min(slowest_kt, kt);
            if (slowest_kt < 30.0) m.regained_kt = std::max(m.regained_kt, kt - std::max(slowest_kt, 30.0));
            // The feed's time shown now: each record is due the feed's delay after its time.
            const double feed_s = start_s + static_cast<double>(p[i].time_us) / 1e6 - kFeedDelay_s;
            if (feed_s >= back_s && feed_s <= back_s + 20.0)
                m.behind_m = std::max(m.behind_m, core::gf_distanceNm({p[i].lat_deg, p[i].lon_deg}, recordsAt(records, feed_s)) *
                                                      core::kMetresPerNm);
        }
        EXPECT_TRUE(landed);
        return m;
    }
};

class LandingRollThroughAnOutage : public LandingRollOutage, public ::testing::WithParamInterface<double> {};

// The stand-in's records brake at 3.7 kt/s from 130 kt at the touchdown and turn off at 28 s;
// the outage cuts them from 16 or 18 s (the last record before it at 79 or 71 kt) for 30 s, and
// they come back past the exit's two turns. The aircraft braked at 7 kt/s to 9 kt, crawled on
// the runway for 6-7 s and was up to 200 m behind its records once they were back.
TEST_P(LandingRollThroughAnOutage, RollsOutTowardItsExitInsteadOfStoppingOnTheRunway) {
    const int seconds = 150;
    const auto records = gf_demoArrivalCutOnItsRoll(seconds, GetParam(), kOutage_s);
    // The first record after the gap: the one more than a record's interval after the one before.
    const auto last = std::adjacent_find(records.begin(), records.end(), [](const auto& a, const auto& b) {
        return b.recordTime_s - a.recordTime_s > 10.0;
    });
    ASSERT_NE(last, records.end());
    const auto back = last + 1;
    std::printf("  last record before the outage at %.1f kt, first after it at %.1f kt on %.0f°\n",
                last->groundSpeed_kt, back->groundSpeed_kt, back->track_deg);
    runTracks({records}, seconds);
    takeAllOut();
    const RollOutMeasures m = measure(records, back->recordTime_s);
    std::printf("  %.1f s below %.0f kt on the runway, regained %.1f kt, %.0f m behind its records once back\n",
                m.crawlOnRunway_s, kCrawl_kt, m.regained_kt, m.behind_m);
    EXPECT_LE(m.crawlOnRunway_s, 0.5);
    EXPECT_LE(m.regained_kt, 2.0);
    EXPECT_LE(m.behind_m, 150.0);
    EXPECT_EQ(summary(checker.check(testsupport::gf_objectHistories(*link.sim))), "");
}

INSTANTIATE_TEST_SUITE_P(Outages, LandingRollThroughAnOutage, ::testing::Values(16.0, 18.0));

// The demo's DAL1201 as the service served it (moved to the test field): its approach, its
// landing roll slowing at 1.8 kt/s to a last record at 71.6 kt, 32 s of silence, then records
// taxiing at 15 kt on a taxiway 283°, 690 m down the runway and off it. Its records silent, it
// stopped on the runway 210 m on, stood, and when they came back crept at 15 kt down the runway
// 470 m behind them.
struct ServedRecord {
    double time_s, lat_deg, lon_deg, height_ft, speed_kt, track_deg, verticalRate_fpm;
    bool airborne;
};

constexpr ServedRecord kDal1201[] = {
    {-24.0, 52.3128771, 4.8005100, 347, 150.00, 238.00, -800, true},
    {-18.0, 52.3106691, 4.7947313, 267, 150.00, 238.00, -800, true},
    {-12.0, 52.3084611, 4.7889527, 188, 150.00, 238.00, -800, true},
    {-6.0, 52.3062531, 4.7831741, 108, 150.00, 238.00, -800, true},
    {0.0, 52.3040451, 4.7773954, 29, 150.00, 238.00, -800, true},
    {2.0, 52.3033073, 4.7754643, 2, 150.00, 238.00, -800, true},
    {4.0, 52.3026683, 4.7737921, 0, 126.64, 238.00, 0, false},
    {6.0, 52.3020555, 4.7721882, 0, 122.97, 238.00, 0, false},
    {8.0, 52.3014606, 4.7706314, 0, 119.30, 238.00, 0, false},
    {10.0, 52.3008837, 4.7691217, 0, 115.63, 238.00, 0, false},
    {12.0, 52.3003248, 4.7676587, 0, 111.96, 238.00, 0, false},
    {14.0, 52.2997833, 4.7662418, 0, 108.28, 238.00, 0, false},
    {16.0, 52.2992603, 4.7648729, 0, 104.61, 238.00, 0, false},
    {18.0, 52.2987556, 4.7635520, 0, 100.94, 238.00, 0, false},
    {20.0, 52.2982688, 4.7622780, 0, 97.27, 238.00, 0, false},
    {22.0, 52.2978001, 4.7610514, 0, 93.60, 238.00, 0, false},
    {24.0, 52.2973495, 4.7598720, 0, 89.93, 238.00, 0, false},
    {26.0, 52.2969169, 4.7587398, 0, 86.26, 238.00, 0, false},
    {28.0, 52.2965022, 4.7576545, 0, 82.59, 238.00, 0, false},
    {30.0, 52.2961056, 4.7566166, 0, 78.92, 238.00, 0, false},
    {32.0, 52.2957270, 4.7556258, 0, 75.25, 238.00, 0, false},
    {34.0, 52.2953665, 4.7546822, 0, 71.58, 238.00, 0, false},
    {66.1, 52.2922667, 4.7459812, 0, 15.00, 283.00, 0, false},
    {68.1, 52.2922980, 4.7457597, 0, 15.00, 283.00, 0, false},
    {70.1, 52.2923292, 4.7455382, 0, 15.00, 283.00, 0, false},
    {72.1, 52.2923605, 4.7453167, 0, 15.00, 283.00, 0, false},
    {74.1, 52.2923918, 4.7450953, 0, 15.00, 283.00, 0, false},
    {76.1, 52.2924230, 4.7448738, 0, 15.00, 283.00, 0, false},
    {78.1, 52.2924543, 4.7446523, 0, 15.00, 283.00, 0, false},
    {80.1, 52.2924856, 4.7444309, 0, 15.00, 283.00, 0, false},
    {82.1, 52.2925169, 4.7442095, 0, 15.00, 283.00, 0, false},
    {84.1, 52.2925481, 4.7439880, 0, 15.00, 283.00, 0, false},
    {86.1, 52.2925794, 4.7437665, 0, 15.00, 283.00, 0, false},
    {88.1, 52.2926107, 4.7435450, 0, 15.00, 283.00, 0, false},
    {90.1, 52.2926420, 4.7433236, 0, 15.00, 283.00, 0, false},
};

// Served records moved to the test field, the one at `origin` on the field's centre, the shape
// kept (east metres as they were).
struct ServedFlight {
    std::uint32_t hexId;
    const char* callsign;
    core::Position origin;
};

std::vector<feed::LiveTrafficRecord> lf_onTheTestField(const ServedFlight& flight, const std::vector<ServedRecord>& served) {
    const double eastScale =
        std::cos(flight.origin.lat_deg * core::kRadiansPerDegree) / std::cos(kFieldLat * core::kRadiansPerDegree);
    std::vector<feed::LiveTrafficRecord> records;
    for (const ServedRecord& r : served) {
        records.push_back(gf_record({.hexId = flight.hexId, .callsign = flight.callsign, .model = "B738",
                                     .time_s = 1.7e9 + 100.0 + r.time_s, .lat_deg = kFieldLat + r.lat_deg - flight.origin.lat_deg,
                                     .lon_deg = kFieldLon + (r.lon_deg - flight.origin.lon_deg) * eastScale,
                                     .alt_ft = r.airborne ? kFieldElevation_ft + r.height_ft : 0.0, .speed_kt = r.speed_kt,
                                     .track_deg = r.track_deg, .airborne = r.airborne, .origin = "EGLL",
                                     .destination = "EDXX"}));
        records.back().verticalRate_fpm = r.verticalRate_fpm;
    }
    return records;
}

std::vector<feed::LiveTrafficRecord> lf_dal1201OnTheTestField() {
    return lf_onTheTestField({0x484a10, "KLM1201", {52.2953665, 4.7546822}}, {std::begin(kDal1201), std::end(kDal1201)});
}

TEST_F(LandingRollOutage, TheDemosArrivalNeverStandsOnTheRunway) {
    handEvery_s = 2.0;
    const auto records = lf_dal1201OnTheTestField();
    runTracks({records}, 140);
    EXPECT_NE(logText().find("KLM1201  landed"), std::string::npos);
    takeAllOut();
    const RollOutMeasures m = measure(records, 1.7e9 + 166.1);
    std::printf("  %.1f s standing and %.1f s below %.0f kt on the runway, regained %.1f kt, %.0f m behind its records once back\n",
                m.standingOnRunway_s, m.crawlOnRunway_s, kCrawl_kt, m.regained_kt, m.behind_m);
    EXPECT_LE(m.standingOnRunway_s, 0.0);
    EXPECT_LE(m.regained_kt, 2.0);
    EXPECT_EQ(summary(checker.check(testsupport::gf_objectHistories(*link.sim))), "");
}

// Its records back taxiing at 15 kt off the runway 690 m on, the aircraft (rolling out at 60 kt,
// 470 m before the exit) rolls on down the runway, slowing evenly, to where the records' way leaves
// it, turns off there and catches up: its turn-off was timed as one curve from where it rolled at
// the records' 15 kt; it braked at 4-6 kt/s to 6 kt and crept on down the runway at 15 kt, 180 m
// behind them.
TEST_F(LandingRollOutage, TheDemosArrivalRunsOnToItsExitAndCatchesUp) {
    handEvery_s = 2.0;
    const auto records = lf_dal1201OnTheTestField();
    runTracks({records}, 140);
    takeAllOut();
    const RollOutMeasures m = measure(records, 1.7e9 + 166.1);
    EXPECT_LE(m.crawlOnRunway_s, 2.0);  // its turn off at 8 kt
    EXPECT_LE(m.behind_m, 60.0);
}

// The demo's KLM1366 (an E190, here a B738) as the service served it in a replay: it touches
// down at 122 kt and brakes at 3.7 kt/s, its records 6 s apart; an outage cuts them at 78 kt on
// the runway; they come back 54 s later taxiing at 30 kt on 38.6°, 390 m away on a taxiway 350 m
// right of the runway's line, heading back up beside it. In other replays it was first seen on
// its roll (the service's first answer), or a record of its exit, 94 m right of the runway 480 m
// on at 30 kt, came between. An airliner rolls out along the runway, leaves it only at a taxi's
// speed and never taxis faster again.
struct ServedKlm1366 {
    const char* name;
    double firstSeen_s;     // its records from this one on
    bool recordBeforeTheCut;  // one more of its roll, at 71 kt, 2 s after the 78 kt one
    bool recordOnItsExit;
    // As in a replay whose service could not be reached at first: a record of its 45° rapid exit
    // came between, 66 m right of the runway's line 469 m on at 30 kt on 283°, and the first
    // answer came this long late, so that the aircraft ran late on its roll (it flew its
    // approach fast to catch up and rolled at 100-114 kt where its records rolled at 78).
    bool recordOnItsRapidExit = false;
    double firstAnswerLate_s = 0.0;
};

void PrintTo(const ServedKlm1366& c, std::ostream* os) { *os << c.name; }

constexpr ServedRecord kKlm1366[] = {
    {-24.0, 52.3157109, 4.8079215, 430, 150.00, 238.00, -800, true},
    {-18.0, 52.3135029, 4.8021429, 350, 150.00, 238.00, -800, true},
    {-12.0, 52.3112949, 4.7963643, 270, 150.00, 238.00, -800, true},
    {-6.0, 52.3090869, 4.7905857, 190, 150.00, 238.00, -800, true},
    {0.0, 52.3068789, 4.7848071, 110, 150.00, 238.00, -800, true},
    {6.0, 52.3046709, 4.7790285, 30, 150.00, 238.00, -800, true},
    {12.0, 52.3025877, 4.7735765, 0, 122.19, 238.00, 0, false},
    {18.0, 52.3009509, 4.7692928, 0, 100.19, 238.00, 0, false},
    {24.0, 52.2996380, 4.7658567, 0, 78.19, 238.00, 0, false},
};
constexpr ServedRecord kKlm1366BeforeTheCut{26.0, 52.2992715, 4.7648975, 0, 70.84, 238.00, 0, false};
constexpr ServedRecord kKlm1366OnItsExit{48.0, 52.2980704, 4.7591534, 0, 30.00, 327.99, 0, false};
constexpr ServedRecord kKlm1366OnItsRapidExit{46.0, 52.2979154, 4.7594886, 0, 30.00, 283.00, 0, false};
constexpr ServedRecord kKlm1366Back{78.1, 52.3015418, 4.7610968, 0, 30.00, 38.62, 0, false};
constexpr double kKlm1366StepNorth_deg = 0.0002172, kKlm1366StepEast_deg = 0.0002838;  // 2 s at 30 kt on 38.62°

std::vector<feed::LiveTrafficRecord> lf_klm1366OnTheTestField(const ServedKlm1366& c) {
    std::vector<ServedRecord> served;
    for (const ServedRecord& r : kKlm1366)
        if (r.time_s >= c.firstSeen_s) served.push_back(r);
    if (c.recordBeforeTheCut) served.push_back(kKlm1366BeforeTheCut);
    if (c.recordOnItsExit) served.push_back(kKlm1366OnItsExit);
    if (c.recordOnItsRapidExit) served.push_back(kKlm1366OnItsRapidExit);
    for (int i = 0; i <= 20; ++i) {
        ServedRecord r = kKlm1366Back;
        r.time_s += 2.0 * i;
        r.lat_deg += kKlm1366StepNorth_deg * i;
        r.lon_deg += kKlm1366StepEast_deg * i;
        served.push_back(r);
    }
    // Its 78 kt record on the field's centre.
    return lf_onTheTestField({0x484a13, "KLM1366", {52.2996380, 4.7658567}}, served);
}

class LandingRollBackOnATaxiway : public LandingRollOutage, public ::testing::WithParamInterface<ServedKlm1366> {};

// Before: led straight at its record 94 m right of the runway it swerved 11° off the runway at
// 78 kt; first seen on its roll it taxied to its records at 64 kt, and, its roll's last leg timed
// from where it stood to a record 650 m off, ran at 550 kt and was put back 300 m in a frame.
TEST_P(LandingRollBackOnATaxiway, RollsOutAlongTheRunwayAndLeavesItAtATaxisSpeed) {
    handEvery_s = 2.0;
    if (const int late_ticks = static_cast<int>(std::lround(GetParam().firstAnswerLate_s * 100.0)); late_ticks > 0)
        handLate_ticks = [late_ticks](int batch) { return batch == 0 ? late_ticks : 0; };
    runTracks({lf_klm1366OnTheTestField(GetParam())}, 170);
    takeAllOut();
    const auto histories = testsupport::gf_objectHistories(*link.sim);
    ASSERT_EQ(histories.size(), 1U) << "removed and created again";
    const auto& p = histories.front().points;
    // The runway's line: through its 78 kt record (the field's centre) on 238°. Until it first
    // slows to a taxi's speed it rolls along that line; after, it never gains above that speed.
    const double runway_rad = 238.0 * core::kRadiansPerDegree;
    const double cosLat = std::cos(kFieldLat * core::kRadiansPerDegree);
    double widest_m = 0.0, offTheNose_deg = 0.0, slowest_kt = 1e9, regained_kt = 0.0;
    bool landed = false;
    for (std::size_t i = 50; i < p.size(); i += 5) {
        const double kt = speedAt_kt(p, i);
        landed = landed || (p[i].alt_ft < kFieldElevation_ft + 15.0 && kt > 60.0);
        if (!landed) continue;
        slowest_kt = std::min(slowest_kt, kt);
        if (slowest_kt <= kTaxisOffAt_kt) {
            regained_kt = std::max(regained_kt, kt - kTaxisOffAt_kt);
            continue;
        }
        const double east_m = (p[i].lon_deg - kFieldLon) * 60.0 * core::kMetresPerNm * cosLat;
        const double north_m = (p[i].lat_deg - kFieldLat) * 60.0 * core::kMetresPerNm;
        widest_m = std::max(widest_m, std::fabs(north_m * std::sin(runway_rad) - east_m * std::cos(runway_rad)));
        offTheNose_deg = std::max(offTheNose_deg, std::fabs(std::remainder(p[i].heading_rad - runway_rad, core::kTwoPi)) /
                                                      core::kRadiansPerDegree);
    }
    EXPECT_TRUE(landed);
    EXPECT_LE(widest_m, 3.0) << "left the runway's line faster than a taxi";
    EXPECT_LE(offTheNose_deg, 3.0) << "turned off the runway faster than a taxi";
    EXPECT_LE(regained_kt, 2.0) << "taxied faster than a taxi after its landing roll";
    EXPECT_EQ(summary(checker.check(histories)), "");
}

INSTANTIATE_TEST_SUITE_P(
    Outages, LandingRollBackOnATaxiway,
    ::testing::Values(ServedKlm1366{"FromItsApproach", -24.0, false, false},
                      ServedKlm1366{"FromItsApproachARecordOnItsExit", -24.0, false, true},
                      ServedKlm1366{"FromItsApproachARecordMoreOfItsRoll", -24.0, true, false},
                      ServedKlm1366{"FirstSeenOnItsRoll", 12.0, false, false},
                      ServedKlm1366{"FirstSeenOnItsRollARecordOnItsExit", 12.0, false, true},
                      ServedKlm1366{"FirstSeenOnItsRollARecordMoreOfItsRoll", 12.0, true, false},
                      ServedKlm1366{"FirstSeenLateOnItsRollARecordOnItsExit", 18.0, false, true},
                      ServedKlm1366{"FromItsApproachARecordOnARapidExit", 0.0, false, false, true},
                      ServedKlm1366{"FromItsApproachRunningLateARecordOnARapidExit", 0.0, false, false, true, 12.0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace traffictest

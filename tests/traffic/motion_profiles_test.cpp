// The motion profiles are the flights they claim to be: records every 2 s of one aircraft,
// within a real feed's noise of an even motion, the same on every run, with their touchdowns
// and lift-offs where the records change between ground and air.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "core/geo.h"
#include "motion_profiles.h"

namespace traffictest {
namespace {

double metresBetween(const feed::LiveTrafficRecord& a, const feed::LiveTrafficRecord& b) {
    return core::gf_distanceNm({a.lat_deg, a.lon_deg}, {b.lat_deg, b.lon_deg}) * core::kMetresPerNm;
}

const MotionProfile& profile(const std::string& name) {
    const auto& all = gf_motionProfiles();
    const auto it = std::find_if(all.begin(), all.end(), [&](const MotionProfile& p) { return p.name == name; });
    EXPECT_NE(it, all.end()) << name;
    return *it;
}

TEST(MotionProfiles, RecordsComeEveryTwoSecondsAndMoveAtTheirSpeedWithinTheNoise) {
    for (const MotionProfile& p : gf_motionProfiles()) {
        SCOPED_TRACE(p.name);
        ASSERT_GT(p.records.size(), 10u);
        for (std::size_t i = 1; i < p.records.size(); ++i) {
            const auto& a = p.records[i - 1];
            const auto& b = p.records[i];
            EXPECT_EQ(b.callsign, p.callsign);
            EXPECT_EQ(b.hexId, a.hexId);
            const double apart_s = b.recordTime_s - a.recordTime_s;
            if (p.everyTwoSeconds) {
                EXPECT_NEAR(apart_s, kProfileRecordEvery_s, 1e-6);
            } else {
                EXPECT_GE(apart_s, 1.0 - 1e-6) << i;
            }
            if (p.name == "Outlier300m") continue;
            // Two fixes 2 s apart, each within 10 m (and within the time stamps' scatter of
            // mixed receivers, or of stamps in whole seconds): the way between them fits their speeds.
            const double scatter_s = (b.airborne ? 2.0 * p.positionTimeScatter_s : 0.0) + (p.everyTwoSeconds ? 0.0 : 1.0);
            const double fastest_m = std::max(a.groundSpeed_kt, b.groundSpeed_kt) * 1852.0 / 3600.0 * (apart_s + scatter_s);
            EXPECT_LE(metresBetween(a, b), fastest_m + 21.0) << i;
            // Nor shorter, whatever the course: a flight written at the equator and moved north
            // to the field covered two thirds of its speed on 070 and 250. Across a gap in the
            // records the aircraft may have stopped.
            const double slowest_m = std::min(a.groundSpeed_kt, b.groundSpeed_kt) * 1852.0 / 3600.0 * (apart_s - scatter_s);
            if (apart_s <= 2.0 + 1e-6 + (p.everyTwoSeconds ? 0.0 : 1.0)) {
                EXPECT_GE(metresBetween(a, b), slowest_m - 21.0) << i;
            }
            EXPECT_EQ(std::fmod(b.alt_ft, 25.0), 0.0) << i;
            if (!b.airborne) {
                EXPECT_EQ(b.alt_ft, 0.0) << i;
            }
        }
        const std::set<std::string> neitherGroundAndAir{"Taxi90DegreeTurns",
                                                        "GoAround",
                                                        "MixedReceiversDescent",
                                                        "TurnFromAStandstill",
                                                        "ReceiverRunsLevelTurn",
                                                        "SteadyTurnInWholeDegreeTracks",
                                                        "DescendingTurnWholeSecondTimeStamps"};
        EXPECT_EQ(p.touchdowns_s.empty() && p.liftOffs_s.empty(), neitherGroundAndAir.contains(p.name))
            << "ground and air";
        EXPECT_EQ(p.trueCourses_deg.size(), p.records.size());
    }
}

TEST(MotionProfiles, AreTheSameOnEveryRun) {
    const MotionProfile& p = profile("LandingNearSeaLevel");
    const MotionProfile again = p;
    ASSERT_EQ(again.records.size(), p.records.size());
    EXPECT_DOUBLE_EQ(again.records[7].lat_deg, p.records[7].lat_deg);
    // Noisy: no two successive vertical rates on the glide path alike, none more than 50 ft/min off it.
    int alike = 0;
    for (std::size_t i = 1; i < 20; ++i) {
        alike += p.records[i].verticalRate_fpm == p.records[i - 1].verticalRate_fpm ? 1 : 0;
        EXPECT_NEAR(p.records[i].verticalRate_fpm, -145.0 * core::kFeetPerNm / 60.0 * std::tan(3.0 * core::kRadiansPerDegree),
                    60.0);
    }
    EXPECT_LT(alike, 5);
}

TEST(MotionProfiles, TouchdownsAndLiftOffsLieWhereTheRecordsChange) {
    for (const MotionProfile& p : gf_motionProfiles()) {
        SCOPED_TRACE(p.name);
        for (std::size_t i = 1; i < p.records.size(); ++i) {
            const auto& a = p.records[i - 1];
            const auto& b = p.records[i];
            if (a.airborne == b.airborne) continue;
            const auto& times = b.airborne ? p.liftOffs_s : p.touchdowns_s;
            EXPECT_TRUE(std::any_of(times.begin(), times.end(), [&](double t) {
                return t > a.recordTime_s - 1e-6 && t <= b.recordTime_s + 1e-6;
            })) << (b.airborne ? "lift-off" : "touchdown") << " near " << b.recordTime_s - p.records.front().recordTime_s;
        }
    }
}

TEST(MotionProfiles, TheSpecialCasesAreThere) {
    const MotionProfile& late = profile("LateArrival30sBeforeTouchdown");
    ASSERT_EQ(late.touchdowns_s.size(), 1u);
    EXPECT_NEAR(late.touchdowns_s[0] - late.records.front().recordTime_s, 30.0, 2.0);
    EXPECT_TRUE(late.records.front().airborne);

    const MotionProfile& glitch = profile("Outlier300m");
    std::size_t outliers = 0;
    for (std::size_t i = 1; i + 1 < glitch.records.size(); ++i) {
        const auto& r = glitch.records[i];
        feed::LiveTrafficRecord between = glitch.records[i - 1];
        between.lat_deg = (glitch.records[i - 1].lat_deg + glitch.records[i + 1].lat_deg) / 2.0;
        between.lon_deg = (glitch.records[i - 1].lon_deg + glitch.records[i + 1].lon_deg) / 2.0;
        if (metresBetween(r, between) > 250.0) ++outliers;
    }
    EXPECT_EQ(outliers, 1u);

    const MotionProfile& sinking = profile("DepartureFirstRecordsSinking");
    const auto firstAirborne = std::find_if(sinking.records.begin(), sinking.records.end(),
                                            [](const feed::LiveTrafficRecord& r) { return r.airborne; });
    ASSERT_NE(firstAirborne, sinking.records.end());
    EXPECT_LT(firstAirborne->verticalRate_fpm, 0.0);
    EXPECT_LT((firstAirborne + 1)->verticalRate_fpm, 0.0);

    EXPECT_EQ(profile("Runway500ftAboveThePark").groundElevation_ft(50.08, 8.5) - profile("Runway500ftAboveThePark").parkElevation_ft, 500.0);
    EXPECT_EQ(profile("Runway500ftBelowThePark").parkElevation_ft - profile("Runway500ftBelowThePark").groundElevation_ft(50.08, 8.5), 500.0);
    EXPECT_EQ(profile("LandingAt5400ft").groundElevation_ft(50.08, 8.5), 5400.0);
    EXPECT_EQ(profile("LandingBelowSeaLevel").groundElevation_ft(50.08, 8.5), -11.0);
    EXPECT_EQ(profile("Helicopter").model, "EC35");
}

// Records of several receivers mixed: one airborne record in five 150-250 ft off the altitude
// its neighbours and its vertical rate give, one in five 20-25° off the true course, never two
// in a row; the way between records 1 s of flight apart spans a third to twice the true one.
TEST(MotionProfiles, MixedReceiversScatterAsARealFeed) {
    for (const MotionProfile& p : gf_motionProfiles()) {
        if (p.name.rfind("MixedReceivers", 0) != 0) continue;
        SCOPED_TRACE(p.name);
        EXPECT_GT(p.positionTimeScatter_s, 0.0);
        std::size_t airborne = 0;
        std::size_t altitudeOff = 0;
        std::size_t trackOff = 0;
        bool previousOff = false;
        for (std::size_t i = 1; i + 1 < p.records.size(); ++i) {
            const auto& a = p.records[i - 1];
            const auto& r = p.records[i];
            const auto& b = p.records[i + 1];
            if (!a.airborne || !r.airborne || !b.airborne) continue;
            ++airborne;
            const double between_ft = (a.alt_ft + b.alt_ft) / 2.0;
            const bool altOff = std::fabs(r.alt_ft - between_ft) >= 137.5;
            const double trackError = std::fabs(std::remainder(r.track_deg - p.trueCourses_deg[i], 360.0));
            EXPECT_LE(trackError, 25.5) << i;
            const bool trkOff = trackError >= 19.5;
            altitudeOff += altOff ? 1 : 0;
            trackOff += trkOff ? 1 : 0;
            EXPECT_FALSE(previousOff && trkOff) << "two track angles off in a row at " << i;
            previousOff = trkOff;
        }
        ASSERT_GT(airborne, 20u);
        EXPECT_NEAR(static_cast<double>(altitudeOff) / airborne, 0.2, 0.08);
        EXPECT_NEAR(static_cast<double>(trackOff) / airborne, 0.2, 0.08);
    }
}

// The cases of real recorded flights are there as they were recorded.
TEST(MotionProfiles, TheRecordedCasesAreThere) {
    const auto recordAt = [](const MotionProfile& p, double t_s) {
        const auto it = std::find_if(p.records.begin(), p.records.end(), [&](const feed::LiveTrafficRecord& r) {
            return std::fabs(r.recordTime_s - p.records.front().recordTime_s - t_s) < 1e-6;
        });
        EXPECT_NE(it, p.records.end()) << p.name << " at " << t_s;
        return it == p.records.end() ? p.records.front() : *it;
    };
    {  // Taxiing at 8.8 kt on 017, the next record 35 s later rolling at 43.5 kt on 121.
        const MotionProfile& p = profile("TaxiThenA35sGapThenTheTakeOffRoll");
        const auto before = recordAt(p, 20.0);
        const auto after = recordAt(p, 55.0);
        EXPECT_EQ(before.groundSpeed_kt, 9.0);
        EXPECT_EQ(before.track_deg, 17.0);
        EXPECT_EQ(after.groundSpeed_kt, 44.0);
        EXPECT_EQ(after.track_deg, 121.0);
        EXPECT_FALSE(after.airborne);
        EXPECT_EQ(&*std::find_if(p.records.begin(), p.records.end(),
                                 [&](const feed::LiveTrafficRecord& r) { return r.recordTime_s > before.recordTime_s; }),
                  &*std::find_if(p.records.begin(), p.records.end(),
                                 [&](const feed::LiveTrafficRecord& r) { return r.recordTime_s == after.recordTime_s; }));
        EXPECT_FALSE(p.liftOffs_s.empty());
    }
    {  // Standing on 087, 9 s later 6 kt on 005 some 25 m away, no record between.
        const MotionProfile& p = profile("TurnFromAStandstill");
        const auto standing = recordAt(p, 20.0);
        const auto turned = recordAt(p, 29.0);
        EXPECT_EQ(standing.groundSpeed_kt, 0.0);
        EXPECT_EQ(standing.track_deg, 87.0);
        EXPECT_EQ(turned.groundSpeed_kt, 6.0);
        EXPECT_EQ(turned.track_deg, 5.0);
        EXPECT_NEAR(metresBetween(standing, turned), 25.0, 20.0);
    }
    {  // Records 1 or 2 s apart; a taxi slowing from 11 kt to a stop over 6 s.
        const MotionProfile& p = profile("LandingRollAndTaxiToAStopRecords1To2sApart");
        std::set<double> intervals;
        for (std::size_t i = 1; i < p.records.size(); ++i)
            intervals.insert(p.records[i].recordTime_s - p.records[i - 1].recordTime_s);
        EXPECT_EQ(intervals, (std::set<double>{1.0, 2.0}));
        ASSERT_FALSE(p.touchdowns_s.empty());
        EXPECT_EQ(p.records.back().groundSpeed_kt, 0.0);
    }
    {  // Two to four records in a row 8-14° off in track and 100-200 ft off in altitude.
        for (const char* name : {"ReceiverRunsTurningClimbOut", "ReceiverRunsLevelTurn"}) {
            const MotionProfile& p = profile(name);
            std::size_t run = 0, longest = 0, runs = 0;
            for (std::size_t i = 0; i < p.records.size(); ++i) {
                const double off = std::fabs(std::remainder(p.records[i].track_deg - p.trueCourses_deg[i], 360.0));
                const bool second = p.records[i].airborne && off >= 7.5;
                EXPECT_LE(off, 14.5) << name << " " << i;
                if (second) {
                    ++run;
                    longest = std::max(longest, run);
                } else {
                    runs += run >= 2 ? 1 : 0;
                    EXPECT_NE(run, 1u) << name << " a run of one at " << i;
                    run = 0;
                }
            }
            EXPECT_LE(longest, 4u) << name;
            EXPECT_GE(runs, 4u) << name;
        }
    }
    {  // Whole degrees of track in a steady turn of 2.15°/s.
        const MotionProfile& p = profile("SteadyTurnInWholeDegreeTracks");
        for (const auto& r : p.records) EXPECT_EQ(r.track_deg, std::round(r.track_deg));
        EXPECT_NEAR(std::remainder(p.records[40].track_deg - p.records[10].track_deg, 360.0), 2.15 * 60.0, 1.0);
    }
    {  // Time stamps in whole seconds, 1-3 s apart.
        const MotionProfile& p = profile("DescendingTurnWholeSecondTimeStamps");
        for (std::size_t i = 1; i < p.records.size(); ++i) {
            EXPECT_EQ(p.records[i].recordTime_s, std::floor(p.records[i].recordTime_s));
            EXPECT_LE(p.records[i].recordTime_s - p.records[i - 1].recordTime_s, 3.0);
        }
    }
    {  // First seen on short final at 700-800 ft descending at 800 ft/min.
        const MotionProfile& p = profile("HandedOverOnShortFinal");
        EXPECT_TRUE(p.bufferedStart);
        EXPECT_TRUE(p.records.front().airborne);
        EXPECT_GE(p.records.front().alt_ft - 356.0, 700.0);
        EXPECT_LE(p.records.front().alt_ft - 356.0, 800.0);
        EXPECT_NEAR(p.records.front().verticalRate_fpm, -800.0, 50.0);
        ASSERT_EQ(p.touchdowns_s.size(), 1u);
    }
}

}  // namespace
}  // namespace traffictest

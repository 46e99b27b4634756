#pragma once
// Live aircraft driven end to end: scripted flights become feed records every 5 s, handed to
// the traffic manager with the feed's 30 s delay; the tick runs every 10 ms against the
// simulated simulator (one frame per tick); the positions the simulator received go through
// the trajectory checker, and the passes by the parked aircraft the test placed through the
// closest pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "airports/airport_list.h"
#include "airports/park_airport.h"
#include "airports/stand_list.h"
#include "closest_pass.h"
#include "catalogue/dbase.h"
#include "core/geo.h"
#include "platform/simconnect/sim_object_report.h"
#include "support/sim_histories.h"
#include "support/sim_link_harness.h"
#include "support/trajectory_checker.h"
#include "support/trajectory_open_faults.h"
#include "traffic/feed_handover.h"
#include "traffic/traffic_services.h"
#include "traffic/traffic_state.h"
#include "traffic_fixture.h"

namespace traffictest {

inline constexpr double kFieldElevation_ft = 356.0;  // the harness's ground
inline constexpr double kFieldLat = 50.03;          // a little north of the user at 50 N 8.5 E
inline constexpr double kFieldLon = 8.5;
inline constexpr int kRecordEvery_s = 5;
inline constexpr int kFeedDelay_s = 30;

// The checker's limits for the scenarios below: without the acceleration and roll heading
// rules, which the motion profiles (profile_scenario.h) hold the motion to.
inline testsupport::TrajectoryLimits gf_scenarioLimits() {
    testsupport::TrajectoryLimits limits;
    limits.airlinerRules = false;
    return limits;
}

// One stretch of a scripted flight: course and speed change evenly over its time.
struct Stretch {
    double seconds = 0.0;
    double courseFrom_deg = 0.0;
    double courseTo_deg = 0.0;
    double speedFrom_kt = 0.0;
    double speedTo_kt = 0.0;
    double verticalRate_fpm = 0.0;
    bool airborne = false;
};

// A flight: where it starts, and its stretches. Records every recordEvery_s seconds.
struct ScriptedFlight {
    RecordSpec start;
    std::vector<Stretch> stretches;
    double startAfter_s = 0.0;  // the first record's time after the scenario's start
    double recordEvery_s = kRecordEvery_s;  // the service itself sends one record every 2 s

    std::vector<feed::LiveTrafficRecord> records() const {
        std::vector<feed::LiveTrafficRecord> out;
        core::Position at{start.lat_deg, start.lon_deg};
        double alt_ft = start.alt_ft;
        double t = 0.0;
        double nextRecord = 0.0;
        constexpr double kStep_s = 0.1;
        auto emit = [&](double course_deg, double speed_kt, double vs_fpm, bool airborne) {
            RecordSpec wanted = start;
            wanted.time_s = start.time_s + startAfter_s + t;
            wanted.lat_deg = at.lat_deg;
            wanted.lon_deg = at.lon_deg;
            wanted.alt_ft = airborne ? alt_ft : 0.0;
            wanted.speed_kt = speed_kt;
            wanted.track_deg = std::fmod(course_deg + 360.0, 360.0);
            wanted.airborne = airborne;
            feed::LiveTrafficRecord record = gf_record(wanted);
            record.verticalRate_fpm = vs_fpm;
            out.push_back(record);
        };
        for (const Stretch& s : stretches) {
            const int steps = static_cast<int>(std::lround(s.seconds / kStep_s));
            for (int i = 0; i < steps; ++i) {
                const double f = static_cast<double>(i) / steps;
                const double course = s.courseFrom_deg + f * (s.courseTo_deg - s.courseFrom_deg);
                const double speed = s.speedFrom_kt + f * (s.speedTo_kt - s.speedFrom_kt);
                if (t >= nextRecord - 1e-9) {
                    emit(course, speed, s.verticalRate_fpm, s.airborne);
                    nextRecord += recordEvery_s;
                }
                at = core::gf_destinationPoint(at, course * core::kRadiansPerDegree,
                                               speed * core::kFeetPerNm / 3600.0 * kStep_s);
                alt_ft += s.verticalRate_fpm / 60.0 * kStep_s;
                t += kStep_s;
            }
        }
        return out;
    }
};

// How late the service's answers come in an uneven hand-over of batches every 2 s: 10 s of
// batches on time, then 10 s of batches 1.5 s late (a slow service, a busy machine).
inline int gf_unevenHandLate_ticks(int batch) { return (batch / 5) % 2 == 0 ? 0 : 150; }

class MotionScenario : public TrafficTest {
protected:
    void SetUp() override {
        TrafficTest::SetUp();
        catalogue::g_wingspans["B738"] = 35.8 / 2.0 / core::kMetresPerNm;
        catalogue::g_wingspans["A320"] = 35.8 / 2.0 / core::kMetresPerNm;
        link.sim->setFrameRate(100.0);
        link.sim->setTrackLimit(2'000'000);
        ASSERT_TRUE(link.connect());
        link.pollUser();
        tickAndFrame(1);
    }

    void TearDown() override {
        airports::g_stands.clear();
        airports::g_airports.clear();
        airports::g_parkAirportCode.clear();
        TrafficTest::TearDown();
    }

    // The park airport with its stands, at the field.
    void openParkAirport(std::vector<airports::Stand> stands) {
        airports::g_airports.push_back({"EDXX", "", kFieldLat, kFieldLon, static_cast<float>(kFieldElevation_ft)});
        airports::g_parkAirportCode = "EDXX";
        airports::g_parkAirportAltitude_ft = kFieldElevation_ft;
        airports::g_stands.clear();
        for (auto& stand : stands) airports::g_stands.push_back(std::move(stand));
        for (std::uint32_t i = 0; i < airports::g_stands.size(); ++i) airports::g_stands[i].number = i + 1;
    }

    void tickAndFrame(int n) {
        for (int i = 0; i < n; ++i) {
            traffic::gf_trafficSimTick();
            link.stepFrames(1);
        }
    }

    // Runs the flights for the time; the records of each are handed as the feed gives them.
    void run(const std::vector<ScriptedFlight>& flights, int seconds) {
        std::vector<std::vector<feed::LiveTrafficRecord>> tracks;
        for (const ScriptedFlight& flight : flights) tracks.push_back(flight.records());
        runTracks(tracks, seconds);
    }

    // Each track: the records of one aircraft, oldest first. A batch of the records whose time
    // has come is handed every handEvery_s seconds; with checkFeedDueTimes the checker learns
    // each record's due time (the simulator time the program is to have the aircraft there) as
    // it is handed.
    void runTracks(const std::vector<std::vector<feed::LiveTrafficRecord>>& tracks, int seconds) {
        double start_s = 1e300;
        std::map<std::string, std::vector<testsupport::ReportedPoint>> reported;
        for (const auto& track : tracks) {
            if (track.empty()) continue;
            start_s = std::min(start_s, track.front().recordTime_s);
            auto& points = reported[track.front().callsign];
            for (const auto& r : track)
                points.push_back({r.lat_deg, r.lon_deg, r.groundSpeed_kt, r.airborne, -1, r.track_deg,
                                  r.airborne ? std::optional<double>(r.verticalRate_fpm) : std::nullopt,
                                  r.recordTime_s});
            checker.setReportedTrack(track.front().callsign, points);
        }
        std::vector<std::size_t> next(tracks.size(), 0);
        if (bufferedStart) {
            start_s += kBufferedSnapshots * kBufferedSnapshotEvery_s - kBufferedSnapshotEvery_s;
            handFirstAnswer(tracks, start_s, next, reported);
        }
        const int handEvery_ticks = static_cast<int>(std::lround(handEvery_s * 100));
        struct Pending {
            int handTick;
            std::vector<feed::LiveTrafficRecord> batch;
            std::vector<std::pair<std::size_t, std::size_t>> handed;  // track, record
        };
        std::deque<Pending> pending;
        for (int tick = 0; tick < seconds * 100; ++tick) {
            if (tick % handEvery_ticks == 0) {
                Pending p{tick + (handLate_ticks ? handLate_ticks(tick / handEvery_ticks) : 0), {}, {}};
                const double now_s = start_s + tick / 100.0;
                for (std::size_t f = 0; f < tracks.size(); ++f)
                    while (next[f] < tracks[f].size() && tracks[f][next[f]].recordTime_s <= now_s + 1e-6) {
                        p.handed.emplace_back(f, next[f]);
                        p.batch.push_back(tracks[f][next[f]++]);
                    }
                if (!p.batch.empty()) pending.push_back(std::move(p));
            }
            while (!pending.empty() && pending.front().handTick <= tick) {
                Pending& p = pending.front();
                if (checkFeedDueTimes) noteDueTimes(tracks, p.handed, p.batch, reported, feedDelay_s);
                hand(p.batch, feedDelay_s);
                pending.pop_front();
            }
            tickAndFrame(1);
            noteParkedRemovals();
            if (observe) observe(tick);
        }
    }

    // The service's first answer, as the feed reader hands it when the program starts: five
    // snapshots 6 s apart up to the start, each aircraft's latest record at its snapshot's time,
    // on the regular answers' clock: the newest due with the feed's delay, each older one 6 s
    // earlier; the oldest goes into the buffer its aircraft are created from. The records
    // between the snapshots are never handed.
    static constexpr int kBufferedSnapshots = 5;
    static constexpr double kBufferedSnapshotEvery_s = 6.0;
    void handFirstAnswer(const std::vector<std::vector<feed::LiveTrafficRecord>>& tracks, double start_s,
                         std::vector<std::size_t>& next,
                         std::map<std::string, std::vector<testsupport::ReportedPoint>>& reported) {
        for (int k = kBufferedSnapshots - 1; k >= 0; --k) {
            const double snapshot_s = start_s - k * kBufferedSnapshotEvery_s;
            std::vector<feed::LiveTrafficRecord> batch;
            std::vector<std::pair<std::size_t, std::size_t>> handed;
            for (std::size_t f = 0; f < tracks.size(); ++f) {
                std::size_t latest = next[f];
                while (next[f] < tracks[f].size() && tracks[f][next[f]].recordTime_s <= snapshot_s + 1e-6) latest = next[f]++;
                if (next[f] == latest) continue;  // none since the last snapshot
                handed.emplace_back(f, latest);
                batch.push_back(tracks[f][latest]);
            }
            if (batch.empty()) continue;
            const int delay_s = feedDelay_s - static_cast<int>(k * kBufferedSnapshotEvery_s);
            if (checkFeedDueTimes) noteDueTimes(tracks, handed, batch, reported, delay_s);
            hand(batch, delay_s,
                 k == kBufferedSnapshots - 1 ? traffic::BatchRoute::CreationBuffer : traffic::BatchRoute::Matching);
        }
    }

    // The due time of each record of the batch, as the traffic manager stamps it (on its feed's
    // clock as it stands before the batch): one tick of the harness is one frame of 10 ms.
    void noteDueTimes(const std::vector<std::vector<feed::LiveTrafficRecord>>& tracks,
                      const std::vector<std::pair<std::size_t, std::size_t>>& handed,
                      std::vector<feed::LiveTrafficRecord> batch,
                      std::map<std::string, std::vector<testsupport::ReportedPoint>>& reported, int delay_s) {
        const std::int32_t tickNow = traffic::g_trafficTickCount.load();
        traffic::FeedClock clock;
        {
            std::lock_guard lock(traffic::g_trafficBufferMutex);
            clock = traffic::g_feedClock;
        }
        traffic::lf_stampOnFeedClock(batch, tickNow, delay_s, clock);
        const std::int64_t simNow_us = link.sim->simTime_us();
        std::set<std::string> changed;
        for (std::size_t k = 0; k < batch.size(); ++k) {
            const auto& [f, index] = handed[k];
            const std::string& callsign = tracks[f].front().callsign;
            reported[callsign][index].due_us = simNow_us + std::int64_t{batch[k].dueTick - tickNow} * 10'000;
            changed.insert(callsign);
        }
        for (const std::string& callsign : changed) checker.setReportedTrack(callsign, reported[callsign]);
    }

    void takeAllOut() {
        traffic::gf_takeTrafficOutOfSimulator();
        tickAndFrame(20);
    }

    std::vector<testsupport::Violation> violations() {
        std::vector<testsupport::Violation> found = testsupport::gf_lifeCycleViolations(*link.sim, true);
        const auto motion = checker.check(testsupport::gf_objectHistories(*link.sim));
        found.insert(found.end(), motion.begin(), motion.end());
        const auto passes = closePasses();
        found.insert(found.end(), passes.begin(), passes.end());
        const auto livePasses = liveGroundPasses();
        found.insert(found.end(), livePasses.begin(), livePasses.end());
        return found;
    }

    // The passes of two live aircraft on the ground nearer than half their two wingspans, as the
    // demo's check counts them (trajectory-check's rule 29), but the open faults listed for the test.
    std::vector<testsupport::Violation> liveGroundPasses() {
        std::istringstream report(platform::gf_simObjectReport(*link.sim));
        testsupport::CheckReport passes;
        passes.broken = trajectorycheck::gf_liveGroundPassViolations(
            testsupport::gf_objectHistories(*link.sim), trajectorycheck::gf_readObjectReport(report), wingspans(),
            kFieldElevation_ft);
        testsupport::gf_setOpenFaultsApart(passes);
        return passes.broken;
    }

    // The wingspans of the types the liveries here fly, in metres.
    static trajectorycheck::Wingspans wingspans() {
        trajectorycheck::Wingspans spans;
        for (const auto& [type, halfSpan_nm] : catalogue::g_wingspans) spans[type] = 2.0 * halfSpan_nm * core::kMetresPerNm;
        return spans;
    }

    // A static parked aircraft the test placed in the simulator: the closest pass counts it
    // from the start until it leaves (makes place for an arrival).
    void watchParked(DWORD objectId, const std::string& callsign, double lat_deg, double lon_deg) {
        watchedParked.push_back({objectId, callsign, lat_deg, lon_deg, std::nullopt});
    }

    // The passes nearer to a watched parked aircraft than half the two wingspans, as the demo's
    // summary counts them (trajectory-check's closest pass), with the wingspans of the types
    // the liveries here fly.
    std::vector<testsupport::Violation> closePasses() {
        if (watchedParked.empty()) return {};
        auto histories = testsupport::gf_objectHistories(*link.sim);
        // The simulator's report and track log know the objects the program created; the
        // watched parked aircraft are foreign to them.
        std::istringstream report(platform::gf_simObjectReport(*link.sim));
        auto objects = trajectorycheck::gf_readObjectReport(report);
        for (const WatchedParked& parked : watchedParked) {
            testsupport::ObjectHistory& h = histories.emplace_back();
            h.objectId = parked.objectId;
            h.atcId = parked.callsign;
            h.staticCg_ft = kParkedCg_ft;
            h.createdOnGround = true;
            h.points.push_back({0, parked.lat_deg, parked.lon_deg, kFieldElevation_ft + kParkedCg_ft});
            auto object = link.sim->object(parked.objectId);
            if (!object) object = link.sim->removedObject(parked.objectId);
            objects[parked.objectId] = {object ? object->title : std::string(), parked.removedAt_s};
        }
        return trajectorycheck::gf_closePassViolations(histories, objects, wingspans(), kFieldElevation_ft);
    }

    static constexpr double kParkedCg_ft = 8.0;  // of the parked aircraft the tests place

    // The first stretches of broken rules, and how many there were.
    static std::string summary(const std::vector<testsupport::Violation>& found) {
        const std::vector<testsupport::BrokenStretch> stretches = testsupport::gf_brokenStretches(found);
        const std::vector<testsupport::BrokenStretch> first(stretches.begin(),
                                                            stretches.begin() + std::min<std::size_t>(stretches.size(), 12));
        std::string text = testsupport::gf_stretchText(first);
        if (stretches.size() > first.size()) text += std::to_string(stretches.size()) + " stretches in all\n";
        return text;
    }

    const traffic::SimAircraft* live(const std::string& callsign) {
        for (const auto& a : traffic::g_liveAircraft)
            if (a.callsign == callsign) return &a;
        return nullptr;
    }
    // Counts, while the arrival counts as parked on its stand, the farthest the simulator shows it
    // from the stand's centre.
    void observeFarthestParked(const std::string& callsign, const core::Position& stand, double& farthest_m) {
        observe = [this, callsign, stand, &farthest_m](int) {
            const traffic::SimAircraft* a = live(callsign);
            if (a == nullptr || a->phase != traffic::PhaseAtStand || a->state != traffic::StateInSim) return;
            // Read in place: a copy of the object carries its track of thousands of positions,
            // every tick (under AddressSanitizer 20 s of a 140 s taxi).
            link.sim->visitObjects([&](const platform::SimObjectState& shown, bool removed) {
                if (removed || shown.objectId != a->objectId) return;
                farthest_m = std::max(farthest_m,
                                      core::gf_distanceNm({shown.lat_deg, shown.lon_deg}, stand) * core::kMetresPerNm);
            });
        };
    }

    testsupport::SimLinkHarness link;
    testsupport::TrajectoryChecker checker{[](double, double) { return kFieldElevation_ft; }, gf_scenarioLimits()};
    std::function<void(int)> observe;
    double handEvery_s = kRecordEvery_s;  // how often the feed's records are handed over
    // How many ticks after its time the n-th batch is handed (the service's answers come
    // unevenly: a slow answer, a busy machine); every batch on time when unset.
    std::function<int(int)> handLate_ticks;
    int feedDelay_s = kFeedDelay_s;
    // The checker learns when each record was due, and holds the aircraft to the feed's speed
    // in the air, its path at that time and its ground (the motion profiles do).
    bool checkFeedDueTimes = false;
    // The static parked aircraft the closest pass counts (watchParked), and when each left.
    struct WatchedParked {
        DWORD objectId;
        std::string callsign;
        double lat_deg;
        double lon_deg;
        std::optional<double> removedAt_s;
    };
    std::vector<WatchedParked> watchedParked;
    void noteParkedRemovals() {
        for (WatchedParked& parked : watchedParked)
            if (!parked.removedAt_s && link.sim->removedObject(parked.objectId))
                parked.removedAt_s = static_cast<double>(link.sim->simTime_us()) * 1e-6;
    }
    // The program starts with the aircraft in view: the records up to 24 s after the first come
    // as the service's first answer gives them (handFirstAnswer), the later ones as usual.
    bool bufferedStart = false;
};

}  // namespace traffictest

#pragma once
// Writes the positions of one AI object tick by tick, for the trajectory checker's tests.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>
#include <string>

#include "core/geo.h"
#include "support/trajectory_checker.h"

namespace trajectorytest {

using testsupport::ObjectHistory;
using testsupport::TrajectoryPoint;

inline constexpr double kTerrain_ft = 100.0;
inline constexpr double kCg_ft = 8.0;
inline constexpr double kGround_ft = kTerrain_ft + kCg_ft;
inline constexpr double kRad = core::kRadiansPerDegree;
inline constexpr std::int64_t kTick_us = 10'000;

// Writes a history tick by tick: creation point, then one update per 10 ms.
struct Flight {
    ObjectHistory history;
    TrajectoryPoint now;

    Flight(double alt_ft, double heading_deg) {
        history.objectId = 1000;
        history.atcId = "TST1";
        history.staticCg_ft = kCg_ft;
        history.createdOnGround = alt_ft <= kGround_ft;
        now = {0, 50.0, 8.0, alt_ft, 0.0, 0.0, heading_deg * kRad};
        history.points.push_back(now);
        tick();
    }
    void tick() {
        now.time_us += kTick_us;
        if (now.tick >= 0) ++now.tick;
        history.points.push_back(now);
    }
    // The program's ticks stamped from here on, one per update.
    Flight& stampTicks() {
        now.tick = 0;
        return *this;
    }
    // The sent speeds recorded from the start.
    Flight& sending(double airspeed_kt, double vs_fps) {
        history.speedsRecorded = true;
        for (TrajectoryPoint& p : history.points) {
            p.airspeed_kt = airspeed_kt;
            p.verticalSpeed_fps = vs_fps;
        }
        now.airspeed_kt = airspeed_kt;
        now.verticalSpeed_fps = vs_fps;
        return *this;
    }
    // Ticks run back to back: `ticks` ticks of motion at the speed in one update of 10 ms.
    Flight& burst(double speed_kt, int ticks) {
        const core::Position next = core::gf_destinationPoint(
            {now.lat_deg, now.lon_deg}, now.heading_rad, speed_kt * core::kFeetPerNm / 3600.0 * 0.01 * ticks);
        now.lat_deg = next.lat_deg;
        now.lon_deg = next.lon_deg;
        now.tick += ticks - 1;
        tick();
        return *this;
    }
    // Moves for the time along the heading (or its reverse), turning and climbing evenly.
    Flight& fly(double speed_kt, double seconds, double turn_degps = 0.0, double vs_fpm = 0.0, bool backwards = false) {
        const int ticks = static_cast<int>(std::lround(seconds * 100));
        for (int i = 0; i < ticks; ++i) {
            now.heading_rad = std::fmod(now.heading_rad + turn_degps * 0.01 * kRad + core::kTwoPi, core::kTwoPi);
            const double course = backwards ? now.heading_rad + core::kPi : now.heading_rad;
            const core::Position next = core::gf_destinationPoint({now.lat_deg, now.lon_deg}, course,
                                                                  speed_kt * core::kFeetPerNm / 3600.0 * 0.01);
            now.lat_deg = next.lat_deg;
            now.lon_deg = next.lon_deg;
            now.alt_ft += vs_fpm / 60.0 * 0.01;
            tick();
        }
        return *this;
    }
    // Moves for the time with the nose `offset_deg` off the direction of motion.
    Flight& crab(double speed_kt, double seconds, double offset_deg) {
        const int ticks = static_cast<int>(std::lround(seconds * 100));
        for (int i = 0; i < ticks; ++i) {
            const core::Position next = core::gf_destinationPoint(
                {now.lat_deg, now.lon_deg}, now.heading_rad + offset_deg * kRad, speed_kt * core::kFeetPerNm / 3600.0 * 0.01);
            now.lat_deg = next.lat_deg;
            now.lon_deg = next.lon_deg;
            tick();
        }
        return *this;
    }
    // Speeds up or slows down evenly over the time, straight on.
    Flight& accelerate(double from_kt, double to_kt, double seconds) {
        const int ticks = static_cast<int>(std::lround(seconds * 100));
        for (int i = 0; i < ticks; ++i) fly(from_kt + (to_kt - from_kt) * (i + 0.5) / ticks, 0.01);
        return *this;
    }
    Flight& jump(double course_deg, double dist_m) {
        const core::Position next =
            core::gf_destinationPoint({now.lat_deg, now.lon_deg}, course_deg * kRad, dist_m / 0.3048);
        now.lat_deg = next.lat_deg;
        now.lon_deg = next.lon_deg;
        tick();
        return *this;
    }
    // Flies on for the time while the pitch and the bank ease evenly to new values: an airliner's
    // attitude changes over seconds, not within a frame.
    Flight& ease(double pitch_deg, double bank_deg, double speed_kt, double seconds, double turn_degps = 0.0,
                 double vs_fpm = 0.0) {
        const int ticks = static_cast<int>(std::lround(seconds * 100));
        const double pitch0 = now.pitch_rad, bank0 = now.bank_rad;
        for (int i = 1; i <= ticks; ++i) {
            const double f = static_cast<double>(i) / ticks;
            now.pitch_rad = pitch0 + f * (pitch_deg * kRad - pitch0);
            now.bank_rad = bank0 + f * (bank_deg * kRad - bank0);
            fly(speed_kt, 0.01, turn_degps, vs_fpm);
        }
        return *this;
    }
    Flight& set(const std::function<void(TrajectoryPoint&)>& change) {
        change(now);
        tick();
        return *this;
    }
};

// The checker the tests use, over the flat terrain of these flights.
inline testsupport::TrajectoryChecker checker() {
    return testsupport::TrajectoryChecker([](double, double) { return kTerrain_ft; });
}

// The rules broken, each once, in the order first broken.
inline std::vector<std::string> rulesOf(const std::vector<testsupport::Violation>& violations) {
    std::vector<std::string> rules;
    for (const auto& v : violations)
        if (std::find(rules.begin(), rules.end(), v.rule) == rules.end()) rules.push_back(v.rule);
    return rules;
}

// Whether the track rule is among those broken.
inline bool breaksTrack(const std::vector<testsupport::Violation>& violations) {
    return std::any_of(violations.begin(), violations.end(), [](const auto& v) { return v.rule == "track"; });
}

}  // namespace trajectorytest

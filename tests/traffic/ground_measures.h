#pragma once
// What a pilot watching a taxi sees in the positions the simulator received, on the ground:
// the largest change of speed within a second, how far the nose turns from the way the aircraft
// moves, and the tightest turn it makes for the way it went (a turn on the spot is none an
// airliner makes). Measured over half-second windows, so that a change of one frame shows.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/geo.h"
#include "support/trajectory_checker.h"

namespace traffictest {

struct GroundMeasures {
    double maxSpeedChange_kt = 0.0;  // within one second
    double atSpeedChange_s = 0.0;
    double maxNoseOff_deg = 0.0;  // from the way of motion (or its reverse below 6 kt), above 5 kt
    double atNoseOff_s = 0.0;
    double minTurnRadius_m = 1e9;  // of the heading changes of 2° or more over half a second
    double atMinTurnRadius_s = 0.0;
    double maxSpeed_kt = 0.0;

    std::string text() const {
        char out[200];
        std::snprintf(out, sizeof out, "speed change %.1f kt/s at %.1f s, nose off %.1f° at %.1f s, turn radius %.1f m at %.1f s",
                      maxSpeedChange_kt, atSpeedChange_s, maxNoseOff_deg, atNoseOff_s, minTurnRadius_m,
                      atMinTurnRadius_s);
        return out;
    }
};

// The positions below `groundBelow_ft` count; each tick is a position (one frame per tick).
inline GroundMeasures gf_groundMeasures(const testsupport::ObjectHistory& history, double groundBelow_ft) {
    constexpr std::size_t kHalf = 50;  // positions in half a second
    const auto& p = history.points;
    GroundMeasures m;
    auto metres = [&](std::size_t a, std::size_t b) {
        return core::gf_distanceNm({p[a].lat_deg, p[a].lon_deg}, {p[b].lat_deg, p[b].lon_deg}) * core::kMetresPerNm;
    };
    auto seconds = [&](std::size_t i) { return static_cast<double>(p[i].time_us) / 1e6; };
    auto speed_kt = [&](std::size_t i) {
        const double dt = seconds(i) - seconds(i - kHalf);
        return dt > 0.0 ? metres(i - kHalf, i) / dt * 3600.0 / core::kMetresPerNm : 0.0;
    };
    auto onGround = [&](std::size_t a, std::size_t b) {
        for (std::size_t k = a; k <= b; ++k)
            if (p[k].alt_ft > groundBelow_ft) return false;
        return true;
    };
    for (std::size_t i = 3 * kHalf + 1; i < p.size(); ++i) {
        if (!onGround(i - 3 * kHalf, i)) continue;
        const double now_kt = speed_kt(i);
        m.maxSpeed_kt = std::max(m.maxSpeed_kt, now_kt);
        const double change = std::fabs(now_kt - speed_kt(i - 2 * kHalf));
        if (change > m.maxSpeedChange_kt) {
            m.maxSpeedChange_kt = change;
            m.atSpeedChange_s = seconds(i);
        }
        const double moved_m = metres(i - kHalf, i);
        if (now_kt > 5.0) {
            const double way = core::gf_initialBearing({p[i - kHalf].lat_deg, p[i - kHalf].lon_deg}, {p[i].lat_deg, p[i].lon_deg});
            const double nose = p[i - kHalf / 2].heading_rad;
            double off = std::fabs(std::remainder(nose - way, 2.0 * core::kPi));
            if (now_kt <= 6.0) off = std::min(off, core::kPi - off);
            if (off / core::kRadiansPerDegree > m.maxNoseOff_deg) {
                m.maxNoseOff_deg = off / core::kRadiansPerDegree;
                m.atNoseOff_s = seconds(i);
            }
        }
        const double turned = std::fabs(std::remainder(p[i].heading_rad - p[i - kHalf].heading_rad, 2.0 * core::kPi));
        if (turned >= 2.0 * core::kRadiansPerDegree) {
            const double radius = moved_m / turned;
            if (radius < m.minTurnRadius_m) {
                m.minTurnRadius_m = radius;
                m.atMinTurnRadius_s = seconds(i);
            }
        }
    }
    return m;
}

}  // namespace traffictest

#pragma once
// What a pilot watching an airliner in the air sees in the positions the simulator received,
// read from them alone, every frame from the creation on: how fast its pitch and its bank
// change, how much its speed changes within a second, how far its motion lies off its nose,
// and how much its vertical speed changes within a second. An airliner pitches at 2-3°/s at
// most (rotating), rolls into a turn at 3-5°/s and gains or loses 1-3 kt a second in the air.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "core/geo.h"
#include "support/trajectory_checker.h"

namespace traffictest {

struct AirMeasures {
    double maxPitchRate_degps = 0.0;  // over half a second, anywhere (the rotation included)
    double atPitchRate_s = 0.0;
    double maxBankRate_degps = 0.0;  // over half a second, anywhere
    double atBankRate_s = 0.0;
    double maxSpeedChange_kt = 0.0;  // within a second, in the air
    double atSpeedChange_s = 0.0;
    double maxNoseOff_deg = 0.0;  // of the motion over half a second, in the air above 50 kt
    double atNoseOff_s = 0.0;
    double maxClimbChange_fpm = 0.0;  // of the vertical speed over a second, within a second, in the air
    double atClimbChange_s = 0.0;

    std::string text() const {
        char out[320];
        std::snprintf(out, sizeof out,
                      "pitch %.1f°/s at %.1f s, bank %.1f°/s at %.1f s, speed change %.1f kt/s at %.1f s, "
                      "nose off %.1f° at %.1f s, climb change %.0f ft/min/s at %.1f s",
                      maxPitchRate_degps, atPitchRate_s, maxBankRate_degps, atBankRate_s, maxSpeedChange_kt,
                      atSpeedChange_s, maxNoseOff_deg, atNoseOff_s, maxClimbChange_fpm, atClimbChange_s);
        return out;
    }
};

// The height of the terrain under a position (feet).
using AirMeasuresTerrain = std::function<double(double lat_deg, double lon_deg)>;

// Each position is a frame; the rates are read over windows of whole frames of the simulator's
// time. In the air: more than 5 ft above the terrain plus the static CG height, over the whole
// window. From `from_s` of the simulator's time on (a history's part).
inline AirMeasures gf_airMeasures(const testsupport::ObjectHistory& history, const AirMeasuresTerrain& terrain,
                                  double from_s = -1e9) {
    const auto& p = history.points;
    AirMeasures m;
    auto seconds = [&](std::size_t i) { return static_cast<double>(p[i].time_us) / 1e6; };
    auto airborne = [&](std::size_t i) {
        return p[i].alt_ft > terrain(p[i].lat_deg, p[i].lon_deg) + history.staticCg_ft + 5.0;
    };
    // The first position at least `span_s` before position i; none when there is no such.
    auto back = [&](std::size_t i, double span_s) -> std::size_t {
        std::size_t k = i;
        while (k > 0 && seconds(i) - seconds(k) < span_s - 1e-9) --k;
        return seconds(i) - seconds(k) >= span_s - 1e-9 ? k : i;
    };
    auto inAir = [&](std::size_t a, std::size_t b) {
        for (std::size_t k = a; k <= b; ++k)
            if (!airborne(k)) return false;
        return true;
    };
    auto metres = [&](std::size_t a, std::size_t b) {
        return core::gf_distanceNm({p[a].lat_deg, p[a].lon_deg}, {p[b].lat_deg, p[b].lon_deg}) * core::kMetresPerNm;
    };
    // The ground speed over a quarter of a second ending at i (knots), the vertical speed over a
    // second (ft/min).
    auto speed_kt = [&](std::size_t i) {
        const std::size_t k = back(i, 0.25);
        return k == i ? -1.0 : metres(k, i) / (seconds(i) - seconds(k)) * 3600.0 / core::kMetresPerNm;
    };
    auto climb_fpm = [&](std::size_t i) {
        const std::size_t k = back(i, 1.0);
        return k == i ? 0.0 : (p[i].alt_ft - p[k].alt_ft) / (seconds(i) - seconds(k)) * 60.0;
    };
    auto keepMax = [&](double value, double& max, double& at, std::size_t i) {
        if (value > max) {
            max = value;
            at = seconds(i);
        }
    };
    for (std::size_t i = 1; i < p.size(); ++i) {
        if (seconds(i) < from_s) continue;
        const std::size_t half = back(i, 0.5);
        if (half != i) {
            const double span = seconds(i) - seconds(half);
            keepMax(std::fabs(p[i].pitch_rad - p[half].pitch_rad) / core::kRadiansPerDegree / span, m.maxPitchRate_degps,
                    m.atPitchRate_s, i);
            keepMax(std::fabs(p[i].bank_rad - p[half].bank_rad) / core::kRadiansPerDegree / span, m.maxBankRate_degps,
                    m.atBankRate_s, i);
            const double moved_m = metres(half, i);
            if (inAir(half, i) && moved_m / span > 50.0 * core::kMetresPerNm / 3600.0) {
                const double way = core::gf_initialBearing({p[half].lat_deg, p[half].lon_deg}, {p[i].lat_deg, p[i].lon_deg});
                const double nose = p[(half + i) / 2].heading_rad;
                keepMax(std::fabs(std::remainder(nose - way, core::kTwoPi)) / core::kRadiansPerDegree, m.maxNoseOff_deg,
                        m.atNoseOff_s, i);
            }
        }
        const std::size_t second = back(i, 1.0);
        if (second == i || !inAir(back(second, 1.0), i)) continue;
        const double now_kt = speed_kt(i);
        const double before_kt = speed_kt(second);
        if (now_kt >= 0.0 && before_kt >= 0.0) keepMax(std::fabs(now_kt - before_kt), m.maxSpeedChange_kt, m.atSpeedChange_s, i);
        keepMax(std::fabs(climb_fpm(i) - climb_fpm(second)), m.maxClimbChange_fpm, m.atClimbChange_s, i);
    }
    return m;
}

}  // namespace traffictest

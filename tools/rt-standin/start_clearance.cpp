#include "start_clearance.h"

#include <cmath>
#include <vector>

namespace standin {

namespace {

// The plan of a flight of the start that moves on the ground: from this long before the start
// (its approach) to this long after (taxied in and parked).
constexpr double kFromStartFrom_s = -400.0;
constexpr double kFromStartTo_s = 900.0;
constexpr double kStep_s = 0.5;
constexpr double kShiftStep_s = 5.0;
constexpr double kShiftAtMost_s = 3600.0;
constexpr double kMetresPerDegree = 111195.0;

struct GroundPoint {
    double lat_deg = 0.0;
    double lon_deg = 0.0;
    bool onGround = false;
};

GroundPoint lf_groundPoint(const Scenario& scenario, const ScenarioAircraft& aircraft, double time_s) {
    const AircraftState state = gf_stateAt(scenario.airport, aircraft, time_s);
    return {state.lat_deg, state.lon_deg, state.reported && state.onGround};
}

// A periodic flight that moves on the ground (a parked one stands where no route leads).
bool lf_movesOnTheGround(const ScenarioAircraft& aircraft) {
    return !aircraft.fromStart && aircraft.kind != FlightKind::Parked && aircraft.kind != FlightKind::Overflight;
}

// A periodic flight's points over one period, a step apart: looked up for every shift tried.
struct PeriodicPlan {
    double period_s = 0.0;
    std::vector<GroundPoint> points;

    const GroundPoint& at(double time_s) const {
        const double t = std::fmod(std::fmod(time_s, period_s) + period_s, period_s);
        const auto index = static_cast<std::size_t>(std::floor(t / kStep_s + 1e-6)) % points.size();
        return points[index];
    }
};

}  // namespace

double gf_periodicClockShift_s(const Scenario& scenario, double start_s) {
    std::vector<std::vector<GroundPoint>> fromStart;
    std::vector<PeriodicPlan> periodic;
    for (const ScenarioAircraft& aircraft : scenario.aircraft) {
        if (aircraft.fromStart) {
            auto& plan = fromStart.emplace_back();
            for (double t = kFromStartFrom_s; t < kFromStartTo_s; t += kStep_s)
                plan.push_back(lf_groundPoint(scenario, aircraft, t));
        } else if (lf_movesOnTheGround(aircraft)) {
            auto& plan = periodic.emplace_back();
            plan.period_s = aircraft.period_s;
            for (double t = 0.0; t < aircraft.period_s; t += kStep_s)
                plan.points.push_back(lf_groundPoint(scenario, aircraft, t));
        }
    }
    if (fromStart.empty() || periodic.empty()) return 0.0;
    const double cosLat = std::cos(scenario.airport.lat_deg * 3.141592653589793 / 180.0);
    const auto near = [&](const GroundPoint& a, const GroundPoint& b) {
        return std::hypot(a.lat_deg - b.lat_deg, (a.lon_deg - b.lon_deg) * cosLat) * kMetresPerDegree <
               kRoomOnTheGround_m;
    };
    const auto clearAt = [&](double shift_s) {
        for (const PeriodicPlan& plan : periodic) {
            std::size_t step = 0;
            for (double t = kFromStartFrom_s; t < kFromStartTo_s; t += kStep_s, ++step) {
                const GroundPoint& other = plan.at(start_s + t + shift_s);
                if (!other.onGround) continue;
                for (const auto& own : fromStart)
                    if (own[step].onGround && near(own[step], other)) return false;
            }
        }
        return true;
    };
    for (double shift_s = 0.0; shift_s < kShiftAtMost_s; shift_s += kShiftStep_s)
        if (clearAt(shift_s)) return shift_s;
    return 0.0;
}

}  // namespace standin

#include "traffic/parked_make_place.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/geo.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"
#include "core/week_slot.h"
#include "traffic/live_lifecycle.h"
#include "traffic/motion_math.h"
#include "traffic/removal_rules.h"
#include "traffic/traffic_state.h"

namespace traffic {

namespace {

// The vehicle's brake on the taxi, 3 kt/s (ground_vehicle.cpp): the way it runs on when its
// target stops.
constexpr double kOverrunBrake_mps2 = 3.0 * core::kMetresPerNm / 3600.0;
// From the removal's mark until the simulator drops the object: the tick hands the queued removals
// to the link one per tenth of a second, the link sends them with the next frame. Taken at a
// second, so that a few removals queued at once still leave in time.
constexpr double kRemovalTakes_s = 1.0;
constexpr double kMovingAbove_mps = 0.5;
// The overrun's way is tested at points this far apart.
constexpr double kOverrunStep_m = 5.0;

// Nearer than this the two may touch: the two half wingspans and a tenth more, as the collision
// avoidance keeps them apart.
double lf_placeLimit_nm(const SimAircraft& live, const ParkedAircraft& parked) { return (live.size + parked.size) * 1.1; }

core::Position lf_standOf(const ParkedAircraft& parked) { return {parked.standLat_deg, parked.standLon_deg}; }

// An arrival taxiing in, or an aircraft towed to another stand: a departure's way out of its
// stand passes its neighbours closer, and is the collision avoidance's.
bool lf_taxiesIn(const SimAircraft& aircraft) {
    if (aircraft.phase != PhaseTaxi && aircraft.phase != PhaseToStand) return false;
    if (aircraft.motion.takeOffRoll || !aircraft.onGround) return false;
    const bool leftStand = aircraft.previousPhase == PhaseAtStand || aircraft.previousPhase < PhaseTaxi;
    return !leftStand || aircraft.motion.towed;
}

void lf_makePlace(ParkedAircraft& parked, const SimAircraft& aircraft) {
    if (core::LOG.value())
        core::g_logger.logf("{:8}: {:8}  makes place for {} {} {}",  // as when it takes the stand
                            lf_standName(parked.standId), parked.callsign, aircraft.callsign,
                            core::gf_keyText(aircraft), core::gf_logTimePrefix());
    if (parked.state == StateInSim)
        gf_markForRemoval(parked);
    else
        parked.removeWhenCreated = true;
}

// One of the queued records nearer to the parked aircraft's stand than the limit.
bool lf_recordsPassNear(const SimAircraft& arrival, const ParkedAircraft& parked) {
    const double limit_nm = lf_placeLimit_nm(arrival, parked);
    return std::any_of(arrival.samples.begin(), arrival.samples.end(), [&](const TrackSample& s) {
        return core::gf_distanceNm(s.position(), lf_standOf(parked)) <= limit_nm;
    });
}

// The vehicle's way from where it is on: through the queued samples not yet due.
std::vector<core::Position> lf_queuedWay(const SimAircraft& aircraft, std::int32_t tick) {
    std::vector<core::Position> way{{aircraft.vehicle.lat_deg, aircraft.vehicle.lon_deg}};
    for (const TrackSample& s : aircraft.samples)
        if (s.dueTick > tick && s.position() != way.back()) way.push_back(s.position());
    return way;
}

double lf_wayLength_m(const std::vector<core::Position>& way) {
    double length_nm = 0.0;
    for (std::size_t i = 1; i < way.size(); ++i) length_nm += core::gf_distanceNm(way[i - 1], way[i]);
    return length_nm * core::kMetresPerNm;
}

// The vehicle's way on its brakes at its speed: the least it runs on when its target stops.
double lf_brakingWay_m(const GroundVehicle& v) { return v.speed_mps * v.speed_mps / (2.0 * kOverrunBrake_mps2); }

// The end of the overrun past the queued way's end, on along its last leg (the vehicle's nose
// when no sample lies ahead).
core::Position lf_overrunEnd(const SimAircraft& aircraft, const std::vector<core::Position>& way, double beyond_m) {
    const GroundVehicle& v = aircraft.vehicle;
    const double course = way.size() > 1 ? core::gf_initialBearing(way[way.size() - 2], way.back())
                          : v.speed_mps < 0.0 ? lf_wrapHeading(v.heading_rad + core::kPi)
                                              : v.heading_rad;
    return core::gf_destinationPoint(way.back(), course, beyond_m / core::kMetresPerNm * core::kFeetPerNm);
}

// The parked aircraft's stand lies within the limit of the leg, tested at points a few metres apart.
bool lf_legPassesNear(const core::Position& from, const core::Position& to, const core::Position& stand,
                      double limit_nm) {
    const double length_m = core::gf_distanceNm(from, to) * core::kMetresPerNm;
    if (core::gf_distanceNm(from, stand) > limit_nm + length_m / core::kMetresPerNm) return false;
    const double course = core::gf_initialBearing(from, to);
    for (double along_m = 0.0;; along_m = std::min(along_m + kOverrunStep_m, length_m)) {
        const core::Position at = core::gf_destinationPoint(from, course, along_m / core::kMetresPerNm * core::kFeetPerNm);
        if (core::gf_distanceNm(at, stand) <= limit_nm) return true;
        if (along_m >= length_m) return false;
    }
}

}  // namespace

// A static parked aircraft in the way of an arrival's records makes place when the records show
// it (they run the feed's delay ahead of the aircraft), not only when the arrival stops on its
// stand within 35 m of it or comes near it itself. After an outage of the service the records
// came back with the arrival still taxiing in: with the demo's outage at 55-60 s, KLM1366 crept
// toward its stand E11 at 10 kt and passed the aircraft parked there at 10-21 m before any
// record showed it stopping. Taxilanes clear the parked aircraft by more than the limit: along
// an ordinary route no record comes that near.
void lf_makePlaceAlongRecords(SimAircraft& aircraft) {
    if (!lf_taxiesIn(aircraft) || g_parkedAircraft.empty() || aircraft.samples.empty()) return;
    const core::Position latest = aircraft.samples.back().position();
    if (latest == aircraft.motion.lastPlaceMade) return;  // once per new record
    aircraft.motion.lastPlaceMade = latest;
    for (ParkedAircraft& parked : g_parkedAircraft)
        if (parked.state != StateRemoving && parked.standId != 0 && lf_recordsPassNear(aircraft, parked))
            lf_makePlace(parked, aircraft);
}

// The service's parked aircraft join the static parking again after an outage of the service:
// the demo's TRA6107 was put on stand E10 while the live TRA5312's records, back after the
// outage, already stood on it. The arrival's records make place only as they come (once per new
// record), so the one placed after them stayed, and the arrival taxied into it. Its stand is
// the arrival's: the parked one is not placed there.
const SimAircraft* lf_arrivalLeadingOnto(const ParkedAircraft& parked) {
    for (const SimAircraft& live : g_liveAircraft)
        if (live.state != StateRemoving && lf_taxiesIn(live) && lf_recordsPassNear(live, parked)) return &live;
    return nullptr;
}

// Where the queued records end within the way the vehicle needs to stop (the records stopped
// coming: an outage of the service, the aircraft's last records) the vehicle, at speed or ahead
// of its target, runs on past their end; a parked aircraft within the limit of that way, on along
// the records' last leg, makes place before the vehicle is there. With the outage at 55 s,
// KLM1366's vehicle, 25 m ahead of its target at 15 kt where the records slowed to 10 kt, ran
// 20 m past its last record toward the aircraft parked on its stand E11, 40 m beyond it. With the
// feed's records 30 s ahead the way ahead is far longer than the overrun, and this never fires.
void lf_makePlaceForOverrun(SimAircraft& aircraft, std::int32_t tick) {
    const GroundVehicle& v = aircraft.vehicle;
    if (!v.active || std::fabs(v.speed_mps) < kMovingAbove_mps || !lf_taxiesIn(aircraft) || g_parkedAircraft.empty())
        return;
    const std::vector<core::Position> way = lf_queuedWay(aircraft, tick);
    const double queued_m = lf_wayLength_m(way);
    const double braking_m = lf_brakingWay_m(v);
    if (braking_m <= queued_m) return;  // it can stop within its records: it brakes for their end
    // Past their end, and on while the removal takes.
    const double beyond_m = braking_m - queued_m + std::fabs(v.speed_mps) * kRemovalTakes_s;
    const core::Position end = lf_overrunEnd(aircraft, way, beyond_m);
    for (ParkedAircraft& parked : g_parkedAircraft)
        if (parked.state != StateRemoving && parked.standId != 0 &&
            lf_legPassesNear(way.back(), end, lf_standOf(parked), lf_placeLimit_nm(aircraft, parked)))
            lf_makePlace(parked, aircraft);
}

}  // namespace traffic

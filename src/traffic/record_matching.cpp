#include "traffic/record_matching.h"

#include <algorithm>
#include <cmath>

#include "airports/park_airport.h"
#include "catalogue/aircraft_types.h"
#include "catalogue/dbase.h"
#include "core/geo.h"
#include "core/parameter_catalogue.h"
#include "traffic/motion.h"
#include "traffic/traffic_state.h"

namespace traffic {

namespace {

constexpr double kCruiseSkip_nm = 0.2429805615550756;  // 450 m
constexpr double kTaxiSkip_nm = 0.010799136069114472;  // 20 m
constexpr double kMaxSkip_s = 15.0;

// Seconds an aircraft needs for the distance at the speed; 15 s when it stands.
double lf_secondsFor(double dist_nm, double speed_kt) {
    return speed_kt == 0.0 ? kMaxSkip_s : 3600.0 * dist_nm / speed_kt;
}

// A record that stops an aircraft taxiing at pace away from its last sample (beyond half the
// skip's way) tells the stop, however near in time. Skipped as a standing record for 15 s, a
// taxi's stop records were all left out while the motion taxied on past the stop at 15 kt, some
// 70 m beyond it when the records ran out. One that slowed to a few knots before its stop keeps
// the skip: its standing records scatter about the stop by some 10 m.
bool lf_stopsAwayFromTheLastSample(const feed::LiveTrafficRecord& record, const TrackSample& last) {
    constexpr double kTaxiPace_kt = 10.0;
    return record.groundSpeed_kt == 0.0 && last.groundSpeed_kt >= kTaxiPace_kt &&
           core::gf_distanceNm({record.lat_deg, record.lon_deg}, last.position()) > kTaxiSkip_nm / 2.0;
}

// Changed from dropping every record whose speed jumps tenfold from the last sample's: the jump
// is the feed's glitch only when the record's own position does not back it. The speed that the
// positions give (the sample's place to the record's over their times) lies nearer the record's
// speed than the sample's: the record tells the truth and the sample's speed was the noise. A
// departure's records at 106, 139 and 163 kt, airborne, were all dropped against a 0 kt sample
// on its roll (232 m beyond the record 6 s before it), and nothing after it reached the aircraft.
bool lf_positionBacksTheSpeedJump(const feed::LiveTrafficRecord& record, const TrackSample& last) {
    const double span_s = record.recordTime_s - last.recordTime_s;
    if (span_s <= 1.0) return false;
    const double moved_kt = core::gf_distanceNm({record.lat_deg, record.lon_deg}, last.recordPosition.value_or(last.position())) *
                            3600.0 / span_s;
    return std::fabs(moved_kt - record.groundSpeed_kt) < std::fabs(moved_kt - last.groundSpeed_kt);
}

// Across records cut by an outage of the service, the positions' mean speed over the gap backs a
// change from the sample's speed to the record's that an airliner makes within its rates (5 kt/s
// at most, gaining or braking) somewhere in the gap: the mean lies between what the change made
// at the gap's end and at its start give. A departure whose records stopped as it taxied onto
// the runway at 15 kt (held at 0 kt in the silence) and came back 42 s later rolling at 142 kt
// 1.4 km down the runway went 64 kt on the mean, nearer the held 0 kt than the record's 142:
// that record and the airborne ones after it up to 164 kt were all dropped, and the motion ran
// to the first one taken from a standstill.
bool lf_gapBacksTheSpeedChange(const feed::LiveTrafficRecord& record, const TrackSample& last) {
    constexpr double kChangeRateMax_ktps = 5.0;
    const double span_s = record.recordTime_s - last.recordTime_s;
    const double change_kt = std::fabs(record.groundSpeed_kt - last.groundSpeed_kt);
    if (span_s <= 1.0 || change_kt > kChangeRateMax_ktps * span_s) return false;
    const double moved_kt = core::gf_distanceNm({record.lat_deg, record.lon_deg}, last.recordPosition.value_or(last.position())) *
                            3600.0 / span_s;
    // The mean speed when the whole change falls at the gap's end, and at its start.
    const double changeShare_kt = change_kt * change_kt / (2.0 * kChangeRateMax_ktps * span_s);
    const double slow_kt = std::min(record.groundSpeed_kt, last.groundSpeed_kt);
    const double fast_kt = std::max(record.groundSpeed_kt, last.groundSpeed_kt);
    return moved_kt >= slow_kt + changeShare_kt && moved_kt <= fast_kt - changeShare_kt;
}

// Records too close in time to the last one, or with a speed that cannot follow from it.
bool lf_isRedundant(const feed::LiveTrafficRecord& record, const SimAircraft& aircraft) {
    const double t = record.recordTime_s;
    const double t0 = aircraft.lastUpdateTime_s;
    const TrackSample& s = aircraft.samples.back();
    const double v = record.groundSpeed_kt;
    const double vS = s.groundSpeed_kt;
    if (t == t0 || t - t0 <= 1.0) return true;
    const bool speedJumps = (vS > 5.0 && v >= 10.0 * vS) || (v > 5.0 && vS >= 10.0 * v) ||
                            (vS <= 5.0 && v >= 80.0) || (v <= 5.0 && vS >= 80.0);
    if (speedJumps && !lf_positionBacksTheSpeedJump(record, s) && !lf_gapBacksTheSpeedChange(record, s)) return true;
    if (aircraft.curveCounter < 1) {
        const double trackChange = std::fabs(record.track_deg - s.track_deg);
        if (record.airborne && v > 120.0 && trackChange <= 1.0 && t - t0 <= lf_secondsFor(kCruiseSkip_nm, v))
            return true;
        if (!record.airborne && v <= 30.0 && trackChange <= 2.0 && !lf_stopsAwayFromTheLastSample(record, s) &&
            t - t0 <= std::min(lf_secondsFor(kTaxiSkip_nm, v), kMaxSkip_s))
            return true;
    }
    return false;
}

bool lf_categoryWanted(std::uint32_t category) {
    switch (category) {
        case core::Buzjets:
        case core::Large:
        case core::Heavy: return true;
        case core::Light: return core::LIGHT_AIRCRAFT.value();
        case core::HighPerf: return core::HIGH_PERF_AIRCRAFT.value();
        case core::Rotorcraft: return core::HELICOPTERS.value();
        default: return false;
    }
}

}  // namespace

bool lf_passesAltitudeFilter(const feed::LiveTrafficRecord& record) {
    if (record.alt_ft >= 10000.0 || record.alt_ft <= 0.0) return true;
    const double reference_ft =
        airports::g_parkAirportCode.empty() ? -1000.0 : airports::g_parkAirportAltitude_ft;
    return std::fabs(record.alt_ft - reference_ft) > 120.0;
}

bool lf_isUsableUpdate(const feed::LiveTrafficRecord& record, SimAircraft& aircraft) {
    if (record.hexId != aircraft.hexId) return false;
    if (aircraft.state == StateLiveryChange || aircraft.state == StateRemoving) return true;
    if (!aircraft.samples.empty() && lf_isRedundant(record, aircraft)) return true;
    if (aircraft.state == StateNew && !lf_passesAltitudeFilter(record)) return true;
    if (!lf_checkIdentityChange(record, aircraft)) return true;
    aircraft.lastUpdateTime_s = record.recordTime_s;
    lf_applyTrafficUpdate(record, aircraft);
    return true;
}

void lf_matchTrafficRecord(const feed::LiveTrafficRecord& record) {
    for (SimAircraft& aircraft : g_liveAircraft)
        if (lf_isUsableUpdate(record, aircraft)) return;
    if (!record.callsign.empty()) {
        const bool twin = std::any_of(g_liveAircraft.begin(), g_liveAircraft.end(), [&](const SimAircraft& a) {
            return a.callsign == record.callsign && a.model == record.model;
        });
        if (twin) return;
    }
    lf_resolveTypeAndAdd(record);
}

void lf_resolveTypeAndAdd(feed::LiveTrafficRecord record) {
    if (record.model.empty() && !record.registration.empty()) {
        if (const auto entry = catalogue::gf_lookupRegistration(record.registration)) record.model = entry->model;
    }
    if (!catalogue::gf_isValidModel(record.model)) {
        record.model = catalogue::gf_modelOfRegistration(record.registration);
        if (record.model.empty()) return;
    }
    if (!lf_categoryWanted(catalogue::gf_typeCategory(record.model))) return;
    if (!lf_passesAltitudeFilter(record)) return;
    lf_addLiveAircraft(record);
}

void lf_addLiveAircraft(feed::LiveTrafficRecord& record) {
    record.coupleFirst = record.callsign;
    record.coupleSecond.clear();
    record.coupleSearched = false;
    core::InjectedAircraft head(record);
    const std::uint32_t category = catalogue::gf_typeCategory(head.model);
    head.category = static_cast<core::AircraftCategory>(category);
    head.angleStepDefault = gf_categoryTurnStep(category);
    head.angleStep = head.angleStepDefault;
    head.motionFactor = gf_categoryClimbStep(category);
    head.motionLimit = gf_categoryFactorB(category);
    head.hexId = record.hexId;
    g_liveAircraft.emplace_back(TrackSample::from(record), head, record.recordTime_s);
}

}  // namespace traffic

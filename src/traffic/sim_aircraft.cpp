/*
 * Turns a feed record into a track sample, seeds a new aircraft from its first sample and an
 * injected-aircraft head, and overwrites that head alone later on.
 */
#include "traffic/sim_aircraft.h"

namespace traffic {

TrackSample TrackSample::from(const feed::LiveTrafficRecord& record) {
    // Fields not set below keep their defaults: windowRead and afterASilence false, recordPosition
    // empty.
    TrackSample sample;
    sample.lat_deg = record.lat_deg;
    sample.lon_deg = record.lon_deg;
    sample.bank_rad = record.bank_rad;
    sample.trueHeading_rad = record.trueHeading_rad;
    sample.alt_ft = record.alt_ft;
    sample.groundSpeed_kt = record.groundSpeed_kt;
    sample.reportedSpeed_kt = record.groundSpeed_kt;
    sample.track_deg = record.track_deg;
    sample.verticalRate_fpm = record.verticalRate_fpm;
    sample.airspeed_kt = record.airspeed_kt;
    sample.dueTick = record.dueTick;
    sample.recordTime_s = record.recordTime_s;
    sample.airborne = record.airborne;
    sample.stationary = record.stationary;
    return sample;
}

SimAircraft::SimAircraft(const TrackSample& first, const core::InjectedAircraft& head, double recordTime_s)
    : core::InjectedAircraft(head), lastUpdateTime_s(recordTime_s) {
    // oldest() takes the queue's front unchecked, so the queue must not start empty.
    samples.push_back(first);
    lat_deg = first.lat_deg;
    lon_deg = first.lon_deg;
    alt_ft = first.alt_ft;
}

void lf_copyInjectedAircraft(core::InjectedAircraft& target, const core::InjectedAircraft& source) {
    // Assigns through the base type: a SimAircraft target keeps its samples, state and motion.
    target = source;
}

}  // namespace traffic

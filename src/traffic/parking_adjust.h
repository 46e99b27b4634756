#pragma once
// The adjustments of the static parking while the park airport is in use: the static
// parked aircraft are brought in line with the live aircraft at the stands, the fresh parked
// traffic and the learned options of the hour. With g_trafficMutex held.
#include <cstdint>

#include "airports/stand.h"
#include "core/traffic_record.h"
#include "core/week_slot.h"
#include "feed/parked_traffic.h"

namespace traffic {

// Begins an adjustment; it ends when the parked traffic has been fetched.
// parkTrafficOnlySwitchedOn: RT_PARKTRAFFIC_ONLY was just switched on in the window.
// parkedTrafficFirst: the parking ran without the service's parked aircraft (it could not be
// reached), and this adjustment brings them in: each takes its stand from a learned one.
void lf_adjustParking(bool parkTrafficOnlySwitchedOn, bool parkedTrafficFirst = false);
void lf_finishAdjustParking(const feed::ParkedFetchResult& fetched, bool parkedTrafficFirst);

// The live aircraft at stands, fewest minutes first; those standing too long are removed instead.
void lf_buildLiveAtStand();
// Each entry of the removed-parked list, from the last: the parked aircraft at its stand goes.
void lf_removalStep();

// A bit of the option between slot - offset (not below 0) and slot; when the window reaches
// before midnight, beforeMidnight gets the part before it and the result is false.
bool testRange(const airports::StandOption& option, std::int32_t slot, std::int32_t offset, std::int32_t& beforeMidnight);

}  // namespace traffic

#pragma once
// The state of the static parking at the park airport: the flags of the parking tick, the
// stand-choice throttle, the lists the adjustments juggle and the fit offsets. Owned by the
// traffic tick: touched only with g_trafficMutex held.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/geo.h"
#include "core/week_slot.h"

namespace traffic {

// A calculation was requested and runs at the next parking tick.
extern bool g_rereadRequested;
// Soft options may be learned at the park airport (few stands, or little learned yet).
extern bool g_softLearningAllowed;
// The last calculation or adjustment could not be made: with parked traffic only, the parked
// traffic could not be fetched. "Airport parking:" stays red until the next one is made.
extern bool g_parkingFailed;

// One entry per aircraft a stand was chosen or recorded for: {24-bit address, half-hour slot}.
extern std::vector<std::pair<std::uint32_t, std::uint32_t>> g_standChoiceThrottle;

// A live aircraft standing at a stand, as the adjustments see it.
struct LiveAtStand {
    std::string callsign;
    std::uint32_t standNumber = 0;
    std::int64_t minutes = 0;
};
extern std::vector<LiveAtStand> g_liveAtStand;  // fewest minutes first

// A static parked aircraft that the next removal step takes away.
struct RemovedParked {
    std::string callsign;
    std::uint32_t standNumber = 0;
};
extern std::vector<RemovedParked> g_removedParked;

// A static parked aircraft that stays where it is through an adjustment.
struct AdjustmentRecord {
    std::string callsign;
    std::string coupleFirst;
    std::string coupleSecond;
    std::string registration;
    std::string airline;
    std::string type;
    core::WeekSlot parkedSince;
    std::uint32_t standNumber = 0;
    bool leaves = false;
};
extern std::vector<AdjustmentRecord> g_adjustmentRecords;

// The last offsets (half hours back) of the real and the soft fit; -1: the soft fit did not run.
extern std::int32_t g_realFitOffset;
extern std::int32_t g_softFitOffset;

// The last parked id given (1 to 9999).
extern std::uint32_t g_parkedIdCounter;

// The user's position as the parking tick saw it last.
extern core::Position g_parkingUserPosition;

// The park airport's position (from the airport list); nullopt without a park airport.
std::optional<core::Position> gf_parkAirportPosition();
// The user's reserved stand at the park airport; empty when none.
std::string lf_reservedStand();

// Everything above back to its start (a new run, or the park airport ends).
void lf_resetParkingState();

}  // namespace traffic

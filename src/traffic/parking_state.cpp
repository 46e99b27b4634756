/*
 * Holds the flags, lists and fit offsets that the calculation, the adjustments and the parking
 * tick share, and sets them back between runs.
 */
#include "traffic/parking_state.h"

#include "airports/airport_list.h"
#include "airports/park_airport.h"
#include "core/main_window.h"

namespace traffic {

bool g_rereadRequested = false;
bool g_softLearningAllowed = false;
bool g_parkingFailed = false;
std::vector<std::pair<std::uint32_t, std::uint32_t>> g_standChoiceThrottle;
std::vector<LiveAtStand> g_liveAtStand;
std::vector<RemovedParked> g_removedParked;
std::vector<AdjustmentRecord> g_adjustmentRecords;
std::int32_t g_realFitOffset = 0;
std::int32_t g_softFitOffset = -1;
std::uint32_t g_parkedIdCounter = 0;
core::Position g_parkingUserPosition;

std::optional<core::Position> gf_parkAirportPosition() {
    if (airports::g_parkAirportCode.empty()) return std::nullopt;
    const auto airport = airports::gf_findAirport(airports::g_parkAirportCode);
    // A code that the airport list does not know gives no position, just like having no park
    // airport.
    if (!airport) return std::nullopt;
    return core::Position{airport->lat, airport->lon};
}

std::string lf_reservedStand() { return core::g_mainWindow.reservedStandText.get(); }

// g_parkedIdCounter is left alone, so parked ids go on from the last one given.
void lf_resetParkingState() {
    g_rereadRequested = false;
    g_softLearningAllowed = false;
    g_parkingFailed = false;
    g_standChoiceThrottle.clear();
    g_liveAtStand.clear();
    g_removedParked.clear();
    g_adjustmentRecords.clear();
    g_realFitOffset = 0;
    g_softFitOffset = -1;
    // Any other user position now counts as a move, so the next check reads the park-airport list
    // again.
    g_parkingUserPosition = {};
}

}  // namespace traffic

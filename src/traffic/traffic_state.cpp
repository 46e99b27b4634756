/*
 * Holds the traffic state that the tick, the reader and the window's entry points share, with the
 * finders over the two aircraft lists and the motion values per category. An address taken from
 * g_createHexIds is looked up in g_liveAircraft, becomes a request in g_liveCreateQueue and leaves
 * from there for the simulator link; removals leave through g_removeQueue. The finders take no
 * lock themselves, so their caller must already hold g_trafficMutex.
 */
#include "traffic/traffic_state.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace traffic {

// Not recursive: code that already holds it calls the lf_ form, such as lf_syncLiveCount, where
// the gf_ form would lock it again.
std::mutex g_trafficMutex;
std::atomic<std::int32_t> g_trafficTickCount{0};
std::vector<SimAircraft> g_liveAircraft;
std::vector<ParkedAircraft> g_parkedAircraft;

std::mutex g_trafficBufferMutex;
std::vector<feed::LiveTrafficRecord> g_trafficBuffer;
std::uint64_t g_trafficBufferPending = 0;
std::int64_t g_trafficDrainCounter = 0;
bool g_trafficBufferFast = false;
bool g_trafficBuffering = false;
std::vector<std::vector<feed::LiveTrafficRecord>> g_handedBatches;
FeedClock g_feedClock;

std::vector<std::uint32_t> g_createHexIds;
std::deque<simlink::CreateRequest> g_liveCreateQueue;
std::deque<simlink::CreateRequest> g_parkedCreateQueue;
std::deque<std::uint32_t> g_removeQueue;
std::vector<StaticPosition> g_staticPositions;
std::vector<simlink::PositionUpdate>* g_pendingPositions = &simlink::g_positionBuffers[1];
simlink::UserAircraftState g_userState;
std::deque<std::uint32_t> g_identityCheckList;
std::set<std::string> g_unmatchedList;
std::set<std::string> g_collectedCallsigns;
std::set<std::uint32_t> g_collectedHexIds;
// The values are views, not copies: the title text they point at has to outlive the entries.
std::unordered_map<std::uint32_t, std::string_view> g_liveryMemory;
std::vector<simlink::SimEvent> g_lightEvents;
std::vector<std::string> g_ghostList;
std::uint32_t g_queriedObjectId = 0;
TrafficCounts g_trafficCounts;

namespace {

struct CategoryValues {
    double turnStep_rad;
    double climbStep_ft;
    double factorB;
};

// The row's position is the category's number, so reordering rows changes the motion of aircraft.
// Turn steps are in radians: 0.15 · π / 180 = 0.002618 for the first row.
constexpr std::array<CategoryValues, 6> kCategoryValues{{
    {0.002617993877991494, 0.5, 5.0},    // Light: 0.15°
    {0.0017453292519943294, 0.75, 4.5},  // Buzjets: 0.1°
    {0.0012217304763960306, 0.6, 4.0},   // Large: 0.07°
    {0.0008726646259971647, 0.5, 3.0},   // Heavy: 0.05°
    {0.0017453292519943294, 1.0, 4.5},   // HighPerf: 0.1°
    {0.0034906585039886587, 0.75, 5.0},  // Rotorcraft: 0.2°
}};

// One comparison is enough because the category is unsigned: 5 gives the last row, 6 throws, and
// so does a negative number converted on the way in.
const CategoryValues& lf_categoryValues(std::uint32_t category) {
    if (category >= kCategoryValues.size()) throw std::out_of_range("invalid unordered_map<K, T> key");
    return kCategoryValues[category];
}

}  // namespace

double gf_categoryTurnStep(std::uint32_t category) { return lf_categoryValues(category).turnStep_rad; }
double gf_categoryClimbStep(std::uint32_t category) { return lf_categoryValues(category).climbStep_ft; }
double gf_categoryFactorB(std::uint32_t category) { return lf_categoryValues(category).factorB; }

// The pointer leads into the vector itself: adding or erasing aircraft can leave it dangling, so
// look the aircraft up again after such a change.
SimAircraft* lf_liveByHexId(std::uint32_t hexId) {
    const auto it = std::find_if(g_liveAircraft.begin(), g_liveAircraft.end(),
                                 [&](const SimAircraft& a) { return a.hexId == hexId; });
    return it == g_liveAircraft.end() ? nullptr : &*it;
}

// The aircraft's state is not checked; a caller that needs it in the simulator tests that itself.
SimAircraft* lf_liveByObjectId(std::uint32_t objectId) {
    const auto it = std::find_if(g_liveAircraft.begin(), g_liveAircraft.end(),
                                 [&](const SimAircraft& a) { return a.objectId == objectId; });
    return it == g_liveAircraft.end() ? nullptr : &*it;
}

ParkedAircraft* lf_parkedById(std::uint32_t id) {
    const auto it = std::find_if(g_parkedAircraft.begin(), g_parkedAircraft.end(),
                                 [&](const ParkedAircraft& a) { return a.id == id; });
    return it == g_parkedAircraft.end() ? nullptr : &*it;
}

ParkedAircraft* lf_parkedByObjectId(std::uint32_t objectId) {
    const auto it = std::find_if(g_parkedAircraft.begin(), g_parkedAircraft.end(),
                                 [&](const ParkedAircraft& a) { return a.objectId == objectId; });
    return it == g_parkedAircraft.end() ? nullptr : &*it;
}

}  // namespace traffic

#pragma once
// The registrations made on every new connection and the user aircraft's state: its data
// block, object id, stand, simulator time, on-ground state, title and size.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "core/geo.h"
#include "platform/simconnect/simconnect.h"

namespace simlink {

// The block of definition 403.
struct UserAircraftState {
    double lat_deg = 0;
    double lon_deg = 0;
    double pitch_rad = 0;
    double bank_rad = 0;
    double heading_rad = 0;  // true
    double alt_ft = 0;       // never negative
    double altAboveGround_ft = 0;
    double groundVelocity_kt = 0;
    std::int64_t zuluTime_s = 0;  // since midnight UTC
    std::int64_t zuluDayOfYear = 0;  // 1 for 1 January
    std::int64_t zuluYear = 0;
    std::int64_t lightStates = 0;
};
static_assert(sizeof(UserAircraftState) == 96);

// The block of definition 404 (aircraft in range).
struct InRangeData {
    double altAboveGround_ft = 0;
    double groundAltitude_ft = 0;
    std::int64_t onGround = 0;  // low 32 bits used
    char atcId[32] = {};
};
static_assert(sizeof(InRangeData) == 56);

// Written on the connection thread; read as whole copies through the functions below.
extern std::mutex g_userStateMutex;  // guards the state block, the last position and the texts
extern UserAircraftState g_userAircraftState;
extern core::Position g_lastUserPosition;
extern std::string g_userStand;
extern std::string g_userTitle;  // at most 48 bytes
extern std::atomic<std::uint32_t> g_userObjectId;
extern std::atomic<std::int64_t> g_simEpochTime;
extern std::atomic<bool> g_userOnGround;
extern std::atomic<bool> g_userOnGroundKnown;
extern std::atomic<double> g_userSize;  // nm
extern std::atomic<bool> g_userModelShown;

UserAircraftState gf_userAircraftState();
std::string gf_userStand();
std::string gf_userTitle();
// The window's aircraft text: the title, or the text for an aircraft without model.
std::string gf_userAircraftText();

// Every subscription, definition, client event and the group, in the fixed order.
void lf_setupSimConnect();

// Sends the user-state request (unless requests are stopped) and returns the present state.
UserAircraftState gf_requestUserPosition();
void gf_requestUserTitleAndModel();

// Answers to the data requests 102, 106, 107, 108, 109.
void lf_onSimObjectData(const SIMCONNECT_RECV_SIMOBJECT_DATA& message);
void lf_onUserTitle(const SIMCONNECT_RECV_SIMOBJECT_DATA& message);
void lf_deduceUserModel(const SIMCONNECT_RECV_SIMOBJECT_DATA& message);
void lf_saveUserStand();

// Before the first answer the position lies in this box.
bool gf_isNoPosition(double lat_deg, double lon_deg);

// Seconds since 1970-01-01 of a zulu date and time (Gregorian).
std::int64_t gf_simEpochSeconds(std::int64_t zuluYear, std::int64_t dayOfYear, std::int64_t zuluTime_s);

// At most 48 bytes of the title, cut before a character that would not fit whole.
std::string gf_cutTitle(std::string_view title);

// The type designator within an ATC MODEL text (steps of the model answer before the size):
// a ".0.text" key gives the 4, 3 or 2 characters before it that name a known type; "737"
// is refined from a title naming the variant; anything else stays.
std::string gf_modelFromAtcModel(std::string_view atcModel, std::string_view userTitle);

// For a restart within the process.
void gf_resetUserAircraft();

}  // namespace simlink

// The registrations made at once after every successful open, in the fixed order.
#include "simlink/ids.h"
#include "simlink/sim_connection.h"
#include "simlink/user_aircraft.h"

namespace simlink {
namespace {

// One simulator variable of a data definition. Rows that share a definition id together form one
// data block, in table order.
struct DatumRow {
    DWORD definition;
    const char* name;
    const char* unit;  // nullptr: none
    SIMCONNECT_DATATYPE type;
};

// SimConnect appends each row to its definition, so the row order and types fix the byte layout of
// the block that is sent or received. kDefUserState has twelve 8-byte rows, 96 bytes; kDefInRange
// has three 8-byte rows and a 32-byte text, 3 * 8 + 32 = 56. Moving, adding or retyping a row here
// needs the same change in the structure that is laid over the block.
constexpr DatumRow kDatums[] = {
    {kDefUserTitle, "TITLE", nullptr, SIMCONNECT_DATATYPE_STRINGV},
    {kDefUserModel, "ATC MODEL", nullptr, SIMCONNECT_DATATYPE_STRING32},
    {kDefUserOnGround, "SIM ON GROUND", "Bool", SIMCONNECT_DATATYPE_INT64},
    {kDefAiPosition, "Plane Latitude", "degree", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefAiPosition, "Plane Longitude", "degree", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefAiPosition, "Plane Pitch degrees", "radians", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefAiPosition, "Plane Bank degrees", "radians", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefAiPosition, "Plane Heading degrees true", "radians", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefAiPosition, "Plane Altitude", "feet", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefAiPosition, "Vertical Speed", "feet per second", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefAiPosition, "Airspeed True", "knots", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefUserState, "Plane Latitude", "degree", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefUserState, "Plane Longitude", "degree", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefUserState, "Plane Pitch degrees", "radians", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefUserState, "Plane Bank degrees", "radians", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefUserState, "Plane Heading degrees true", "radians", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefUserState, "Plane Altitude", "feet", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefUserState, "Plane Alt Above Ground", "feet", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefUserState, "Ground Velocity", "knots", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefUserState, "ZULU TIME", "Seconds", SIMCONNECT_DATATYPE_INT64},
    {kDefUserState, "ZULU DAY OF YEAR", "Number", SIMCONNECT_DATATYPE_INT64},
    {kDefUserState, "ZULU YEAR", "Number", SIMCONNECT_DATATYPE_INT64},
    {kDefUserState, "LIGHT STATES", "Mask", SIMCONNECT_DATATYPE_INT64},
    {kDefRestingAttitude, "Static CG to Ground", "feet", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefRestingAttitude, "Static Pitch", "radians", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefInRange, "Plane Alt Above Ground", "feet", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefInRange, "Ground Altitude", "feet", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefInRange, "SIM ON GROUND", "Bool", SIMCONNECT_DATATYPE_INT64},
    {kDefInRange, "ATC ID", nullptr, SIMCONNECT_DATATYPE_STRING32},
};

// Three doubles in one block, 3 * 8 = 24 bytes. They sit in a table of their own because
// lf_setupSimConnect registers them last, after the notification group.
constexpr DatumRow kLeverDatums[] = {
    {kDefEngineLevers, "SPOILERS HANDLE POSITION", "percent", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefEngineLevers, "GENERAL ENG THROTTLE LEVER POSITION:1", "percent", SIMCONNECT_DATATYPE_FLOAT64},
    {kDefEngineLevers, "GENERAL ENG THROTTLE LEVER POSITION:2", "percent", SIMCONNECT_DATATYPE_FLOAT64},
};

// Ties a program-side event id to the simulator's name for the event; transmissions then use the
// id.
struct ClientEventRow {
    DWORD id;
    const char* name;
};

// Holds one row for each ClientEventId. A new id needs a row here before it can be transmitted,
// and an entry in kGroupMembers as well if it is to belong to the group.
constexpr ClientEventRow kClientEvents[] = {
    {kGearSet, "GEAR_SET"},
    {kEngineAutoStart, "ENGINE_AUTO_START"},
    {kEngineAutoShutdown, "ENGINE_AUTO_SHUTDOWN"},
    {kThrottleSet, "THROTTLE_SET"},
    {kFlapsSet, "FLAPS_SET"},
    {kSpoilersSet, "SPOILERS_SET"},
    {kNavLightsSet, "NAV_LIGHTS_SET"},
    {kBeaconLightsSet, "BEACON_LIGHTS_SET"},
    {kLandingLightsSet, "LANDING_LIGHTS_SET"},
    {kTaxiLightsSet, "TAXI_LIGHTS_SET"},
    {kStrobesSet, "STROBES_SET"},
    {kLogoLightsSet, "LOGO_LIGHTS_SET"},
    {kCabinLightsSet, "CABIN_LIGHTS_SET"},
    {kAllLightsToggle, "ALL_LIGHTS_TOGGLE"},
    {kFreezeLatLonSet, "FREEZE_LATITUDE_LONGITUDE_SET"},
    {kFreezeAltitudeSet, "FREEZE_ALTITUDE_SET"},
    {kFreezeAttitudeSet, "FREEZE_ATTITUDE_SET"},
};

// ENGINE_AUTO_START is left out of the group.
constexpr DWORD kGroupMembers[] = {kNavLightsSet,   kBeaconLightsSet,  kLandingLightsSet,  kTaxiLightsSet,
                                   kStrobesSet,     kLogoLightsSet,    kCabinLightsSet,    kAllLightsToggle,
                                   kFlapsSet,       kSpoilersSet,      kGearSet,           kEngineAutoShutdown,
                                   kThrottleSet,    kFreezeLatLonSet,  kFreezeAltitudeSet, kFreezeAttitudeSet};

// The epsilon of 0 sets no minimum change for a value to count as changed, and SIMCONNECT_UNUSED
// leaves the datum without an id of its own, so values are told apart by position. A rejected name
// or unit comes back later as an exception message, which lf_onSimException handles.
void addDatum(const DatumRow& row) {
    SimConnect_AddToDataDefinition(g_simConnect, row.definition, row.name, row.unit, row.type, 0, SIMCONNECT_UNUSED);
}

}  // namespace

// Runs on the connection thread after g_simConnect is set and before the first dispatch call.
// Registrations belong to one connection, so all of them are repeated after a reopen.
void lf_setupSimConnect() {
    // The five subscriptions use the consecutive ids 201 to 205. lf_leaveConnection unsubscribes
    // by counting from kEventSim to kEventFlightLoaded, so a new system event must fall inside
    // that range or be added there.
    SimConnect_SubscribeToSystemEvent(g_simConnect, kEventSim, "Sim");
    SimConnect_SubscribeToSystemEvent(g_simConnect, kEventObjectAdded, "ObjectAdded");
    SimConnect_SubscribeToSystemEvent(g_simConnect, kEventObjectRemoved, "ObjectRemoved");
    SimConnect_SubscribeToSystemEvent(g_simConnect, kEventFlightLoaded, "FlightLoaded");
    SimConnect_SubscribeToSystemEvent(g_simConnect, kEventFrame, "Frame");
    for (const DatumRow& row : kDatums) addDatum(row);
    for (const ClientEventRow& event : kClientEvents)
        SimConnect_MapClientEventToSimEvent(g_simConnect, event.id, event.name);
    // An event has to be mapped before it can join a group, hence this loop follows the mapping
    // loop. The last argument makes the event maskable by this client.
    for (DWORD event : kGroupMembers) SimConnect_AddClientEventToNotificationGroup(g_simConnect, kGroupAi, event, true);
    // The group comes into being with its first member, so its priority is set after the members
    // are added.
    SimConnect_SetNotificationGroupPriority(g_simConnect, kGroupAi, SIMCONNECT_GROUP_PRIORITY_HIGHEST);
    for (const DatumRow& row : kLeverDatums) addDatum(row);
}

}  // namespace simlink

#pragma once
// The traffic around one airport, as a function of time: every aircraft follows a
// repeating plan (arrival, departure, overflight, taxi, parked), so two answers a few
// seconds apart show it moved consistently. No aircraft jumps where its plan starts over: at
// the end of its period it leaves (parks and switches off, flies out of reach) and is not
// reported for a while, as a real aircraft would be, and comes back as a new appearance.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace standin {

struct ScenarioAirport {
    std::string icao = "EHAM";
    double lat_deg = 52.3086;
    double lon_deg = 4.7639;
    double elevation_ft = -11.0;
    double runwayHeading_deg = 240.0;
    int qnh_hPa = 1013;
    std::string metar;
    // Where arrivals touch down and departures start their roll, on the runway in use: none, the
    // airport's point (a test field); at a real airport its runway, clear of the stands.
    std::optional<double> runwayLat_deg;
    std::optional<double> runwayLon_deg;
};

enum class FlightKind { Arrival, Departure, Overflight, Taxi, Parked };

struct ScenarioAircraft {
    std::string hexId;  // lower-case hex
    std::string callsign;
    std::string type;
    std::string registration;
    std::string origin;
    std::string destination;
    std::string category = "A3";  // ADS-B emitter category
    std::string stand;            // parked aircraft; arrival: the stand it taxis to
    FlightKind kind = FlightKind::Overflight;
    double period_s = 900.0;      // the plan repeats after this time
    double phase_s = 0.0;         // where in the plan the aircraft is at time 0
    double bearing_deg = 0.0;     // overflight: start bearing from the airport; parked/taxi/arrival's stand: offset bearing
    double distance_nm = 0.0;     // overflight: start distance; parked/taxi/arrival's stand: offset distance
    double track_deg = 0.0;       // overflight track; parked/arrival's stand: heading
    double exitBearing_deg = 0.0;  // arrival to a stand: where it leaves the runway, from the airport
    // Arrival without a stand: the turn off the arrivals' common taxi line onto the spot where it
    // parks (0: it parks at the line's end); departure: the turn from the spur of its spot onto
    // the departures' common line (0: its spot lies on the line). Each flight its own spot.
    double parkTurn_deg = 0.0;
    double exitDistance_nm = 0.0;
    // Arrival to a stand: the taxiway's turns between its runway exit and the point behind its
    // stand (bearing and distance from the airport), so that it keeps clear of the other stands,
    // and its taxi speed; a turn may set a speed of its own from there on (slower into the apron).
    struct RoutePoint {
        double bearing_deg = 0.0;
        double distance_nm = 0.0;
        std::optional<double> onward_kt;
    };
    std::vector<RoutePoint> route;
    double taxi_kt = 15.0;
    bool live = true;             // false: only the parked-traffic query knows it (switched off at its stand)
    bool fromStart = false;       // its plan's time counts from the stand-in's start, not from 1970
    double alt_ft = 0.0;          // overflight altitude
    double speed_kt = 0.0;        // overflight ground speed
};

struct AircraftState {
    double lat_deg = 0.0;
    double lon_deg = 0.0;
    double alt_ft = 0.0;         // above sea level
    double groundSpeed_kt = 0.0;
    double track_deg = 0.0;
    double verticalRate_fpm = 0.0;
    double airspeed_kt = 0.0;
    double bank_deg = 0.0;
    bool onGround = false;
    bool reported = true;  // false: gone for now, the service does not list it
    double pressureAlt_ft = 0.0;  // what the transponder reports: at the airport's QNH, 30 ft per hPa
};

struct Scenario {
    ScenarioAirport airport;
    std::vector<ScenarioAircraft> aircraft;
};

// Reads a scenario file (JSON); throws std::runtime_error with the reason.
Scenario gf_loadScenario(const std::string& path);
Scenario gf_parseScenario(const nlohmann::json& json);

AircraftState gf_stateAt(const ScenarioAirport& airport, const ScenarioAircraft& aircraft, double time_s);

// The live-traffic array of one aircraft at a time, indexed as the service sends it.
nlohmann::json gf_liveTrafficArray(const ScenarioAircraft& aircraft, const AircraftState& state, double time_s);

}  // namespace standin

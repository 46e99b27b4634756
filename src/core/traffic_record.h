#pragma once
// The two heads every aircraft carries: TrafficRecord (who the aircraft is, filled by the
// traffic feed) and InjectedAircraft (a TrafficRecord plus what the program needs to create
// and move it in the simulator), and the text functions that render them in log lines.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/aircraft_category.h"
#include "core/geo.h"  // kRadiansPerDegree

namespace core {

struct TrafficRecord {
    std::string airline;       // ICAO operator code; "PVT" for a private aircraft
    std::string model;         // ICAO type designator; "ZZZZ" when the feed gives none
    std::string origin;        // empty when unknown
    std::string destination;   // empty when unknown
    std::string callsign;      // also the tail number sent to the simulator
    std::string coupleFirst;   // callsign couple kept by the traffic manager
    std::string coupleSecond;
    std::string registration;  // empty when unknown
    bool coupleSearched = false;
};

struct InjectedAircraft : TrafficRecord {
    // Copies the record and fills the category's motion values. category stays Large:
    // the creator stores the type's real category afterwards.
    // Defined with the catalogue (it asks the catalogue for the type's category and size).
    explicit InjectedAircraft(const TrafficRecord& record);
    InjectedAircraft() = default;

    core::AircraftCategory category = core::Large;
    std::uint8_t cargo = 0;
    std::uint8_t fsltlLivery = 0;           // the matched title contains "FSLTL_"
    double size = 0.0;                      // half the wingspan, nm
    double groundAltitudeOffset = 0.0;
    double groundPitch = 0.0;               // rad
    double rotationPitch = 0.0;             // rad, negative is nose up
    double climbPitch = 0.0;                // rad
    double angleStepDefault = 0.0;          // rad per tick
    double angleStep = 0.0;                 // rad per tick
    double motionFactor = 0.0;
    double motionLimit = 0.0;
    std::uint32_t hexId = 0;                // 24-bit transponder address
    std::uint32_t pitchChangeTicks = 0;
    std::uint32_t landedTicks = 0;
    std::uint32_t rotationTicks = 0;
    std::uint32_t climbPitchTicks = 0;
    // Borrowed from the catalogue's livery index, which outlives every aircraft; empty: no livery yet.
    std::string_view liveryTitle;
};

// Per-category motion values read by the InjectedAircraft constructor. Each throws
// std::out_of_range("invalid unordered_map<K, T> key") for a category outside 0..5.
struct CategoryMotion {
    std::uint32_t pitchChangeTicks;
    std::uint32_t landedTicks;
    std::uint32_t rotationTicks;
    std::uint32_t climbPitchTicks;
    double rotationPitch_deg;
    double climbPitch_deg;
};
const CategoryMotion& gf_categoryMotion(std::uint32_t category);


// "{:3} {:4}" of airline and model: the key of an aircraft in log lines.
std::string gf_keyText(const TrafficRecord& record);
bool gf_sameKey(const TrafficRecord& a, const TrafficRecord& b);
// "AMS->LHR"; eight blanks when both ends are unknown.
std::string gf_routeText(const TrafficRecord& record);
std::string gf_callsignText(const TrafficRecord& record);
// callsign, registration, route and key in fixed columns.
std::string gf_recordLine(const TrafficRecord& record);
// callsign, registration and key.
std::string gf_keyPairText(const TrafficRecord& record);
// True for a callsign like "KLM1234"; then airline becomes its first three letters.
bool isIcaoFlightCallsign(TrafficRecord& record);
// "Light" .. "Rotorcraft"; throws std::out_of_range for anything else.
std::string_view gf_categoryName(std::uint32_t category);

}  // namespace core

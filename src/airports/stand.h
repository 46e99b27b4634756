#pragma once
// The stands of the park airport in memory: one Stand per parking position, with the
// learned uses (StandOption) of each.
#include <bitset>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/week_slot.h"

namespace airports {

inline constexpr double kNmPerMetre = 0.0005399568034557236;

// The half hours of a day (slot = hour * 2, plus 1 from minute 30) in which a stand was used.
using HoursBitset = std::bitset<core::kSlotsPerDay>;

// One learned use of a stand by one aircraft on one weekday.
struct StandOption {
    std::string airline;         // "PVT" for private aircraft
    std::string type;            // ICAO type
    std::string registration;
    std::string callsign;
    std::string coupleCallsign;  // a second callsign of the aircraft at the stand, or empty
    HoursBitset hours;
    std::uint32_t number = 0;    // 1-based within its stand; 0 = inactive, never written
    std::uint32_t day = 0;       // 1 (Monday) to 7, 0 when unknown
    bool open = false;           // made at run time or read from a learned file
    bool soft = false;           // placed on the stand by the program, not seen there
    bool fake = false;           // a made-up use for this visit only, never saved
};

// When and as which option an aircraft (by its 24-bit address) was seen on a stand.
struct StandVisit {
    core::WeekSlot slot;
    std::uint32_t option = 0;
};

struct Stand {
    // Radius in metres as files give it; held in nautical miles.
    Stand(std::string standId, std::vector<StandOption> standOptions, double lat_deg, double lon_deg,
          double heading_rad, double radius_m, bool isCargo, bool isRamp, bool isHeli);

    std::vector<StandOption> options;
    std::unordered_map<std::uint32_t, StandVisit> realOptions;
    std::unordered_map<std::uint32_t, StandVisit> softOptions;
    // The name of the stand, unique within its file. The id and the position do not change
    // while the stand is in g_stands: other threads read them.
    std::string id;
    std::vector<std::uint32_t> adjacentStands;  // numbers of the stands whose circles overlap
    double latitude = 0.0;                      // degrees
    double longitude = 0.0;                     // degrees
    double heading = 0.0;                       // radians
    double radius_nm = 0.0;
    std::uint32_t number = 0;  // 1 to n in list order once the park airport is read
    bool manual = false;
    bool radiusChanged = false;
    bool cargoChanged = false;
    bool lettered = false;
    bool occupied = false;
    bool cargo = false;
    bool ramp = false;
    bool heli = false;
    // Working marks of the static parking, never written to files.
    bool taken = false;
    bool blocked = false;
    bool overlapTaken = false;
};

}  // namespace airports

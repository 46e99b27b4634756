#pragma once
// The park airport: the one airport whose stands are filled with static parked aircraft and
// whose stand use is learned. Set by the park-airport loading on the traffic thread; the
// flags that other threads test are atomics.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

namespace airports {

// The parking percentage of a park airport whose files do not set one.
inline constexpr std::int32_t kDefaultParkingPercentage = 30;

extern std::string g_parkAirportCode;       // empty: no park airport
extern std::string g_parkAirportName;
extern std::string g_parkAirportPublisher;
extern std::int32_t g_parkAirportAltitude;  // feet
extern double g_parkAirportAltitude_ft;     // the same, for the ground tests
extern bool g_parkAirportHandmade;
// The learned file could not be read whole: the airport runs without learned data and the
// file is never written over, so that nothing in it is lost.
extern bool g_parkAirportLearnedUnreadable;
extern std::atomic<bool> g_parkAirportActive;           // stands loaded and in use
extern std::atomic<bool> g_parkAirportSettingsChanged;  // a stored setting changed since load or save
extern std::atomic<std::int32_t> g_parkAirportUpdateCount;  // stand changes since load or save
extern std::filesystem::path g_parkAirportFilePath;

struct QualityFactors {
    std::int32_t real = -1;  // Qf_real, 0 to 100; -1 = no value
    std::int32_t soft = -1;  // Qf_soft
    bool operator==(const QualityFactors&) const = default;
};
extern QualityFactors g_parkAirportQuality;

// Ends the park-airport mode: saves the learned data when anything changed, clears the
// handmade, unreadable and active flags and the file path and disables the "Flush static"
// button and the parking_percentage field.
void gf_stopParkAirport();

}  // namespace airports

/*
 * Holds the state of the one current park airport, which the learned save reads, and ends its use
 * by saving first and resetting afterwards.
 */
#include "airports/park_airport.h"

#include "airports/learned_save.h"
#include "airports/park_airports.h"
#include "core/parameter_catalogue.h"
#include "platform/gui/window.h"

namespace airports {

std::string g_parkAirportCode;
std::string g_parkAirportName;
std::string g_parkAirportPublisher;
std::int32_t g_parkAirportAltitude = 0;
double g_parkAirportAltitude_ft = 0.0;
bool g_parkAirportHandmade = false;
bool g_parkAirportLearnedUnreadable = false;
std::atomic<bool> g_parkAirportActive{false};
std::atomic<bool> g_parkAirportSettingsChanged{false};
std::atomic<std::int32_t> g_parkAirportUpdateCount{0};
std::filesystem::path g_parkAirportFilePath;
QualityFactors g_parkAirportQuality;

void gf_stopParkAirport() {
    // One stand change or a changed setting is enough to save; with a count of 0 and no changed
    // setting the file on disk stays untouched.
    if (g_parkAirportActive.load() && (g_parkAirportSettingsChanged.load() || g_parkAirportUpdateCount.load() >= 1)) {
        // Must come before the resets below: with the path cleared the save would pick the
        // publisher's folder, and with the unreadable flag cleared it would write over a file that
        // was not read whole.
        gf_saveLearnedApf();  // reports its own failure
        g_parkAirportUpdateCount.store(0);
    }
    g_parkAirportHandmade = false;
    g_parkAirportLearnedUnreadable = false;
    g_parkAirportActive.exchange(false);
    platform::gui::enableWindow(core::FLUSH_STATIC_BUTTON.hwnd.load(), false);
    g_parkAirportFilePath.clear();
    gf_setLoadedParkAirport("");
    platform::gui::enableWindow(core::parking_percentage.hwnd.load(), false);
}

}  // namespace airports

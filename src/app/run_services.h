#pragma once
// Everything the run (start-up, orchestrator, main loop, exit) asks of the rest
// of the program besides the settings (core/parameter_catalogue.h): the main
// window, the folders and time helpers, and the subsystems below. The program binds it to the real modules (live_services.cpp);
// tests bind a recording double, so each step's order and effect is checked
// without a simulator, a network or a window.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/geo.h"
#include "core/parameters.h"

namespace core {

struct UserAircraftState {
    Position position;
    double alt_ft = 0.0;
    bool onGround = false;
    bool dataReceived = false;
};

// Bands of the main window that a change repaints.
enum class WindowBand { Sources, Options };

// Application messages the run posts to the main window.
inline constexpr unsigned kStartRunMessage = 0x8001;    // WM_APP+1: start (or restart) the run
inline constexpr unsigned kEndProgramMessage = 0x8002;  // WM_APP+2: store the position, end the loop

class RunServices {
public:
    virtual ~RunServices() = default;

    // --- main window -------------------------------------------------------------
    virtual void setStatusLine(std::string_view text, bool alsoLog) = 0;
    virtual void clearStatusLine() = 0;
    virtual void showError(std::string_view text) = 0;
    // True while an error line is shown (a more telling one than a general error, say).
    virtual bool errorShown() = 0;
    // The program closes by itself in `seconds` (0: no countdown on the window).
    virtual void showClosingCountdown(int seconds) = 0;
    virtual void postAppMessage(unsigned message) = 0;
    virtual void repaint(WindowBand band) = 0;
    virtual void setTopmost(bool topmost) = 0;
    // A setting's control or a command button (core/parameter_catalogue.h).
    virtual void enableControl(const Parameter& control, bool enable) = 0;
    virtual void setServiceOn(bool on) = 0;
    virtual void setSimConnected(bool connected) = 0;
    virtual void setServiceIdle(bool idle) = 0;
    virtual void setReaderLamps(int trafficLamp, int weatherLamp) = 0;
    virtual void setSourceCounts(int simaddonCount, int thirdpartyCount) = 0;
    virtual void setMinutesToNextLoad(int minutes) = 0;
    // Counts one simulator second for the status line and clears a status text 25 seconds old.
    virtual void countStatusSecond() = 0;
    virtual void resetDisplayState() = 0;
    virtual void clearListTexts() = 0;

    // --- folders and time helpers -------------------------------------------------
    virtual std::filesystem::path workFolder() = 0;
    virtual std::string encodedDateStamp() = 0;
    virtual void setWorkingMaximumLive(int maxLive) = 0;
    virtual void setRememberedStartUpRange(int range_nm) = 0;

    // --- catalogue ----------------------------------------------------------------
    virtual void readDbaseAndFixes() = 0;
    virtual void scanLiveries(bool rescan) = 0;
    virtual void liveryMatchSummary() = 0;

    // --- airports and parking data --------------------------------------------------
    virtual void readAirports() = 0;
    virtual void scanAddonAirports() = 0;
    virtual void promptCommunityFolder() = 0;
    virtual bool readParkAirports(bool fromFolderScan) = 0;
    virtual void stopParkAirport() = 0;
    virtual bool parkAirportActive() = 0;
    virtual std::optional<Position> firstParkAirport() = 0;
    virtual bool parkAirportHasStands() = 0;

    // --- simulator link -----------------------------------------------------------
    // Joins a previous SimClient first and clears the request-error state of the last run.
    virtual void startSimClient() = 0;
    virtual void stopSimClient() = 0;    // asks it to stop, does not join
    virtual bool requestUserDataEverySecond() = 0;  // request 108; false when it failed
    virtual void reportSimRequestError(std::string_view text) = 0;
    virtual UserAircraftState requestUserPosition() = 0;
    virtual UserAircraftState userAircraft() = 0;
    virtual void requestUserTitleAndModel() = 0;
    virtual void createFlightPlanFolder() = 0;
    virtual void removeFlightPlanFolder() = 0;
    virtual void discardPositionUpdates() = 0;
    virtual double simulatorEpochTime() = 0;
    virtual void resetSimLink() = 0;  // queues emptied, request errors cleared, user state zeroed

    // --- traffic feed -------------------------------------------------------------
    virtual void locateRtKey() = 0;
    virtual void loginToRt() = 0;
    virtual bool hasServiceSession() = 0;
    virtual bool weatherAnswered() = 0;
    // True once the traffic service has answered a traffic request with data (traffic or none).
    virtual bool trafficAnswered() = 0;
    virtual void startWeatherReader() = 0;
    virtual void startTrafficReader() = 0;
    virtual void stopReaders() = 0;
    virtual bool readersRunning() = 0;  // a reader has not left its loop yet
    virtual void deauthenticate() = 0;
    virtual void updateQueryBox() = 0;
    virtual void centreRangeOnUser() = 0;  // the range centre of the traffic records := the user
    virtual void updateReaderLamps() = 0;
    virtual void resetTrafficFeed() = 0;  // gf_resetTrafficFeed and RtClient::reset of the weather client

    // --- traffic manager ----------------------------------------------------------
    virtual void initTrafficState() = 0;
    virtual void resetTrafficState() = 0;
    virtual void setTrafficBuffering(bool on) = 0;
    virtual void trafficSimTick() = 0;
    virtual void processSimEvents() = 0;
    // Exit steps 6-8: live aircraft out of the simulator (pending creations dropped),
    // static parked aircraft removed, the removal queue handed to the simulator link.
    virtual void takeTrafficOutOfSimulator() = 0;
    virtual void clearMatchMemo() = 0;
    virtual void logUnmatched() = 0;
    virtual void parkingTick(bool starting) = 0;
    virtual bool checkReservedStand(bool reread, std::string& message) = 0;
    virtual bool staticParkingBusy() = 0;
    virtual void clearReservedStand() = 0;
    // Per-second steps of the tick over the aircraft lists (coupled search, callsign
    // query, flush static, collisions, block callsign), in the tick's order.
    virtual void serveCoupledSearch() = 0;
    virtual void reportCallsignQuery() = 0;
    virtual void removeAllStaticParked() = 0;
    virtual void avoidUserCollision() = 0;              // user on the ground
    virtual void avoidAirborneUserCollision() = 0;      // first live aircraft blocking the airborne user
    virtual void avoidLiveParkedCollisions() = 0;       // live aircraft against static parked ones
    virtual void blockCallsign(std::string_view callsign) = 0;
    virtual void disableParkingControls() = 0;
    virtual void requestParkingCalculation() = 0;
    virtual void adjustParking(int arg) = 0;
    virtual bool staticParkedListEmpty() = 0;
    virtual void removeParkedTwinsOfLiveAircraft() = 0;
    virtual std::size_t noMatchCount() = 0;
    virtual void clearNoMatchList() = 0;
    virtual void updateLiveCounters() = 0;
    virtual void applyTimeShift(int minutes, bool quiet) = 0;
    virtual void enableTimeShiftControls(bool enable) = 0;

    // --- data and program updates ---------------------------------------------------
    virtual void updateDbase() = 0;
    virtual void updateAigRegcodes() = 0;
    virtual void offerProgramUpdate(const std::filesystem::path& installFolder) = 0;
    virtual bool archiveFoldersMissing() = 0;
    virtual bool updateArchive() = 0;
};

}  // namespace core

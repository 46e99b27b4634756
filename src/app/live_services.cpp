// The run's binding to the real modules of the program.
#include <atomic>
#include <functional>
#include <mutex>
#include <filesystem>
#include <string>

#include "airports/addon_airports.h"
#include "airports/airport_list.h"
#include "airports/park_airport.h"
#include "airports/park_airport_services.h"
#include "airports/park_airports.h"
#include "airports/stand_list.h"
#include "catalogue/dbase.h"
#include "catalogue/livery_matching.h"
#include "catalogue/livery_scan.h"
#include "catalogue/model_fixes.h"
#include "catalogue/regcode_scrambling.h"
#include "core/clock.h"
#include "core/control_groups.h"
#include "core/log.h"
#include "core/main_window.h"
#include "app/run_context.h"
#include "app/run_entry.h"
#include "core/run_flags.h"
#include "core/sim_second.h"
#include "core/exit_request.h"
#include "core/time_text.h"
#include "feed/rt_client.h"
#include "feed/rt_session.h"
#include "app/query_range_rule.h"
#include "platform/gui/window.h"
#include "platform/os/system.h"
#include "simlink/flight_plan.h"
#include "simlink/ids.h"
#include "simlink/link_host.h"
#include "simlink/sim_connection.h"
#include "simlink/sim_events.h"
#include "simlink/sim_queues.h"
#include "simlink/user_aircraft.h"
#include "traffic/traffic_services.h"
#include "updates/update_checks.h"

namespace core {

namespace {

// Guards g_windowCommands. It is held only while a command is copied or the set is replaced, not
// while a command runs.
std::mutex g_windowCommandsMutex;
WindowCommands g_windowCommands;

// Runs one of the window commands the program installed (nothing before it did).
template <typename Member, typename... Args>
void lf_windowCommand(Member member, Args... args) {
    // The lambda copies the chosen command under the lock and releases it on return, so the call
    // below runs unlocked. A command may therefore call gf_setWindowCommands without a deadlock,
    // and replacing the set meanwhile does not destroy the function that is running.
    std::function command = [&] {
        std::lock_guard lock(g_windowCommandsMutex);
        return g_windowCommands.*member;
    }();
    // Calling an empty std::function throws std::bad_function_call, so a command that was not
    // installed is skipped without a message.
    if (command) command(args...);
}

// Turns the link's user state into the run's own type; requestUserPosition and userAircraft both
// pass through here, so they follow the same rule for dataReceived. The position and altitude come
// from the argument, but the ground flag and g_userOnGroundKnown are read from the link's atomics
// at the time of the call and can be newer than the position.
UserAircraftState lf_toState(const simlink::UserAircraftState& user) {
    UserAircraftState state;
    state.position = {user.lat_deg, user.lon_deg};
    state.alt_ft = user.alt_ft;
    state.onGround = simlink::g_userOnGround.load();
    // The user data has arrived once the per-second ground/air answer was taken, which the link
    // does only for a real position: from then on the range rule knows whether the user is on
    // the ground, so the first query of a parked user asks for 8 nm, not 40.
    state.dataReceived = !simlink::gf_isNoPosition(user.lat_deg, user.lon_deg) && simlink::g_userOnGroundKnown.load();
    return state;
}

// Holds no data of its own: the methods pass the call on to the module that owns the state. One
// shared object can therefore serve several threads, and any locking is done in the module called
// or, where a method takes a mutex, around that call.
class LiveRunServices final : public RunServices {
public:
    // --- main window
    void setStatusLine(std::string_view text, bool alsoLog) override { g_mainWindow.setStatusLine(text, alsoLog); }
    void clearStatusLine() override { g_mainWindow.clearStatusLine(); }
    void showError(std::string_view text) override { g_mainWindow.showError(text); }
    bool errorShown() override { return !g_mainWindow.errorText().empty(); }
    void showClosingCountdown(int seconds) override { g_mainWindow.setClosingCountdown(seconds); }
    // Both message parameters are 0, so the message number alone tells the window what to do.
    // FinalExit ends with this call, either to start the next run or to end the program.
    void postAppMessage(unsigned message) override {
        platform::gui::postMessage(g_mainWindow.hwnd.load(), message, 0, 0);
    }
    // Two bands are told apart here: any value other than Sources repaints the options band.
    void repaint(WindowBand band) override {
        g_mainWindow.invalidateBand(band == WindowBand::Sources ? kSourcesBand : kOptionsBand);
    }
    void setTopmost(bool topmost) override { platform::gui::setTopmost(g_mainWindow.hwnd.load(), topmost); }
    // The control id is in WindowControl, not in Parameter, hence the cast. The pointer form gives
    // null for a parameter that has no control in the window, and the call then does nothing
    // instead of throwing.
    void enableControl(const Parameter& control, bool enable) override {
        if (const auto* windowControl = dynamic_cast<const WindowControl*>(&control))
            platform::gui::enableWindow(
                platform::gui::getDlgItem(g_mainWindow.hwnd.load(), windowControl->controlId), enable);
    }
    void setServiceOn(bool on) override { g_mainWindow.serviceOn.store(on); }
    void setSimConnected(bool connected) override { g_mainWindow.simConnected.store(connected); }
    void setServiceIdle(bool idle) override { g_mainWindow.serviceIdle.store(idle); }
    void setReaderLamps(int trafficLamp, int weatherLamp) override {
        g_mainWindow.trafficLamp.store(trafficLamp);
        g_mainWindow.weatherLamp.store(weatherLamp);
    }
    void setSourceCounts(int simaddonCount, int thirdpartyCount) override {
        g_mainWindow.simaddonCount.store(simaddonCount);
        g_mainWindow.thirdpCount.store(thirdpartyCount);
    }
    void setMinutesToNextLoad(int minutes) override { g_mainWindow.minutesToNextLoad.store(minutes); }
    void countStatusSecond() override { g_mainWindow.countStatusTick(); }
    void resetDisplayState() override {
        // The add-on airport files and the reserved stand are no state of the run: they keep their flags.
        const bool simaddonOk = g_mainWindow.simaddonOk.load();
        // Like the flag above, this must be read before resetDisplayValues and put back after it,
        // so that whatever the reset writes to the two flags does not last into the next run.
        const bool reservedStandOk = g_mainWindow.reservedStandOk.load();
        g_mainWindow.resetDisplayValues();
        g_mainWindow.simaddonOk.store(simaddonOk);
        g_mainWindow.reservedStandOk.store(reservedStandOk);
        // The tick count and statusSetAt go back to 0 together, so neither keeps a value that
        // belongs to the previous run's count.
        g_mainWindow.statusTicks.store(0);
        g_mainWindow.statusSetAt.store(0);
    }
    void clearListTexts() override {}  // the window keeps no list display

    // --- folders and time helpers
    std::filesystem::path workFolder() override { return std::filesystem::current_path(); }
    std::string encodedDateStamp() override {
        // "Www Mmm dd hh:mm:ss yyyy": month upper case, day and year joined, then scrambled.
        const std::string text = gf_timeText(gf_wallClockSeconds());
        // In the 24-character text the month is at 4 to 6, the day at 8 and 9 and the year at 20
        // to 23, which gives the nine characters Mmmddyyyy. A text shorter than 20 characters
        // would make substr throw std::out_of_range, so this depends on the fixed layout of
        // gf_timeText.
        std::string marker = text.substr(4, 3) + text.substr(8, 2) + text.substr(20, 4);
        // The inner cast is needed because std::toupper is undefined for a negative char; digits
        // pass through unchanged.
        for (char& c : marker) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return catalogue::gf_encryptRegcode(marker);
    }
    void setWorkingMaximumLive(int maxLive) override { traffic::gf_setWorkingMaximumLive(maxLive); }
    void setRememberedStartUpRange(int range_nm) override { airports::g_savedLateralRange.store(range_nm); }

    // --- catalogue
    void readDbaseAndFixes() override {
        // The two reads are joined in one call so that callers cannot run them singly or in the
        // other order.
        catalogue::gf_readDbase();
        catalogue::gf_readFixes();
    }
    void scanLiveries(bool rescan) override { catalogue::lf_scanLiveriesDriver(rescan); }
    void liveryMatchSummary() override { catalogue::gf_liveryMatchSummary(); }

    // --- airports
    void readAirports() override { airports::gf_readAirports(); }
    void scanAddonAirports() override { airports::lf_scanAddonAirports(); }
    void promptCommunityFolder() override { airports::lf_promptCommunityFolder(); }
    bool readParkAirports(bool fromFolderScan) override { return airports::gf_readParkAirports(fromFolderScan); }
    // This goes to the traffic module, not to airports. FinalExit calls it after waiting for the
    // other threads, because the stands change during the save.
    void stopParkAirport() override { traffic::gf_stopParkAirportAtExit(); }
    bool parkAirportActive() override { return airports::g_parkAirportActive.load(); }
    std::optional<Position> firstParkAirport() override { return airports::gf_firstParkAirport(); }
    // The active flag is tested first, so the stand list is not read without an active park
    // airport. The main loop asks this before the second step of a parking adjustment, since the
    // airport may have gone in the 15 seconds between the steps.
    bool parkAirportHasStands() override {
        return airports::g_parkAirportActive.load() &&
               airports::g_stands.read([](const auto& stands, auto) { return !stands.empty(); });
    }

    // --- simulator link
    void startSimClient() override {
        // The lambda is the body of the simulator thread. Its reset must come before SimClient, or
        // the new connection would start with the error state of the last one.
        gf_startSimThread([](std::stop_token stop) {
            // The old thread has been joined: the request errors of the last run are forgotten.
            simlink::gf_resetSimConnection();
            // The thread's stop token is handed on, so that a stop request can reach the client
            // while it runs.
            simlink::SimClient(stop);
        });
    }
    void stopSimClient() override { gf_stopSimThread(); }
    // True means that the request was sent, not that data will come: SimConnect reports a request
    // the simulator rejects later, as an exception message. With the period of one second a single
    // call keeps the data coming, so it need not be repeated.
    bool requestUserDataEverySecond() override {
        // Held during the call, so that the request does not overlap with other code that takes
        // the queue mutex.
        std::lock_guard lock(simlink::g_simQueueMutex);
        return SimConnect_RequestDataOnSimObject(simlink::g_simConnect, simlink::kReqUserOnGround,
                                                          simlink::kDefUserOnGround, SIMCONNECT_OBJECT_ID_USER,
                                                          SIMCONNECT_PERIOD_SECOND) >= 0;
    }
    // The text goes to the log only, not to the window; the link is told separately that a request
    // failed, without the text.
    void reportSimRequestError(std::string_view text) override {
        g_logger.logError(text);
        simlink::gf_reportSimRequestError();
    }
    UserAircraftState requestUserPosition() override { return lf_toState(simlink::gf_requestUserPosition()); }
    UserAircraftState userAircraft() override { return lf_toState(simlink::gf_userAircraftState()); }
    void requestUserTitleAndModel() override { simlink::gf_requestUserTitleAndModel(); }
    void createFlightPlanFolder() override { simlink::gf_createFlightPlanFolder(); }
    void removeFlightPlanFolder() override { simlink::gf_removeFlightPlanFolder(); }
    // The mutex is taken here around the clearing, so code that uses the queues under the same
    // mutex sees either all the waiting positions or none. The main loop calls this once when a
    // flight stops.
    void discardPositionUpdates() override {
        std::lock_guard lock(simlink::g_simQueueMutex);
        simlink::gf_clearPositionUpdates();
    }
    // Given as a double because lf_followSimulatorClock takes differences and divides by 60 before
    // it truncates.
    double simulatorEpochTime() override { return static_cast<double>(simlink::g_simEpochTime.load()); }
    // During a restart this runs after stopSimClient, so the simulator thread is no longer working
    // on what is cleared. The connection is reset once more when the next simulator thread starts.
    void resetSimLink() override {
        simlink::gf_clearSimQueues();
        simlink::gf_resetPendingObjects();
        simlink::gf_resetSimConnection();
        simlink::gf_resetUserAircraft();
    }

    // --- traffic feed
    void locateRtKey() override { feed::gf_locateRtKey(); }
    void loginToRt() override { feed::gf_loginToRt(); }
    bool hasServiceSession() override { return feed::gf_hasSession(); }
    bool weatherAnswered() override { return feed::gf_weatherAnswered(); }
    bool trafficAnswered() override { return feed::gf_trafficAnswered(); }
    void startWeatherReader() override { feed::gf_startWeatherReader(); }
    void startTrafficReader() override { feed::gf_startTrafficReader(); }
    void stopReaders() override { feed::gf_stopReaders(); }
    bool readersRunning() override { return feed::gf_readersRunning(); }
    void deauthenticate() override { feed::gf_deauthenticate(); }
    void updateQueryBox() override { feed::gf_updateQueryBox(); }
    void updateReaderLamps() override { feed::gf_updateReaderLamps(); }
    void resetTrafficFeed() override { feed::gf_resetTrafficFeed(); }
    void centreRangeOnUser() override { feed::gf_centreRangeOnUser(); }

    // --- traffic manager
    void initTrafficState() override { traffic::gf_initTrafficState(); }
    void resetTrafficState() override { traffic::gf_resetTrafficState(); }
    void setTrafficBuffering(bool on) override { traffic::gf_setTrafficBuffering(on); }
    void trafficSimTick() override { traffic::gf_trafficSimTick(); }
    void processSimEvents() override { traffic::gf_processSimEvents(); }
    void takeTrafficOutOfSimulator() override { traffic::gf_takeTrafficOutOfSimulator(); }
    void clearMatchMemo() override { traffic::gf_clearMatchMemo(); }
    void logUnmatched() override { traffic::gf_logUnmatched(); }
    void parkingTick(bool starting) override { traffic::gf_parkingTick(starting); }
    bool checkReservedStand(bool reread, std::string& message) override {
        return traffic::gf_checkReservedStand(reread, message);
    }
    bool staticParkingBusy() override { return traffic::gf_staticParkingBusy(); }
    void clearReservedStand() override { traffic::gf_clearReservedStand(); }
    void serveCoupledSearch() override { traffic::gf_serveCoupledSearch(); }
    void reportCallsignQuery() override { traffic::gf_reportCallsignQuery(); }
    void removeAllStaticParked() override { traffic::gf_removeAllStaticParked(); }
    void avoidUserCollision() override { traffic::gf_avoidUserCollision(); }
    void avoidAirborneUserCollision() override { traffic::gf_avoidAirborneUserCollision(); }
    void avoidLiveParkedCollisions() override { traffic::gf_avoidLiveParkedCollisions(); }
    void blockCallsign(std::string_view callsign) override { traffic::gf_blockCallsign(callsign); }
    void disableParkingControls() override { traffic::gf_disableParkingControls(); }
    void requestParkingCalculation() override { traffic::gf_requestParkingCalculation(); }
    void adjustParking(int arg) override { traffic::gf_adjustParking(arg); }
    bool staticParkedListEmpty() override { return traffic::gf_staticParkedListEmpty(); }
    void removeParkedTwinsOfLiveAircraft() override { traffic::gf_removeParkedTwinsOfLiveAircraft(); }
    std::size_t noMatchCount() override { return traffic::gf_noMatchCount(); }
    void clearNoMatchList() override { traffic::gf_clearNoMatchList(); }
    // Does nothing until the window commands are installed, so the main loop can call it every
    // second without asking first.
    void updateLiveCounters() override { lf_windowCommand(&WindowCommands::updateLiveCounters); }
    // A shift asked for before the commands are installed is dropped, not kept for later.
    void applyTimeShift(int minutes, bool quiet) override {
        lf_windowCommand(&WindowCommands::applyTimeShift, minutes, quiet);
    }
    void enableTimeShiftControls(bool enable) override { gf_enableTimeShiftControls(enable); }

    // --- updates
    void updateDbase() override { updates::gf_updateDbase(); }
    void updateAigRegcodes() override { updates::gf_updateAigRegcodes(); }
    void offerProgramUpdate(const std::filesystem::path& installFolder) override {
        updates::gf_offerProgramUpdate(installFolder);
    }
    bool archiveFoldersMissing() override { return updates::gf_archiveFoldersMissing(); }
    bool updateArchive() override { return updates::gf_updateArchive(); }
};

}  // namespace

// Replaces the whole set: a member left empty in the new one switches that command off. A call
// that has already made its copy still finishes with the old command.
void gf_setWindowCommands(WindowCommands commands) {
    std::lock_guard lock(g_windowCommandsMutex);
    g_windowCommands = std::move(commands);
}

// Gives the simulator link and the park airport code their way back into the run. The hooks
// capture nothing and look up services and flags when called, so they stay valid across restarts.
// The link's fields are filled one by one without a lock, so this belongs before the start of any
// thread that reads them.
void gf_bindSubsystemsToRun() {
    simlink::LinkHost& link = simlink::gf_linkHost();
    // The link's status texts are also logged, because of the true; its error texts below go to
    // the window call alone.
    link.setStatusLine = [](std::string_view text) { gf_liveRunServices().setStatusLine(text, true); };
    link.showError = [](std::string_view text) { gf_liveRunServices().showError(text); };
    link.requestExit = [](std::uint32_t reason, int seconds) { gf_requestExit(reason, seconds); };
    // The two flags differ: g_exitRequested is also set during an exit that leads to a restart and
    // is cleared for the next run, while g_stopRequested means that the program is to end and
    // prevents the restart.
    link.exitRequested = [] { return g_exitRequested.load(); };
    link.stopRequested = [] { return g_stopRequested.load(); };
    // The delta is signed, so the same hook counts a thread in with 1 and out with -1. The exit
    // thread waits, for a limited time, until only its own count is left; a thread that is not
    // counted is not waited for.
    link.countThread = [](int delta) { g_runningThreads.fetch_add(delta); };
    link.raiseSimSecond = [] { gf_raiseSimSecond(); };
    // This flag decides which of its two branches the main loop takes on its next pass.
    link.setFlightRunning = [](bool running) { g_flightRunning.store(running); };

    // Filled as a local object and handed over in one move, so the receiver gets all the hooks
    // together.
    airports::ParkAirportServices park;
    park.setQueryRange = [](std::int32_t range_nm) { gf_setQueryRange(range_nm); };
    park.computeQueryRange = [] { gf_computeQueryRange(); };
    park.setParkAirportElevation = [](double elevation_ft) {
        // The caller supplies only the elevation; the coordinates are looked up by the current
        // code on each call. When the code is not in the airport list, nothing is sent and the
        // traffic client keeps what it had.
        const auto airport = airports::gf_findAirport(airports::g_parkAirportCode);
        if (!airport) return;
        feed::g_rtTrafficClient.setParkAirport(feed::ParkAirportSnapshot{{airport->lat, airport->lon}, elevation_ft});
    };
    // Passes on the coordinates without dataReceived, so the receiver cannot tell from them
    // whether the user's data has arrived.
    park.userAircraftPosition = [] { return gf_runServices().userAircraft().position; };
    airports::gf_setParkAirportServices(std::move(park));
}

// The object is built on the first call, which the language makes safe even when several threads
// arrive at once, and the reference stays valid until the program ends.
RunServices& gf_liveRunServices() {
    static LiveRunServices services;
    return services;
}

}  // namespace core

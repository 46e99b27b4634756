/*
 * Turns each call of the run into a line of text such as "parkingTick(true)" that tests can
 * compare. An override formats its name and arguments, hands them to record, and then gives the
 * answer the test has programmed. record stores the text first and runs the hook second, so a hook
 * that changes an answer still affects the call it was run for. The mutex covers the list of calls
 * alone; answers and hook are plain members, to be set before another thread uses the object.
 */
#pragma once
// A stand-in for everything the run calls outside itself: each call is recorded
// by name (with its arguments) in call order, results are programmable, and a
// hook can act or throw on any call.
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "app/run_services.h"

namespace testsupport {

// Has no behaviour of its own: no override starts a thread, waits or changes the run's state. A
// test that needs such an effect, for example a reader that stops at its start, produces it in
// onCall.
class RecordingServices : public core::RunServices {
public:
    // Calls that answer true (by method name); the others answer false.
    std::set<std::string> trueAnswers;
    // Goes down by one with every poll and on below zero, so a test that needs more polls must set
    // it again and not add to it.
    int readerPollsUntilEnded = 0;  // readersRunning() answers true this many times
    // Returned by both requestUserPosition and userAircraft, so the waiting start-up and the
    // running loop see the same aircraft.
    core::UserAircraftState user;
    // Empty means that there is no park airport, which leads the range rule to its fixed values.
    std::optional<core::Position> parkAirport;
    std::filesystem::path work;
    std::string dateStamp = "DEC122026";
    // In seconds, on the same scale as the wall clock: 600 less than the wall clock's time stands
    // for a simulator ten minutes behind.
    double simTime_s = 0.0;
    std::size_t noMatches = 0;
    // Handed out by checkReservedStand whatever that call answers.
    std::string reservedStandMessage;
    // Runs after a call is recorded (outside the lock); may throw.
    std::function<void(const std::string& call)> onCall;

    // Returns a copy taken under the lock, so a test can walk through it while a main loop thread
    // goes on recording. The copy does not grow with later calls.
    std::vector<std::string> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // Empties the record only. Programmed answers and the hook stay in force for the next part of
    // a test.
    void clearCalls() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }
    // The recorded calls that begin with one of the prefixes, in order.
    std::vector<std::string> callsStartingWith(std::initializer_list<std::string_view> prefixes) const {
        // Works on one copy of the list, so calls recorded meanwhile do not disturb the search.
        // With no match the result is empty.
        std::vector<std::string> picked;
        for (const std::string& call : calls())
            for (std::string_view prefix : prefixes)
                if (std::string_view(call).substr(0, prefix.size()) == prefix) {
                    picked.push_back(call);
                    // Leaves the loop over the prefixes, so a call that fits two of them is listed
                    // once.
                    break;
                }
        return picked;
    }
    // Counts exact matches, arguments included: count("parkingTick") is 0 even when
    // "parkingTick(true)" was recorded. For a name with varying arguments callsStartingWith is the
    // one to use.
    int count(std::string_view call) const {
        int n = 0;
        for (const std::string& c : calls()) n += c == call;
        return n;
    }

    // Booleans are written as true and false, so an expected text reads "setStatusLine(text,
    // true)". A changed format here changes every expectation that spells the call out.
    void setStatusLine(std::string_view text, bool alsoLog) override {
        record(fmt::format("setStatusLine({}, {})", text, alsoLog));
    }
    void clearStatusLine() override {
        record("clearStatusLine");
    }
    void showError(std::string_view text) override {
        record(fmt::format("showError({})", text));
    }
    // Not recorded, so the question leaves no trace in the call list and does not run the hook.
    bool errorShown() override { return trueAnswers.count("errorShown") > 0; }
    void showClosingCountdown(int seconds) override {
        record(fmt::format("showClosingCountdown({})", seconds));
    }
    void postAppMessage(unsigned message) override {
        record(fmt::format("postAppMessage({})", message));
    }
    // Tells Sources from everything else: a further band would be recorded as Options until it
    // gets a name here.
    void repaint(core::WindowBand band) override {
        record(fmt::format("repaint({})", (band == core::WindowBand::Sources ? "Sources" : "Options")));
    }
    void setTopmost(bool topmost) override {
        record(fmt::format("setTopmost({})", topmost));
    }
    // Keeps the parameter's name, not the object, so the record stays valid whatever happens to
    // the control later.
    void enableControl(const core::Parameter& control, bool enable) override {
        record(fmt::format("enableControl({}, {})", control.name, enable));
    }
    void setServiceOn(bool on) override {
        record(fmt::format("setServiceOn({})", on));
    }
    void setSimConnected(bool connected) override {
        record(fmt::format("setSimConnected({})", connected));
    }
    void setServiceIdle(bool idle) override {
        record(fmt::format("setServiceIdle({})", idle));
    }
    // The lamp values are recorded as plain numbers in the order traffic, weather.
    void setReaderLamps(int trafficLamp, int weatherLamp) override {
        record(fmt::format("setReaderLamps({}, {})", trafficLamp, weatherLamp));
    }
    void setSourceCounts(int simaddonCount, int thirdpartyCount) override {
        record(fmt::format("setSourceCounts({}, {})", simaddonCount, thirdpartyCount));
    }
    void setMinutesToNextLoad(int minutes) override {
        record(fmt::format("setMinutesToNextLoad({})", minutes));
    }
    void countStatusSecond() override {
        record("countStatusSecond");
    }
    void resetDisplayState() override {
        record("resetDisplayState");
    }
    void clearListTexts() override {
        record("clearListTexts");
    }
    // Not recorded, and therefore without a hook. It stays an empty path until a test sets work.
    std::filesystem::path workFolder() override {
        return work;
    }
    std::string encodedDateStamp() override {
        record("encodedDateStamp");
        return dateStamp;
    }
    void setWorkingMaximumLive(int maxLive) override {
        record(fmt::format("setWorkingMaximumLive({})", maxLive));
    }
    void setRememberedStartUpRange(int range_nm) override {
        record(fmt::format("setRememberedStartUpRange({})", range_nm));
    }
    void readDbaseAndFixes() override {
        record("readDbaseAndFixes");
    }
    void scanLiveries(bool rescan) override {
        record(fmt::format("scanLiveries({})", rescan));
    }
    void liveryMatchSummary() override {
        record("liveryMatchSummary");
    }
    void readAirports() override {
        record("readAirports");
    }
    void scanAddonAirports() override {
        record("scanAddonAirports");
    }
    void promptCommunityFolder() override {
        record("promptCommunityFolder");
    }
    // The text is recorded before the answer is looked up, as in the other overrides with an
    // answer. A hook can therefore add or erase "readParkAirports" in trueAnswers and change this
    // very call.
    bool readParkAirports(bool fromFolderScan) override {
        record(fmt::format("readParkAirports({})", fromFolderScan));
        return trueAnswers.count("readParkAirports") > 0;
    }
    void stopParkAirport() override {
        record("stopParkAirport");
    }
    bool parkAirportActive() override {
        record("parkAirportActive");
        return trueAnswers.count("parkAirportActive") > 0;
    }
    // Asking is recorded too, so each calculation of the range leaves this entry when it looks for
    // the park airport.
    std::optional<core::Position> firstParkAirport() override {
        record("firstParkAirport");
        return parkAirport;
    }
    bool parkAirportHasStands() override {
        record("parkAirportHasStands");
        return trueAnswers.count("parkAirportHasStands") > 0;
    }
    void startSimClient() override {
        record("startSimClient");
    }
    void stopSimClient() override {
        record("stopSimClient");
    }
    // Answers false unless it is listed, so a test of a full start has to name it among the true
    // answers.
    bool requestUserDataEverySecond() override {
        record("requestUserDataEverySecond");
        return trueAnswers.count("requestUserDataEverySecond") > 0;
    }
    void reportSimRequestError(std::string_view text) override {
        record(fmt::format("reportSimRequestError({})", text));
    }
    // Answers at once with the programmed state. A position that arrives later is played by
    // changing user from a hook on the call or the sleep.
    core::UserAircraftState requestUserPosition() override {
        record("requestUserPosition");
        return user;
    }
    core::UserAircraftState userAircraft() override {
        record("userAircraft");
        return user;
    }
    void requestUserTitleAndModel() override {
        record("requestUserTitleAndModel");
    }
    void createFlightPlanFolder() override {
        record("createFlightPlanFolder");
    }
    void removeFlightPlanFolder() override {
        record("removeFlightPlanFolder");
    }
    void discardPositionUpdates() override {
        record("discardPositionUpdates");
    }
    double simulatorEpochTime() override {
        record("simulatorEpochTime");
        return simTime_s;
    }
    void resetSimLink() override {
        record("resetSimLink");
    }
    void locateRtKey() override {
        record("locateRtKey");
    }
    // Returns normally by default. A refused or cancelled login is played by throwing from onCall,
    // and the exception reaches the caller from here.
    void loginToRt() override {
        record("loginToRt");
    }
    bool hasServiceSession() override {
        record("hasServiceSession");
        return trueAnswers.count("hasServiceSession") > 0;
    }
    // Not recorded, unlike weatherAnswered below, so a test can program it but cannot count how
    // often it was asked.
    bool trafficAnswered() override { return trueAnswers.count("trafficAnswered") > 0; }
    bool weatherAnswered() override {
        record("weatherAnswered");
        return trueAnswers.count("weatherAnswered") > 0;
    }
    void startWeatherReader() override {
        record("startWeatherReader");
    }
    // Starts no thread. Whatever a real reader would report, such as a stop or a feed time, has to
    // be set by the test.
    void startTrafficReader() override {
        record("startTrafficReader");
    }
    void stopReaders() override {
        record("stopReaders");
    }
    // Not recorded: a poll. True for the first readerPollsUntilEnded calls.
    bool readersRunning() override { return readerPollsUntilEnded-- > 0; }
    void deauthenticate() override {
        record("deauthenticate");
    }
    // Recorded separately from centreRangeOnUser, which lets a test check that the box is drawn
    // after the centring.
    void updateQueryBox() override {
        record("updateQueryBox");
    }
    void centreRangeOnUser() override {
        record("centreRangeOnUser");
    }
    void updateReaderLamps() override {
        record("updateReaderLamps");
    }
    void resetTrafficFeed() override {
        record("resetTrafficFeed");
    }
    void initTrafficState() override {
        record("initTrafficState");
    }
    void resetTrafficState() override {
        record("resetTrafficState");
    }
    // The argument is part of the text, so switching off and on are two different entries and
    // their order can be checked.
    void setTrafficBuffering(bool on) override {
        record(fmt::format("setTrafficBuffering({})", on));
    }
    void trafficSimTick() override {
        record("trafficSimTick");
    }
    // Called once in each pass while flight is stopped, which lets tests count passes and act
    // inside one.
    void processSimEvents() override {
        record("processSimEvents");
    }
    void takeTrafficOutOfSimulator() override {
        record("takeTrafficOutOfSimulator");
    }
    void clearMatchMemo() override {
        record("clearMatchMemo");
    }
    void logUnmatched() override {
        record("logUnmatched");
    }
    // The argument separates the tick of the start-up, recorded with true, from the timed one of
    // the main loop, recorded with false.
    void parkingTick(bool starting) override {
        record(fmt::format("parkingTick({})", starting));
    }
    // The message is overwritten on every call, also when the answer is false. With nothing
    // programmed the caller gets an empty text.
    bool checkReservedStand(bool reread, std::string& message) override {
        record(fmt::format("checkReservedStand({})", reread));
        message = reservedStandMessage;
        return trueAnswers.count("checkReservedStand") > 0;
    }
    bool staticParkingBusy() override {
        record("staticParkingBusy");
        return trueAnswers.count("staticParkingBusy") > 0;
    }
    void clearReservedStand() override {
        record("clearReservedStand");
    }
    void serveCoupledSearch() override {
        record("serveCoupledSearch");
    }
    void reportCallsignQuery() override {
        record("reportCallsignQuery");
    }
    void removeAllStaticParked() override {
        record("removeAllStaticParked");
    }
    void avoidUserCollision() override {
        record("avoidUserCollision");
    }
    void avoidAirborneUserCollision() override {
        record("avoidAirborneUserCollision");
    }
    void avoidLiveParkedCollisions() override {
        record("avoidLiveParkedCollisions");
    }
    void blockCallsign(std::string_view callsign) override {
        record(fmt::format("blockCallsign({})", callsign));
    }
    void disableParkingControls() override {
        record("disableParkingControls");
    }
    void requestParkingCalculation() override {
        record("requestParkingCalculation");
    }
    // Records the number the caller passes, so a test can see that the argument stored with a
    // request arrived here.
    void adjustParking(int arg) override {
        record(fmt::format("adjustParking({})", arg));
    }
    bool staticParkedListEmpty() override {
        record("staticParkedListEmpty");
        return trueAnswers.count("staticParkedListEmpty") > 0;
    }
    void removeParkedTwinsOfLiveAircraft() override {
        record("removeParkedTwinsOfLiveAircraft");
    }
    // The number stays as programmed: clearNoMatchList is recorded but does not set it to 0.
    std::size_t noMatchCount() override {
        record("noMatchCount");
        return noMatches;
    }
    void clearNoMatchList() override {
        record("clearNoMatchList");
    }
    void updateLiveCounters() override {
        record("updateLiveCounters");
    }
    // Takes whole minutes, so a lag of 600 s shows up as "applyTimeShift(10, false)".
    void applyTimeShift(int minutes, bool quiet) override {
        record(fmt::format("applyTimeShift({}, {})", minutes, quiet));
    }
    void enableTimeShiftControls(bool enable) override {
        record(fmt::format("enableTimeShiftControls({})", enable));
    }
    void updateDbase() override {
        record("updateDbase");
    }
    void updateAigRegcodes() override {
        record("updateAigRegcodes");
    }
    // The path is written in the platform's own form, so an expected text with separators has to
    // be built from a path in the same way.
    void offerProgramUpdate(const std::filesystem::path& installFolder) override {
        record(fmt::format("offerProgramUpdate({})", installFolder.string()));
    }
    bool archiveFoldersMissing() override {
        record("archiveFoldersMissing");
        return trueAnswers.count("archiveFoldersMissing") > 0;
    }
    bool updateArchive() override {
        record("updateArchive");
        return trueAnswers.count("updateArchive") > 0;
    }

protected:
    // A new override with something to check should go through here, as this is what keeps the
    // order of calls across threads and gives the hook its chance.
    void record(std::string call) {
        {
            // The inner block ends the lock before the hook runs. A hook may call calls or
            // clearCalls, which take the same mutex, and locking it twice on one thread is not
            // allowed.
            std::lock_guard lock(mutex_);
            calls_.push_back(call);
        }
        // An exception from the hook passes through the override to the caller, and the call stays
        // in the record because it was stored first.
        if (onCall) onCall(call);
    }

private:
    // Mutable because the const readers have to lock it as well.
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
};

}  // namespace testsupport

#include "feed_fixture.h"

#include <cmath>

#include "core/exit_request.h"
#include "core/main_window.h"
#include "core/parameter_registry.h"
#include "core/run_flags.h"
#include "core/week_slot.h"
#include "feed/rt_client.h"
#include "feed/rt_session.h"
#include "simlink/user_aircraft.h"
#include "support/headless_main_window.h"
#include "traffic/traffic_state.h"

namespace feedtest {

namespace {

// Runs both before and after each test, so that neither an earlier test nor this one leaves
// anything behind. It takes the traffic buffer mutex itself, so the caller must not hold it.
void resetProcessState() {
    core::g_exitRequested = false;
    core::g_stopRequested = false;
    core::g_exitCode = core::kExitNotYetSet;
    core::g_readerStopped = false;
    core::gf_setExitSequence(nullptr);
    core::g_feedDataTime = 0.0;
    feed::g_qnhHpa = feed::kStandardQnh_hPa;
    feed::g_rtKey.clear();
    feed::gf_resetTrafficFeed();
    testsupport::resetMainWindow();
    traffic::g_trafficTickCount = 0;
    std::lock_guard lock(traffic::g_trafficBufferMutex);
    traffic::g_handedBatches.clear();
    traffic::g_trafficBuffer.clear();
    traffic::g_trafficBuffering = false;
    traffic::g_feedClock = {};  // each test's first batch sets the feed's clock
}

}  // namespace

// Returns without waiting for the duration. The count is taken under the same lock as the entry,
// so each pause gets its own number even when several readers sleep at once.
void RecordingFeedClock::sleepFor(std::chrono::milliseconds duration, feed::StopRequest& stop) {
    std::function<void(std::size_t, feed::StopRequest&)> hook;
    std::size_t count = 0;
    {
        std::lock_guard lock(mutex_);
        sleeps_.push_back(duration);
        count = sleeps_.size();
        hook = onSleep_;
    }
    // Called on a copy and outside the lock, so the hook may itself call sleeps(), sleepCount() or
    // setOnSleep() without a deadlock. Through stop it can act on the reader loop that is pausing.
    if (hook) hook(count, stop);
}

std::vector<std::chrono::milliseconds> RecordingFeedClock::sleeps() const {
    std::lock_guard lock(mutex_);
    return sleeps_;
}

std::size_t RecordingFeedClock::sleepCount() const {
    std::lock_guard lock(mutex_);
    return sleeps_.size();
}

void RecordingFeedClock::setOnSleep(std::function<void(std::size_t, feed::StopRequest&)> hook) {
    std::lock_guard lock(mutex_);
    onSleep_ = std::move(hook);
}

standin::ScriptedAnswer gf_statusAnswer(int status, std::string message) {
    standin::ScriptedAnswer answer;
    answer.status = status;
    answer.message = std::move(message);
    return answer;
}

standin::ScriptedAnswer gf_bodyAnswer(std::string body) {
    standin::ScriptedAnswer answer;
    answer.rawBody = std::move(body);
    return answer;
}

standin::ScriptedAnswer gf_emptyAnswer() {
    standin::ScriptedAnswer answer;
    answer.emptyBody = true;
    return answer;
}

standin::ScriptedAnswer gf_droppedAnswer() {
    standin::ScriptedAnswer answer;
    answer.dropConnection = true;
    return answer;
}

standin::ScriptedAnswer gf_statusNotANumberAnswer() {
    standin::ScriptedAnswer answer;
    answer.statusNotANumber = true;
    return answer;
}

standin::Scenario gf_testScenario() {
    standin::Scenario scenario;
    // 240 and 1021 agree with the wind 24012KT and the pressure Q1021 in the weather report.
    scenario.airport = {"EHAM", kUserLat_deg, kUserLon_deg, -11.0, 240.0, 1021,
                        "EHAM 311225Z 24012KT 9999 FEW030 17/09 Q1021 NOSIG"};
    standin::ScenarioAircraft airliner;
    airliner.hexId = "4ca7b4";
    airliner.callsign = "RYR4TX";
    airliner.type = "B738";
    airliner.registration = "EI-DYA";
    airliner.origin = "EIDW";
    airliner.destination = "EHAM";
    airliner.kind = standin::FlightKind::Overflight;
    airliner.period_s = 3600.0;
    // The service time is 517.25 s past a whole hour, so the phase is -457.25 s, and time plus
    // phase lies 60 s past a multiple of the period.
    airliner.phase_s = 60.0 - std::fmod(kServiceNow_s, airliner.period_s);  // a minute into its flight
    airliner.bearing_deg = 270.0;
    airliner.distance_nm = 20.0;
    airliner.track_deg = 90.0;
    airliner.alt_ft = 30000.0;
    airliner.speed_kt = 420.0;
    standin::ScenarioAircraft taxiing;
    taxiing.hexId = "484f6d";
    taxiing.callsign = "KLM641";
    taxiing.type = "B77W";
    taxiing.registration = "PH-BVA";
    taxiing.category = "A5";
    taxiing.kind = standin::FlightKind::Taxi;
    taxiing.period_s = 600.0;
    // With a period of 600 s the remainder is 517.25 s again, so this phase is -457.25 s too.
    taxiing.phase_s = 60.0 - std::fmod(kServiceNow_s, taxiing.period_s);  // a minute into its taxi
    taxiing.bearing_deg = 90.0;
    taxiing.distance_nm = 0.5;
    taxiing.track_deg = 180.0;
    scenario.aircraft = {airliner, taxiing};
    return scenario;
}

FeedTest::FeedTest() : service_(gf_testScenario()) {
    // Comes first because it clears the key and the feed state that the lines below set up.
    resetProcessState();
    core::g_rtRangeNm = 40.0;
    placeUser(kUserLat_deg, kUserLon_deg, 0.0);
    // Set before the start, so that no answer is made with another time.
    service_.setClock([] { return kServiceNow_s; });
    service_.start();
    feed::gf_setRtServiceHost(service_.baseUrl());
    feed::gf_setFeedClock(&clock_);
    feed::g_rtKey = "A1B2C3D4-0000-4000-8000-00000000FEED";
}

FeedTest::~FeedTest() {
    // The readers must have ended before the clock and the host are withdrawn: clock_ is a member
    // of this object, and a reader still pausing on it would use it after its destruction.
    feed::gf_stopReaders();
    feed::gf_joinReaders();
    feed::gf_setFeedClock(nullptr);
    feed::gf_setRtServiceHost({});
    service_.stop();
    resetProcessState();
}

void FeedTest::openSession() {
    feed::gf_loginToRt();
    // A failed assertion leaves only this helper; the calling test runs on unless it checks for a
    // fatal failure itself.
    ASSERT_TRUE(feed::gf_hasSession());
}

void FeedTest::placeUser(double lat_deg, double lon_deg, double alt_ft) {
    std::lock_guard lock(simlink::g_userStateMutex);
    simlink::g_userAircraftState.lat_deg = lat_deg;
    simlink::g_userAircraftState.lon_deg = lon_deg;
    simlink::g_userAircraftState.alt_ft = alt_ft;
}

std::vector<std::vector<feed::LiveTrafficRecord>> FeedTest::handedBatches() const {
    // The returned copy is complete before the lock is released, so a test can look at it while
    // readers go on adding batches.
    std::lock_guard lock(traffic::g_trafficBufferMutex);
    return traffic::g_handedBatches;
}

std::vector<feed::LiveTrafficRecord> FeedTest::bufferedBatch() const {
    std::lock_guard lock(traffic::g_trafficBufferMutex);
    return traffic::g_trafficBuffer;
}

std::vector<standin::ReceivedRequest> FeedTest::requestsTo(const std::string& path) const {
    std::vector<standin::ReceivedRequest> found;
    // Takes only exact matches of the path and keeps the order in which the service lists the
    // requests.
    for (auto& request : service_.requests())
        if (request.path == path) found.push_back(request);
    return found;
}

}  // namespace feedtest

// The tick's cadence: a removal every 10th tick, a creation every 50th (live before parked),
// the in-range poll every 20th, the user's position every 100th; the creation request built
// from the newest address; the positions handed to the link or dropped when it is busy.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "simlink/ids.h"
#include "simlink/sim_connection.h"
#include "support/sim_link_harness.h"
#include "traffic/traffic_tick.h"
#include "traffic_fixture.h"

namespace traffictest {
namespace {

// Fills in just the id and the tail number; the tail is what takeReleased reports back, so each
// request in a test needs its own.
simlink::CreateRequest request(std::uint32_t id, const std::string& tail) {
    simlink::CreateRequest r;
    r.id = id;
    r.tailNumber = tail;
    return r;
}

// What one tick released to the link, taken out of its queues.
struct Released {
    // Object ids in the order the tick queued them.
    std::vector<std::uint32_t> removals;
    std::vector<std::string> creations;
};
// Empties both link queues under their lock, so each call returns what was queued since the call
// before it. Called after each single tick, it therefore tells which tick released what; called
// with the result dropped, it clears the queues for the next check.
Released takeReleased() {
    std::lock_guard lock(simlink::g_simQueueMutex);
    Released released;
    released.removals.swap(simlink::g_removeObjectQueue);
    for (const auto& r : simlink::g_createQueue) released.creations.push_back(r.tailNumber);
    simlink::g_createQueue.clear();
    return released;
}

// Both cadences start at tick 0. The loop runs ticks 0 to 259, well past the last expected
// creation on tick 150, so a release too many or too late would also end up in the lists and break
// the comparison.
TEST_F(TrafficTest, RemovalsLeaveEveryTenthTickCreationsEveryFiftiethLiveBeforeParked) {
    for (std::uint32_t objectId = 100; objectId < 110; ++objectId) traffic::g_removeQueue.push_back(objectId);
    traffic::g_liveCreateQueue = {request(0x484001, "KLM1"), request(0x484002, "KLM2")};
    traffic::g_parkedCreateQueue = {request(7, "PARK7*"), request(8, "PARK8*")};

    std::vector<std::pair<std::int32_t, std::uint32_t>> removals;
    std::vector<std::pair<std::int32_t, std::string>> creations;
    for (std::int32_t t = 0; t < 260; ++t) {
        // Ties the loop index to the traffic clock: the recorded t is the number of the tick about
        // to run.
        ASSERT_EQ(traffic::g_trafficTickCount.load(), t);
        tick();
        const Released released = takeReleased();
        for (auto id : released.removals) removals.emplace_back(t, id);
        for (const auto& tail : released.creations) creations.emplace_back(t, tail);
    }
    std::vector<std::pair<std::int32_t, std::uint32_t>> expectedRemovals;
    // First in, first out, one per tenth tick: i = 3 expects object 103 on tick 30, and the last
    // one, 109, leaves on tick 90.
    for (std::int32_t i = 0; i < 10; ++i) expectedRemovals.emplace_back(10 * i, 100 + i);
    EXPECT_EQ(removals, expectedRemovals);
    const std::vector<std::pair<std::int32_t, std::string>> expectedCreations = {
        {0, "KLM1"}, {50, "KLM2"}, {100, "PARK7*"}, {150, "PARK8*"}};
    EXPECT_EQ(creations, expectedCreations);
}

TEST_F(TrafficTest, ALiveCreationQueuedMeanwhileGoesBeforeTheWaitingParkedOnes) {
    traffic::g_parkedCreateQueue = {request(7, "PARK7*")};
    tick(1);  // tick 0 releases the parked one
    traffic::g_parkedCreateQueue = {request(8, "PARK8*")};
    // Runs ticks 1 to 49, none of which is due for a creation, so PARK8* is still waiting when
    // KLM1 is queued just before tick 50.
    tickTo(50);
    traffic::g_liveCreateQueue = {request(0x484001, "KLM1")};
    // Throws away PARK7*, released on tick 0, so that the next check sees tick 50 alone.
    takeReleased();
    tick();
    EXPECT_EQ(takeReleased().creations, std::vector<std::string>{"KLM1"});
    // Tick 50 went to KLM1, so the parked one has to wait for the next creation tick, 100.
    tickTo(100);
    tick();
    EXPECT_EQ(takeReleased().creations, std::vector<std::string>{"PARK8*"});
}

TEST_F(TrafficTest, TheNewestPreparedAddressBecomesACreationRequest) {
    // Two aircraft with two samples each, prepared for creation on their first due tick.
    for (std::uint32_t hex : {0x484001u, 0x4840A2u}) {
        const std::string callsign = hex == 0x484001u ? "KLM1" : "KLM2";
        hand({gf_record({.hexId = hex, .callsign = callsign, .time_s = 1000.0, .track_deg = 45.0}),
              gf_record({.hexId = hex, .callsign = callsign, .time_s = 1010.0, .track_deg = 45.0})},
             30);
    }
    tick(1);
    ASSERT_EQ(traffic::g_liveAircraft.size(), 2u);
    {
        // The stack: the later address first; an address whose aircraft is gone is dropped.
        std::lock_guard lock(traffic::g_trafficMutex);
        // Taken from the back: the first build meets 0x999999, which belongs to no aircraft, and
        // queues nothing; the second takes 0x4840A2 and the third 0x484001. KLM2 thus stands at
        // the front of the creation queue, though KLM1 was handed over first.
        traffic::g_createHexIds = {0x484001u, 0x4840A2u, 0x999999u};
        // Both aircraft get the same values, so only the id and the tail number tell the two
        // requests apart. Angles are set in radians here and expected in degrees below.
        for (auto& a : traffic::g_liveAircraft) {
            a.lat_deg = 52.5;
            a.lon_deg = 4.9;
            a.alt_ft = 12000;
            a.pitch_rad = -0.05;
            a.bank_rad = 0.1;
            a.heading_rad = core::kPi;
            a.liveryTitle = "Airliner 737-800 KLM";
        }
        traffic::lf_buildCreateRequest();  // the gone one
        EXPECT_TRUE(traffic::g_liveCreateQueue.empty());
        traffic::lf_buildCreateRequest();
        traffic::lf_buildCreateRequest();
    }
    ASSERT_EQ(traffic::g_liveCreateQueue.size(), 2u);
    const simlink::CreateRequest& first = traffic::g_liveCreateQueue.front();
    EXPECT_EQ(first.id, 0x4840A2u);
    EXPECT_EQ(first.tailNumber, "KLM2");
    EXPECT_EQ(first.title, "Airliner 737-800 KLM");
    EXPECT_DOUBLE_EQ(first.position.Latitude, 52.5);
    EXPECT_DOUBLE_EQ(first.position.Altitude, 12000);
    // Pi radians become 180 degrees; likewise the pitch of -0.05 rad times 180/pi gives -2.8648
    // degrees.
    EXPECT_DOUBLE_EQ(first.position.Heading, 180.0);
    EXPECT_NEAR(first.position.Pitch, -2.8647889756541161, 1e-12);
    EXPECT_EQ(first.position.OnGround, 0u);
    EXPECT_EQ(first.position.Airspeed, 0u);
    EXPECT_EQ(traffic::g_liveCreateQueue.back().id, 0x484001u);
}

// An aircraft in the simulator with nothing left to follow leaves it instead of being moved.
TEST_F(TrafficTest, AnAircraftInTheSimulatorWithoutSamplesIsRemoved) {
    const feed::LiveTrafficRecord record = gf_record({});
    auto& aircraft =
        traffic::g_liveAircraft.emplace_back(traffic::TrackSample::from(record), core::InjectedAircraft(record), 1.0);
    // The aircraft starts with the sample made from the record; without it there is nothing to
    // follow, while the state and object id make it one that exists in the simulator.
    aircraft.samples.clear();
    aircraft.state = traffic::StateInSim;
    aircraft.objectId = 1001;
    tick();
    EXPECT_EQ(traffic::g_liveAircraft.front().state, traffic::StateRemoving);
    // takeReleased takes and lets go of the queue lock itself, so it comes before the lock below.
    EXPECT_EQ(takeReleased().removals, std::vector<std::uint32_t>{1001}) << "released on tick 0";
    std::lock_guard lock(simlink::g_simQueueMutex);
    EXPECT_TRUE(simlink::g_positionUpdates->empty()) << "no position sent";
}

TEST_F(TrafficTest, InRangePollEveryTwentiethTickUserPositionEveryHundredth) {
    testsupport::SimLinkHarness link;
    ASSERT_TRUE(link.connect());
    // Forgets the calls made while connecting, so that the counts below come from the ticks alone.
    link.sim->clearCalls();
    tick(200);
    int inRange = 0, userState = 0;
    for (const auto& call : link.sim->calls()) {
        if (call.function == "RequestDataOnSimObjectType" && call.id == simlink::kReqAircraftInRange) ++inRange;
        if (call.function == "RequestDataOnSimObject" && call.id == simlink::kReqUserState) ++userState;
    }
    // Ticks 0 to 199 include 0, 20, ... 180 for the poll, which makes ten, and 0 and 100 for the
    // user's position, which makes two.
    EXPECT_EQ(inRange, 10);
    EXPECT_EQ(userState, 2);
}

// Holds the link's queue mutex on another thread, as the frame handler does while it sends.
class BusyLink {
public:
    // Returns once the other thread really holds the queue mutex, so a tick that follows is sure
    // to find the link busy.
    BusyLink()
        : holder_([this] {
              std::unique_lock queue(simlink::g_simQueueMutex);
              std::unique_lock lock(mutex_);
              held_ = true;
              changed_.notify_all();
              // Waiting gives up mutex_, which the constructor and release() need, but keeps the
              // queue mutex locked until release_ is set and the thread function ends.
              changed_.wait(lock, [this] { return release_; });
          }) {
        std::unique_lock lock(mutex_);
        // The predicate covers the case where the holder set held_ and notified before this wait
        // began.
        changed_.wait(lock, [this] { return held_; });
    }
    // Only signals; the queue mutex may still be locked for a moment after this returns. The join
    // in the destructor is what guarantees it is free.
    void release() {
        {
            std::lock_guard lock(mutex_);
            release_ = true;
        }
        changed_.notify_all();
    }
    ~BusyLink() {
        // Harmless after an earlier release(): the flag is simply set again. Without it the join
        // would wait forever for a holder that was never told to stop.
        release();
        holder_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool release_ = false;
    // Keep this the last member: members are initialised in declaration order, and the thread uses
    // the mutex, the condition variable and both flags as soon as it starts.
    std::thread holder_;
};

// Puts one aircraft into the simulator state, so each tick has exactly one position to hand over
// and the tests can tell sent from dropped by a count of 1 or 0.
class PositionHandOver : public TrafficTest {
protected:
    void SetUp() override {
        // The base set-up resets the traffic state, so the aircraft is added after it.
        TrafficTest::SetUp();
        traffic::g_liveAircraft.emplace_back(traffic::TrackSample::from(gf_record({})), core::InjectedAircraft{},
                                             1000.0);
        auto& aircraft = traffic::g_liveAircraft.back();
        aircraft.state = traffic::StateInSim;
        aircraft.objectId = 1234;
        aircraft.samples.front().dueTick = 1'000'000;  // not due: the aircraft only follows its curve
    }
    void TearDown() override {
        simlink::g_frameRate.store(frameRateBefore_);
        TrafficTest::TearDown();
    }
    // Tick 0 polls the simulator under the link's mutex; the busy cases run on tick 1.
    void tickOnceAndForgetWhatWasSent() {
        tick();
        std::lock_guard lock(simlink::g_simQueueMutex);
        simlink::g_positionUpdates->clear();
    }
    std::size_t sentPositions() {
        std::lock_guard lock(simlink::g_simQueueMutex);
        return simlink::g_positionUpdates->size();
    }
    // Read when the fixture object is constructed, before a test body changes the rate, so
    // TearDown can put the old value back.
    float frameRateBefore_ = simlink::g_frameRate.load();
};

TEST_F(PositionHandOver, AFreeLinkGetsThisTicksPositions) {
    tick();
    ASSERT_EQ(sentPositions(), 1u);
    std::lock_guard lock(simlink::g_simQueueMutex);
    EXPECT_EQ(simlink::g_positionUpdates->front().objectId, 1234u);
}

TEST_F(PositionHandOver, ABusyLinkAtFiftyFramesOrLessLosesThisTicksPositions) {
    // Exactly 50 is the limit itself and still belongs to the side that drops.
    simlink::g_frameRate.store(50.0F);
    tickOnceAndForgetWhatWasSent();
    {
        // The inner block ends the hold before the positions are counted: sentPositions locks the
        // same mutex and, called inside the block, would wait for a release that never comes.
        BusyLink busy;
        tick();
    }
    EXPECT_EQ(sentPositions(), 0u);
    tick();  // the next tick's go through
    EXPECT_EQ(sentPositions(), 1u);
}

TEST_F(PositionHandOver, ABusyLinkAboveFiftyFramesIsWaitedFor) {
    simlink::g_frameRate.store(60.0F);
    tickOnceAndForgetWhatWasSent();
    BusyLink busy;
    // The tick waits for the mutex here, so it needs a thread of its own: on this one it would
    // block before reaching release(). Whether the release comes before or after the tick reaches
    // the lock, one position must arrive.
    std::thread ticker([this] { tick(); });
    busy.release();
    ticker.join();
    EXPECT_EQ(sentPositions(), 1u);
}

}  // namespace
}  // namespace traffictest

// The outgoing queues and their sending on each simulator frame.
#include <future>
#include <thread>

#include "link_fixture.h"
#include "simlink/ids.h"

namespace linktest {
namespace {

using simlink::ClientEventEntry;

// Builds an airborne request without queueing it; the caller decides when it enters the queue.
simlink::CreateRequest liveRequest(const char* tail, std::string_view title, std::uint32_t id) {
    simlink::CreateRequest request;
    request.position = {50.01, 8.51, 2000, -3, 0, 90, 0, 0};
    request.tailNumber = tail;
    request.title = title;
    request.id = id;
    return request;
}

// Sending calls of the frame, as "Function:id".
std::vector<std::string> sendCalls(const platform::SimulatedSimulator& sim) {
    // The periodic data requests are left out, since they would mix with what the queues send. A
    // client event is shown by its value, which holds the event id, so 207 in a list is the event
    // and not the object.
    std::vector<std::string> out;
    for (const auto& call : sim.calls())
        if (call.function != "RequestDataOnSimObject" && call.function != "RequestDataOnSimObjectType")
            out.push_back(std::string(call.function) + ":" + std::to_string(call.function == "TransmitClientEvent" ? call.value : call.id));
    return out;
}

// Fixture for a connected link with the user's id known, which the queues need to refuse orders
// aimed at the user.
class QueueTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        connect();
        pollUser();  // the user's object id becomes 1
    }

    // Creates one aircraft through the queue and returns its object id.
    DWORD createdObject(const char* tail) {
        simlink::gf_queueCreateRequest(liveRequest(tail, "Airliner Blue", 0xABCDEF));
        stepFrames(1);
        const auto objects = sim->aiObjects();
        for (const auto& o : objects)
            if (o.atcId == tail) return o.objectId;
        // ASSERT macros return without a value and so cannot be used in a function returning
        // DWORD. The failure is recorded and 0 handed back.
        ADD_FAILURE() << "not created: " << tail;
        return 0;
    }
};

TEST_F(QueueTest, AFrameSendsPositionsThenEventsThenCreationsThenRemovals) {
    const DWORD a = createdObject("DLH1");
    const DWORD b = createdObject("DLH2");
    // Drops the calls made by the two creations, leaving only those of the frame under test.
    sim->clearCalls();
    {
        std::lock_guard lock(simlink::g_simQueueMutex);
        // Heading is the fifth value (1.5 rad) and altitude the sixth (2500 ft), as the checks on
        // the moved object show.
        simlink::g_positionUpdates->push_back({{50.02, 8.52, 0.01, 0.02, 1.5, 2500, 10, 180}, a});
        simlink::g_positionUpdates->push_back({{1, 1, 0, 0, 0, 0, 0, 0}, 1});  // the user: never moved
    }
    // Queued as removal, creation, engine start, which differs from the order expected below. The
    // result therefore proves the frame handler's own order, not the order of queueing.
    simlink::gf_queueRemoveObject(b);
    simlink::gf_queueCreateRequest(liveRequest("DLH3", "Airliner Blue", 0x123456));
    simlink::gf_queueEngineStart(a);
    simlink::gf_queueRemoveObject(1);  // at or below the user's id: logged, never sent
    stepFrames(1);

    // Four calls for six queued entries: the position update and the removal aimed at object 1 are
    // both missing.
    EXPECT_EQ(sendCalls(*sim), (std::vector<std::string>{"SetDataOnSimObject:402", "TransmitClientEvent:220",
                                                         "AICreateNonATCAircraft:104", "AIRemoveObject:" +
                                                                                           std::to_string(b)}));
    const auto moved = sim->object(a);
    ASSERT_TRUE(moved);
    EXPECT_DOUBLE_EQ(moved->lat_deg, 50.02);
    EXPECT_DOUBLE_EQ(moved->alt_ft, 2500);
    EXPECT_DOUBLE_EQ(moved->heading_rad, 1.5);
    EXPECT_TRUE(moved->engineRunning) << "ENGINE_AUTO_START is applied though it is not in the group";
    EXPECT_EQ(sim->user().lat_deg, 50.0);
    EXPECT_NE(logText().find("!Simconnect call to remove AI ac with objectId 1"), std::string::npos);
    // The queues are shared with the frame handler, so they are inspected under the lock. All must
    // be empty, including the entries that were refused.
    std::lock_guard lock(simlink::g_simQueueMutex);
    EXPECT_TRUE(simlink::g_positionUpdates->empty());
    EXPECT_TRUE(simlink::g_clientEventQueue.empty());
    EXPECT_TRUE(simlink::g_createQueue.empty());
    EXPECT_TRUE(simlink::g_removeObjectQueue.empty());
}

TEST_F(QueueTest, AFrameWhileTheTrafficTickHoldsTheLockIsSkipped) {
    const DWORD a = createdObject("DLH1");
    sim->clearCalls();
    // The first promise reports that the thread holds the mutex, the second lets it go. This fixes
    // the order of events without any sleeping.
    std::promise<void> locked, release;
    std::thread tick([&] {
        std::lock_guard lock(simlink::g_simQueueMutex);
        simlink::g_clientEventQueue.push_back({a, simlink::kNavLightsSet, 1});
        locked.set_value();
        release.get_future().wait();
    });
    locked.get_future().wait();
    stepFrames(1);  // try-lock fails: nothing is sent, the dispatch does not wait
    EXPECT_TRUE(sendCalls(*sim).empty());
    release.set_value();
    tick.join();
    // The entry queued during the skipped frame was kept and leaves now: a busy lock delays
    // sending but loses nothing.
    stepFrames(1);
    EXPECT_EQ(sendCalls(*sim), (std::vector<std::string>{"TransmitClientEvent:207"}));
    EXPECT_EQ(sim->object(a)->lightMask & platform::kLightNav, platform::kLightNav);
}

TEST_F(QueueTest, LightsAreQueuedInTheirFixedOrder) {
    // Alternating flags make a value attached to a neighbouring light visible. The event ids are
    // not ascending, so their order has to be compared as a list.
    simlink::gf_queueLights(5000, {1, 0, 1, 0, 1, 0, 1});
    std::lock_guard lock(simlink::g_simQueueMutex);
    std::vector<std::uint32_t> events, values;
    for (const auto& e : simlink::g_clientEventQueue) {
        events.push_back(e.eventId);
        values.push_back(e.value);
    }
    EXPECT_EQ(events, (std::vector<std::uint32_t>{207, 206, 210, 208, 209, 212, 211}));
    EXPECT_EQ(values, (std::vector<std::uint32_t>{1, 0, 1, 0, 1, 0, 1}));
}

TEST_F(QueueTest, FlapsThrottleSpoilersAndGearFollowTheirTablesAndCategories) {
    struct Step {
        const char* what;
        std::uint32_t category;
        std::uint32_t step;
        std::vector<std::uint32_t> expectedValues;  // queued values, empty: nothing
    };
    // Both are passed by reference and keep the last step from row to row, so the rows below
    // depend on their order.
    std::uint32_t flaps = 0, throttle = 0;
    // An unchanged step queues nothing. Throttle 5 queues nothing either but is remembered: the
    // variable began at 0, yet the following step 0 is sent, which could not happen had 5 been
    // ignored.
    const Step steps[] = {
        {"flaps same step", 2, 0, {}},
        {"flaps 1", 2, 1, {3072}},
        {"flaps 2", 2, 2, {10240}},
        {"flaps 3", 2, 3, {16383}},
        {"flaps 4 sends 0", 2, 4, {0}},
        {"throttle 5 silent", 2, 5, {}},
        {"throttle 5 again silent", 2, 5, {}},
        {"throttle 0 after 5", 2, 0, {0}},
        {"throttle 4", 2, 4, {16383}},
        {"throttle 1", 2, 1, {4914}},
    };
    for (const Step& s : steps) {
        {
            // Empties the queue before each row so that only this row's value is compared. The
            // lock ends with the block, before the queue function is called.
            std::lock_guard lock(simlink::g_simQueueMutex);
            simlink::g_clientEventQueue.clear();
        }
        // The text chooses the function, so a flaps row must begin with the word flaps; all others
        // go to the throttle.
        if (std::string(s.what).starts_with("flaps"))
            simlink::gf_queueFlaps(5000, s.category, flaps, s.step);
        else
            simlink::gf_queueThrottle(5000, throttle, s.step);
        std::lock_guard lock(simlink::g_simQueueMutex);
        std::vector<std::uint32_t> values;
        for (const auto& e : simlink::g_clientEventQueue) values.push_back(e.value);
        EXPECT_EQ(values, s.expectedValues) << s.what;
    }
    EXPECT_EQ(throttle, 1u);

    // A rotorcraft has no flaps, spoilers or gear to move, but a throttle.
    {
        std::lock_guard lock(simlink::g_simQueueMutex);
        simlink::g_clientEventQueue.clear();
    }
    // Category 5 is the rotorcraft. Flaps, spoilers and gear receive the category and queue
    // nothing for it; the throttle function takes no category, so its step 3 goes out as 11468.
    // Object 7000 with category 2 shows the same spoiler and gear calls having an effect.
    std::uint32_t rotorFlaps = 0, rotorThrottle = 0;
    simlink::gf_queueFlaps(6000, 5, rotorFlaps, 2);
    simlink::gf_queueSpoilers(6000, 5, true);
    simlink::gf_queueGear(6000, 5, false);
    simlink::gf_queueThrottle(6000, rotorThrottle, 3);
    simlink::gf_queueSpoilers(7000, 2, true);
    simlink::gf_queueGear(7000, 2, false);
    std::lock_guard lock(simlink::g_simQueueMutex);
    std::vector<std::string> queued;
    for (const auto& e : simlink::g_clientEventQueue)
        queued.push_back(std::to_string(e.objectId) + ":" + std::to_string(e.eventId) + "=" + std::to_string(e.value));
    EXPECT_EQ(queued, (std::vector<std::string>{"6000:222=11468", "7000:218=16383", "7000:219=0"}));
    // A refused flaps request must leave the remembered step alone as well.
    EXPECT_EQ(rotorFlaps, 0u);
}

TEST_F(QueueTest, FlapsAreWrappedInReleasesOfAiControl) {
    const DWORD a = createdObject("DLH1");
    // On success control is released before and after the flaps event. When the transmit fails,
    // the second release is left out and a status line names event 217.
    for (bool transmitFails : {false, true}) {
        sim->clearCalls();
        if (transmitFails) sim->failNextCalls("TransmitClientEvent");
        // The starting step is 0 or 1, both different from the requested 2; an equal step would
        // queue nothing and leave no calls to count.
        std::uint32_t last = transmitFails ? 1 : 0;
        simlink::gf_queueFlaps(a, 2, last, 2);
        stepFrames(1);
        const auto calls = sendCalls(*sim);
        const auto releases = std::count(calls.begin(), calls.end(), "AIReleaseControl:" + std::to_string(a));
        EXPECT_EQ(releases, transmitFails ? 1 : 2) << "transmit fails: " << transmitFails;
        if (transmitFails) {
            EXPECT_EQ(statusLines.back(), "SimConnect TransmitClientEvent: 217 fails");
        }
    }
    EXPECT_EQ(simlink::g_simRequestErrors, 0) << "failed client events are not request errors";
}

TEST_F(QueueTest, AfterRequestsStopEveryFrameDropsTheQueuesUnsent) {
    const DWORD a = createdObject("DLH1");
    simlink::g_simRequestsStopped = true;
    sim->clearCalls();
    // Queueing still works while requests are stopped; it is the next frame that empties the
    // queues without sending.
    simlink::gf_queueRemoveObject(a);
    simlink::gf_queueCreateRequest(liveRequest("DLH9", "Airliner Blue", 0x777777));
    simlink::gf_queueEngineShutdown(a);
    stepFrames(1);
    EXPECT_TRUE(sendCalls(*sim).empty());
    // Allowing requests again shows whether anything survived. The aircraft still being there
    // confirms that its removal was dropped too.
    simlink::g_simRequestsStopped = false;
    stepFrames(1);
    EXPECT_TRUE(sendCalls(*sim).empty()) << "dropped, not kept for later";
    EXPECT_TRUE(sim->object(a).has_value());
}

TEST_F(QueueTest, AFailedCreationIsLoggedAndCounted) {
    sim->failNextCalls("AICreateNonATCAircraft");
    simlink::gf_queueCreateRequest(liveRequest("DLH5", "Airliner Blue", 11259375));
    stepFrames(1);
    // The log prints the id in decimal although it is labelled hexid: 11259375 is 0xABCDEF.
    EXPECT_NE(logText().find("! Simcon call to create ac in sim failed, hexid:11259375, liv: \"Airliner Blue\", "
                             "callsign: DLH5"),
              std::string::npos);
    EXPECT_EQ(simlink::g_simRequestErrors, 1);
    // A call that failed at once can bring neither an object nor an exception, so no pending entry
    // may be left waiting for one.
    EXPECT_TRUE(simlink::g_pendingCreates.empty());
}

TEST_F(QueueTest, PositionBuffersSwapUnderTheLock) {
    // The tick fills the buffer that is not being sent.
    std::vector<simlink::PositionUpdate>* tick = simlink::g_positionUpdates == &simlink::g_positionBuffers[0]
                                                     ? &simlink::g_positionBuffers[1]
                                                     : &simlink::g_positionBuffers[0];
    tick->push_back({{}, 4242});
    {
        std::lock_guard lock(simlink::g_simQueueMutex);
        // The caller must hold the lock, as the frame handler reads through the same pointer.
        // Afterwards the filled entry is reached through g_positionUpdates, and tick gives an
        // empty buffer for the next round.
        simlink::gf_swapPositionUpdates(tick);
        EXPECT_EQ(simlink::g_positionUpdates->size(), 1u);
        EXPECT_TRUE(tick->empty());
        EXPECT_NE(tick, simlink::g_positionUpdates);
    }
}

}  // namespace
}  // namespace linktest

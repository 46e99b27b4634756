// The simulator layer against its simulated simulator.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "platform/simconnect/simconnect.h"
#include "platform/simconnect/simulated_simulator.h"
#include "support/temp_folder.h"

namespace {

using platform::SimulatedSimulator;

// Collects every message of a dispatch as (kind, first id) and runs an optional reaction.
struct Inbox {
    // One entry per message in delivery order. Kinds that the switch below does not name, such as
    // the open and quit messages, are recorded with id 0.
    std::vector<std::pair<DWORD, DWORD>> seen;
    // Copies of the data blocks, which stay readable after the dispatch has returned; data[i]
    // belongs to the i-th data message, not to seen[i].
    std::vector<std::vector<std::byte>> data;
    std::vector<SIMCONNECT_RECV_EXCEPTION> exceptions;
    // May stay empty; the callback tests it before the call.
    std::function<void(SIMCONNECT_RECV*)> react;

    // Static because SimConnect takes a plain function pointer; the Inbox itself travels through
    // the context argument that dispatch() passes.
    static void callback(SIMCONNECT_RECV* message, DWORD, void* context) {
        auto* self = static_cast<Inbox*>(context);
        DWORD first = 0;
        // dwID decides which structure the message really is, so each cast below is valid only
        // inside its own case.
        switch (message->dwID) {
            case SIMCONNECT_RECV_ID_EXCEPTION: {
                auto* e = static_cast<SIMCONNECT_RECV_EXCEPTION*>(message);
                first = e->dwException;
                self->exceptions.push_back(*e);
                break;
            }
            case SIMCONNECT_RECV_ID_EVENT:
            case SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE:
            case SIMCONNECT_RECV_ID_EVENT_FILENAME:
            // The object, file name and frame messages extend SIMCONNECT_RECV_EVENT, so one cast
            // reads the client's event id for all four kinds.
            case SIMCONNECT_RECV_ID_EVENT_FRAME: first = static_cast<SIMCONNECT_RECV_EVENT*>(message)->uEventID; break;
            case SIMCONNECT_RECV_ID_SIMOBJECT_DATA:
            case SIMCONNECT_RECV_ID_SIMOBJECT_DATA_BYTYPE: {
                auto* d = static_cast<SIMCONNECT_RECV_SIMOBJECT_DATA*>(message);
                first = d->dwRequestID;
                self->data.push_back(d->data);
                break;
            }
            default: break;
        }
        // Recorded before the reaction runs, so a reaction already finds its own message at the
        // end of seen.
        self->seen.emplace_back(message->dwID, first);
        if (self->react) self->react(message);
    }
};

class SimulatorTest : public ::testing::Test {
protected:
    // Each test gets a new simulator that is installed but not started. The SimConnect_ functions
    // take no simulator argument, so the installed one is what they reach.
    void SetUp() override {
        sim = std::make_shared<SimulatedSimulator>();
        platform::gf_installSimulator(sim);
    }
    // The installation is global to the process; taking it back keeps one test's simulator from
    // answering in the next.
    void TearDown() override { platform::gf_installSimulator(nullptr); }

    // The start must come first, since an open fails while the simulator does not run. A failed
    // ASSERT in this helper or in dispatch() leaves the helper only, and the test goes on.
    void open() {
        sim->start();
        ASSERT_EQ(SimConnect_Open(&handle, "Test", nullptr, 0, nullptr, 0), S_OK);
    }
    // Makes one dispatch call. The inbox keeps adding to what earlier dispatches left, so tests
    // clear the parts they want to count afresh.
    void dispatch() { ASSERT_EQ(SimConnect_CallDispatch(handle, Inbox::callback, &inbox), S_OK); }

    std::shared_ptr<SimulatedSimulator> sim;
    HANDLE handle = nullptr;
    Inbox inbox;
};

TEST_F(SimulatorTest, OpenFailsUntilTheSimulatorRunsAndThenTellsItsName) {
    // Three opens follow: with no simulator installed, with one that is not started, and through
    // open(), which starts it. Only the last two reach the simulator, hence the 2 attempts counted
    // at the end.
    platform::gf_installSimulator(nullptr);
    EXPECT_NE(SimConnect_Open(&handle, "Test", nullptr, 0, nullptr, 0), S_OK);
    platform::gf_installSimulator(sim);
    EXPECT_NE(SimConnect_Open(&handle, "Test", nullptr, 0, nullptr, 0), S_OK);
    // Set before the successful open, because the name is read from the message that this open
    // queues.
    sim->setGeneration(platform::gf_msfs2024Generation());
    open();
    std::string name;
    inbox.react = [&](SIMCONNECT_RECV* m) {
        if (m->dwID == SIMCONNECT_RECV_ID_OPEN) name = static_cast<SIMCONNECT_RECV_OPEN*>(m)->szApplicationName;
    };
    // A successful open returns before its message is seen; the name arrives only with this
    // dispatch.
    dispatch();
    EXPECT_EQ(name, "SunRise");
    EXPECT_EQ(sim->openAttempts(), 2) << "the attempt without a simulator reaches none";
}

TEST_F(SimulatorTest, OneDispatchDeliversWhatWasQueuedAtItsStartInOrder) {
    open();
    SimConnect_SubscribeToSystemEvent(handle, 1, "Sim");
    SimConnect_SubscribeToSystemEvent(handle, 2, "Frame");
    SimConnect_AddToDataDefinition(handle, 10, "PLANE LATITUDE", "degrees");
    // Answers to calls made inside the callback come with the next dispatch, not this one.
    bool asked = false;
    // Two frames are queued, so without the flag the request would be made twice and the second
    // dispatch would bring two answers instead of one.
    inbox.react = [&](SIMCONNECT_RECV* m) {
        if (m->dwID == SIMCONNECT_RECV_ID_EVENT_FRAME && !asked) {
            asked = true;
            EXPECT_EQ(SimConnect_RequestDataOnSimObject(handle, 77, 10, SIMCONNECT_OBJECT_ID_USER,
                                                        SIMCONNECT_PERIOD_ONCE),
                      S_OK);
        }
    };
    // The flight has to run before the frames are stepped, since no frame events come without one.
    sim->setFlightRunning(true);
    sim->stepFrames(2);
    dispatch();
    using P = std::pair<DWORD, DWORD>;
    // The request made at the first frame was accepted, yet its answer is missing here, although a
    // further frame was still to be delivered after it.
    EXPECT_EQ(inbox.seen, (std::vector<P>{{SIMCONNECT_RECV_ID_OPEN, 0},
                                          {SIMCONNECT_RECV_ID_EVENT, 1},  // state at subscription: 0
                                          {SIMCONNECT_RECV_ID_EVENT, 1},  // the flight starts
                                          {SIMCONNECT_RECV_ID_EVENT_FRAME, 2},
                                          {SIMCONNECT_RECV_ID_EVENT_FRAME, 2}}));
    inbox.seen.clear();
    dispatch();
    EXPECT_EQ(inbox.seen, (std::vector<P>{{SIMCONNECT_RECV_ID_SIMOBJECT_DATA, 77}}));
}

TEST_F(SimulatorTest, FramesAndPeriodicAnswersFollowTheClock) {
    // At 25 frames a second, the 2000 ms advanced further down give 2 x 25 = 50 frames.
    sim->setFrameRate(25);
    open();
    SimConnect_SubscribeToSystemEvent(handle, 2, "Frame");
    SimConnect_AddToDataDefinition(handle, 10, "SIM ON GROUND", "Bool", SIMCONNECT_DATATYPE_INT64);
    // Object 0 is the user's own aircraft. A request by the second is answered once at the request
    // itself and then after each simulated second.
    SimConnect_RequestDataOnSimObject(handle, 8, 10, 0, SIMCONNECT_PERIOD_SECOND);
    sim->advanceMs(1000);
    dispatch();
    // Reads inbox.seen anew at each call, so after the clear it counts only the later messages.
    auto count = [&](DWORD kind) {
        return std::count_if(inbox.seen.begin(), inbox.seen.end(), [&](auto& p) { return p.first == kind; });
    };
    EXPECT_EQ(count(SIMCONNECT_RECV_ID_EVENT_FRAME), 0) << "no frames while no flight runs";
    EXPECT_EQ(count(SIMCONNECT_RECV_ID_SIMOBJECT_DATA), 2) << "at the request and a second later";
    inbox.seen.clear();
    sim->setFlightRunning(true);
    // The request is still active and its first answer has been delivered, so two seconds bring
    // two answers this time, while one second brought two before.
    sim->advanceMs(2000);
    dispatch();
    EXPECT_EQ(count(SIMCONNECT_RECV_ID_EVENT_FRAME), 50);
    EXPECT_EQ(count(SIMCONNECT_RECV_ID_SIMOBJECT_DATA), 2);
}

TEST_F(SimulatorTest, CreatedObjectsAreAnnouncedMovedObservedAndRemoved) {
    // Titles outside this list are refused, which the creation of "Jet B" below depends on.
    sim->setInstalledTitles({"Jet A"});
    sim->setGroundElevation(100);
    open();
    SimConnect_SubscribeToSystemEvent(handle, 202, "ObjectAdded");
    SimConnect_SubscribeToSystemEvent(handle, 203, "ObjectRemoved");
    // Names and units are in mixed case and singular here, unlike in the other tests. The
    // exceptions are not cleared after the first dispatch, so the count of one further down also
    // shows that no definition was refused.
    SimConnect_AddToDataDefinition(handle, 402, "Plane Latitude", "degree");
    SimConnect_AddToDataDefinition(handle, 402, "Plane Altitude", "feet");
    // The order of the additions fixes the layout of an answer: 8 bytes for the height as a
    // double, then 32 for the text, 40 in all.
    SimConnect_AddToDataDefinition(handle, 404, "Plane Alt Above Ground", "feet");
    SimConnect_AddToDataDefinition(handle, 404, "ATC ID", nullptr, SIMCONNECT_DATATYPE_STRING32);
    dispatch();
    inbox.seen.clear();

    // The call succeeds even though the title is not installed: it only sends the request, and the
    // refusal comes later as an exception.
    ASSERT_EQ(SimConnect_AICreateNonATCAircraft(handle, "Jet B", "REFUSED", {1, 1, 0, 0, 0, 0, 1, 0}, 104), S_OK);
    DWORD refusedPacket = 0;
    // Has to be read before the next call sends a packet of its own. The exception's dwSendID is
    // matched against it to tell which creation was refused.
    SimConnect_GetLastSentPacketID(handle, &refusedPacket);
    // The position is given as latitude, longitude, altitude, pitch, bank, heading, on-ground and
    // airspeed. 3100 feet over ground at 100 gives the 3000 feet above ground checked below.
    ASSERT_EQ(SimConnect_AICreateNonATCAircraft(handle, "Jet A", "DLH123", {0.01, 0.01, 3100, -3, 0, 90, 0, 0}, 104),
              S_OK);
    dispatch();
    ASSERT_EQ(inbox.exceptions.size(), 1u);
    EXPECT_EQ(inbox.exceptions[0].dwException, SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED);
    EXPECT_EQ(inbox.exceptions[0].dwSendID, refusedPacket);
    const auto objects = sim->aiObjects();
    // The refused creation leaves no object behind, so index 0 is the accepted aircraft.
    ASSERT_EQ(objects.size(), 1u);
    const DWORD id = objects[0].objectId;
    EXPECT_GE(id, 1000u);
    EXPECT_EQ(objects[0].atcId, "DLH123");
    EXPECT_EQ(inbox.seen.back(), (std::pair<DWORD, DWORD>{SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE, 202}));

    // In range: the user and the new aircraft, with its height above ground and ATC ID.
    sim->updateUser([](platform::SimObjectState& u) { u.lat_deg = 0.0; u.lon_deg = 0.0; });
    inbox.data.clear();
    SimConnect_RequestDataOnSimObjectType(handle, 101, 404, 20000, SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT);
    dispatch();
    // One request by type is answered with one message per object, the user first and the new
    // aircraft second.
    ASSERT_EQ(inbox.data.size(), 2u);
    ASSERT_EQ(inbox.data[1].size(), 40u);
    double agl = 0;
    // The block is raw bytes without a promised alignment for a double, so the value is copied out
    // and not read through a cast pointer.
    std::memcpy(&agl, inbox.data[1].data(), 8);
    EXPECT_DOUBLE_EQ(agl, 3000);
    EXPECT_STREQ(reinterpret_cast<const char*>(inbox.data[1].data() + 8), "DLH123");

    // Positions are applied verbatim and kept over time.
    for (double lat : {0.02, 0.03}) {
        // The block must follow definition 402: latitude, then altitude, 16 bytes together. The
        // const_cast is needed because the SimConnect function takes a non-const pointer.
        const double block[2] = {lat, 2000};
        // The clock moves before each set, so the two sets lie 10 ms, or 10,000 microseconds,
        // apart in the track.
        sim->advanceMs(10);
        EXPECT_EQ(SimConnect_SetDataOnSimObject(handle, 402, id, 0, 0, sizeof(block), const_cast<double*>(block)), S_OK);
    }
    const auto track = sim->object(id)->track;
    ASSERT_EQ(track.size(), 3u);  // the creation and two sets
    EXPECT_DOUBLE_EQ(track[2].lat_deg, 0.03);
    EXPECT_EQ(track[2].simTime_us - track[1].simTime_us, 10'000);

    // Definition 402 needs 16 bytes and gets 8. The block is refused as a whole: the track still
    // has 3 points at the end.
    const double shortBlock[1] = {0};
    SimConnect_SetDataOnSimObject(handle, 402, id, 0, 0, 8, const_cast<double*>(shortBlock));
    SimConnect_AIRemoveObject(handle, id, 105);
    // The second removal names an object that is already gone, which is reported as an
    // unrecognized id and does not add to removedObjects().
    SimConnect_AIRemoveObject(handle, id, 105);
    // Clearing after the calls loses nothing, since their exceptions are delivered only by the
    // dispatch that follows.
    inbox.seen.clear();
    inbox.exceptions.clear();
    dispatch();
    ASSERT_EQ(inbox.exceptions.size(), 2u);
    EXPECT_EQ(inbox.exceptions[0].dwException, SIMCONNECT_EXCEPTION_INVALID_DATA_SIZE);
    EXPECT_EQ(inbox.exceptions[1].dwException, SIMCONNECT_EXCEPTION_UNRECOGNIZED_ID);
    EXPECT_EQ(sim->removedObjects(), (std::vector<DWORD>{id}));
    // Removed objects are found through removedObject(). The result is checked first because the
    // next line dereferences it.
    ASSERT_TRUE(sim->removedObject(id));
    EXPECT_EQ(sim->removedObject(id)->track.size(), 3u) << "the track outlives the object";
    EXPECT_TRUE(sim->aiObjects().empty());
}

TEST_F(SimulatorTest, TabledTerrainGivesHeightAboveGroundAndGroundContact) {
    // Ground at 1400 feet around 47.0/8.0 and at 0 elsewhere; 47.1 already lies outside the raised
    // area.
    sim->setTerrain(platform::gf_tabledTerrain({{47.0, 8.0, 2.0, 1400.0}}, 0.0));
    open();
    // Three values of 8 bytes each, read back below at offsets 0, 8 and 16. The last is an integer
    // and must be copied into one.
    SimConnect_AddToDataDefinition(handle, 404, "Plane Alt Above Ground", "feet");
    SimConnect_AddToDataDefinition(handle, 404, "Ground Altitude", "feet");
    SimConnect_AddToDataDefinition(handle, 404, "SIM ON GROUND", "Bool", SIMCONNECT_DATATYPE_INT64);
    struct Case {
        double lat_deg, alt_ft, agl_ft, ground_ft;
        std::int64_t onGround;
    };
    // Height above ground is altitude minus ground: 1408 - 1400 = 8 counts as contact, 1500 - 1400
    // = 100 does not. Nine feet is the edge that still counts, and a negative height is reported
    // as it is.
    const Case cases[] = {{47.0, 1408.0, 8.0, 1400.0, 1},    // resting on the raised area
                          {47.0, 1500.0, 100.0, 1400.0, 0},  // above it
                          {47.1, 9.0, 9.0, 0.0, 1},          // 6 nm away: sea level, within CG + 1 ft
                          {47.1, -5.0, -5.0, 0.0, 1}};       // below ground is accepted
    for (const Case& c : cases) {
        sim->updateUser([&](platform::SimObjectState& u) {
            u.lat_deg = c.lat_deg;
            u.lon_deg = 8.0;
            u.alt_ft = c.alt_ft;
        });
        // The definition and connection are reused for all cases, so the block of the case before
        // has to go for the size check to hold.
        inbox.data.clear();
        SimConnect_RequestDataOnSimObject(handle, 1, 404, 0, SIMCONNECT_PERIOD_ONCE);
        dispatch();
        ASSERT_EQ(inbox.data.size(), 1u);
        double agl = 0, ground = 0;
        std::int64_t onGround = 0;
        std::memcpy(&agl, inbox.data[0].data(), 8);
        std::memcpy(&ground, inbox.data[0].data() + 8, 8);
        std::memcpy(&onGround, inbox.data[0].data() + 16, 8);
        EXPECT_DOUBLE_EQ(agl, c.agl_ft) << c.lat_deg << " " << c.alt_ft;
        EXPECT_DOUBLE_EQ(ground, c.ground_ft) << c.lat_deg << " " << c.alt_ft;
        EXPECT_EQ(onGround, c.onGround) << c.lat_deg << " " << c.alt_ft;
    }
}

TEST_F(SimulatorTest, FlightPlansAreReadFromTheirFiles) {
    testsupport::TempFolder folder;
    testsupport::writeFile(folder / "1000.pln",
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<SimBase.Document Type=\"AceXML\" version=\"4,3\">\n<FlightPlan.FlightPlan>\n"
                           "<FPType>IFR</FPType>\n<DepartureID>EDDF</DepartureID>\n"
                           "<DestinationID>EGLL</DestinationID>\n</FlightPlan.FlightPlan>\n</SimBase.Document>\n");
    open();
    // No titles were set in this test, and the creation is accepted all the same. The empty braces
    // put the aircraft at zero in each field.
    SimConnect_AICreateNonATCAircraft(handle, "Jet A", "DLH1", {}, 104);
    // The object exists as soon as the call returns, so its id can be used before any dispatch.
    const DWORD id = sim->aiObjects().at(0).objectId;
    EXPECT_EQ(SimConnect_AISetAircraftFlightPlan(handle, id, (folder / "1000.pln").string().c_str(), 110), S_OK);
    // A file that cannot be read shows up as an exception in the dispatch. The plan set just
    // before survives it, as the checks below find its values.
    SimConnect_AISetAircraftFlightPlan(handle, id, (folder / "missing.pln").string().c_str(), 110);
    dispatch();
    const auto plan = sim->object(id)->flightPlan;
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->flightRules, "IFR");
    EXPECT_EQ(plan->departure, "EDDF");
    EXPECT_EQ(plan->destination, "EGLL");
    ASSERT_EQ(inbox.exceptions.size(), 1u);
    EXPECT_EQ(inbox.exceptions[0].dwException, SIMCONNECT_EXCEPTION_LOAD_FLIGHTPLAN_FAILED);
}

TEST_F(SimulatorTest, UnknownNamesAndInjectedFailuresAreReported) {
    open();
    // An unknown name is no error of the call itself; it comes back as an exception with the next
    // dispatch.
    EXPECT_EQ(SimConnect_AddToDataDefinition(handle, 1, "NO SUCH VARIABLE", "feet"), S_OK);
    // The name is given without the SimConnect_ prefix. One failure is used up by one call, so the
    // same mapping succeeds the second time.
    sim->failNextCalls("MapClientEventToSimEvent");
    EXPECT_NE(SimConnect_MapClientEventToSimEvent(handle, 5, "GEAR_SET"), S_OK);
    EXPECT_EQ(SimConnect_MapClientEventToSimEvent(handle, 5, "GEAR_SET"), S_OK);
    dispatch();
    // Only the unknown name counts: the injected failure was told through the return value and
    // queues no exception.
    ASSERT_EQ(inbox.exceptions.size(), 1u);
    EXPECT_EQ(inbox.exceptions[0].dwException, SIMCONNECT_EXCEPTION_NAME_UNRECOGNIZED);
}

TEST_F(SimulatorTest, AClientThatStopsDispatchingDoesNotGrowTheSimulatorWithoutBound) {
    open();
    SimConnect_SubscribeToSystemEvent(handle, 2, "Frame");
    sim->setFlightRunning(true);
    // Nothing is dispatched while these frames pile up, so the queue reaches its limit, which lies
    // between the two bounds checked below.
    sim->stepFrames(70000);
    // The quit comes when the queue has already dropped frames; it must get in nevertheless, or
    // the client would never learn of the end.
    sim->quit();
    dispatch();
    const auto frames = std::count_if(inbox.seen.begin(), inbox.seen.end(),
                                      [](auto& p) { return p.first == SIMCONNECT_RECV_ID_EVENT_FRAME; });
    EXPECT_LT(frames, 70000);
    EXPECT_GT(frames, 60000);
    EXPECT_EQ(inbox.seen.back().first, static_cast<DWORD>(SIMCONNECT_RECV_ID_QUIT)) << "the end is always told";
}

TEST_F(SimulatorTest, QuitIsDeliveredAndTheConnectionIsDeadAfterwards) {
    open();
    sim->quit();
    // This dispatch still succeeds, because the quit message was waiting. Only after it has been
    // delivered do dispatches and other calls fail, while closing stays possible.
    dispatch();
    EXPECT_EQ(inbox.seen.back().first, static_cast<DWORD>(SIMCONNECT_RECV_ID_QUIT));
    EXPECT_NE(SimConnect_CallDispatch(handle, Inbox::callback, &inbox), S_OK);
    EXPECT_NE(SimConnect_SubscribeToSystemEvent(handle, 1, "Sim"), S_OK);
    EXPECT_EQ(SimConnect_Close(handle), S_OK);
}

TEST_F(SimulatorTest, OtherThreadsMayCallWhileTheConnectionDispatches) {
    open();
    SimConnect_SubscribeToSystemEvent(handle, 2, "Frame");
    SimConnect_AddToDataDefinition(handle, 10, "PLANE LATITUDE", "degrees");
    sim->setFlightRunning(true);
    constexpr int kRequests = 2000;
    std::atomic<int> answers{0};
    // Sending from inside the callback while two other threads are busy would hang if a
    // non-recursive lock were held during the callback.
    inbox.react = [&](SIMCONNECT_RECV* m) {
        if (m->dwID == SIMCONNECT_RECV_ID_SIMOBJECT_DATA) ++answers;
        // Calls from inside the callback, as the frame handler makes them.
        if (m->dwID == SIMCONNECT_RECV_ID_EVENT_FRAME) SimConnect_TransmitClientEvent(handle, 0, 99, 0, 1, 0);
    };
    std::thread other([&] {
        for (int i = 0; i < kRequests; ++i)
            SimConnect_RequestDataOnSimObject(handle, 1, 10, 0, SIMCONNECT_PERIOD_ONCE);
    });
    // Frames come from a third thread, so messages are queued by two threads at once while the
    // test thread dispatches until the last answer is in. A lost answer would keep that loop from
    // ending.
    std::thread clock([&] { sim->stepFrames(500); });
    while (answers < kRequests) dispatch();
    other.join();
    clock.join();
    // Takes what the clock thread queued after the loop had ended; a surplus answer would also
    // show up here and break the exact count.
    dispatch();
    EXPECT_EQ(answers, kRequests);
}

}  // namespace

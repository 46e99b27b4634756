// Recognising created objects and the events posted to the traffic manager.
#include "link_fixture.h"
#include "simlink/ids.h"

namespace linktest {
namespace {

using simlink::SimEvent;

// Fixture with a connected link and the user's object known. Reading events() also empties the
// list, so the call ending SetUp discards whatever connecting posted and each test starts from
// nothing.
class EventTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        // Just these two titles can be created; the refusal test depends on its own title not
        // being among them.
        sim->setInstalledTitles({"Airliner Blue", "Cessna Red"});
        connect();
        pollUser();
        events();
    }

    // Only queues the request: the object exists in the simulator after a later stepFrames(). The
    // default altitude of 2356 ft is above sea level and lies 2000 ft over the 356 ft ground these
    // tests expect.
    void queueCreation(const char* tail, const char* title, std::uint32_t id, double alt_ft = 2356,
                       DWORD onGround = 0) {
        simlink::CreateRequest request;
        request.position = {50.01, 8.51, alt_ft, -3, 0, 90, onGround, 0};
        request.tailNumber = tail;
        request.title = title;
        request.id = id;
        simlink::gf_queueCreateRequest(request);
    }

    // Finds the simulator's id for a creation by its tail number, as the queue hands none back.
    // The first match wins, so tails must differ within a test; 0 means not created.
    DWORD objectWithTail(const std::string& tail) {
        for (const auto& o : sim->aiObjects())
            if (o.atcId == tail) return o.objectId;
        return 0;
    }
};

TEST_F(EventTest, ACreationIsRecognisedByItsTailNumberReleasedFrozenAndPosted) {
    queueCreation("DLH4TX", "Airliner Blue", 11259375);
    queueCreation("PARK1*", "Cessna Red", 4711, 0, 1);
    stepFrames(1);  // sent from the frame handler
    dispatch();     // ObjectAdded, queued meanwhile
    const DWORD live = objectWithTail("DLH4TX");
    const DWORD parked = objectWithTail("PARK1*");
    // Object id 1 is the user and 0 means not found, so a value above 1 proves a newly created
    // object.
    ASSERT_GT(live, 1u);
    ASSERT_GT(parked, 1u);
    EXPECT_TRUE(events().empty()) << "ObjectAdded alone posts nothing";
    EXPECT_EQ(simlink::g_addedObjectIds.size(), 2u);

    // ObjectAdded carries only an object id. The in-range answer brings the tail number as well,
    // which is what pairs the object with its pending creation.
    askInRange();
    dispatch();
    const auto posted = events();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].objectId, live);
    // The id given in the request returns with the event, so the traffic manager can tie its own
    // aircraft to the simulator's object id.
    EXPECT_EQ(posted[0].id, 11259375u);
    EXPECT_EQ(posted[0].kind, simlink::kLiveCreated);
    EXPECT_DOUBLE_EQ(posted[0].v2, 2000.0) << "height above ground of the live aircraft";
    EXPECT_EQ(posted[1].objectId, parked);
    EXPECT_EQ(posted[1].id, 4711u);
    EXPECT_EQ(posted[1].kind, simlink::kParkedCreated);
    EXPECT_EQ(posted[1].v2, 0.0);
    // A match must clear both sides, the pending creation and the added object id; otherwise the
    // same object could be announced again on the next answer.
    EXPECT_TRUE(simlink::g_pendingCreates.empty());
    EXPECT_TRUE(simlink::g_addedObjectIds.empty());

    stepFrames(1);  // the queued freezes leave on the next frame
    for (DWORD id : {live, parked}) {
        const auto object = sim->object(id);
        ASSERT_TRUE(object);
        EXPECT_FALSE(object->aiControlled);
        EXPECT_TRUE(object->frozenLatLon && object->frozenAltitude && object->frozenAttitude);
    }
}

TEST_F(EventTest, ARefusedTitleComesBackAsKind6) {
    // The title is not installed, so the creation call itself goes out and the refusal arrives
    // later as an exception, read by dispatch().
    queueCreation("DLH7", "Not Installed Jet", 0x3C6444);
    stepFrames(1);
    dispatch();
    const auto posted = events();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].kind, simlink::kCreateRefused);
    // No object came into being, hence objectId 0; the request id is all that tells which aircraft
    // was refused.
    EXPECT_EQ(posted[0].id, 0x3C6444u);
    EXPECT_EQ(posted[0].objectId, 0u);
    EXPECT_TRUE(simlink::g_pendingCreates.empty());
}

TEST_F(EventTest, ACreationWithoutPacketIdIsNeverTakenByARefusal) {
    // Without this call's result the link cannot learn which packet carried the creation, so the
    // entry is kept with packetId 0 as the mark for unknown.
    sim->failNextCalls("GetLastSentPacketID");
    queueCreation("DLH8", "Airliner Blue", 0x3C6445);
    stepFrames(1);
    ASSERT_EQ(simlink::g_pendingCreates.size(), 1u);
    EXPECT_EQ(simlink::g_pendingCreates[0].packetId, 0u);
    EXPECT_NE(logText().find("===> GetLastSentPacketID"), std::string::npos);
    // The exception's send id 0 equals the stored packetId 0. A plain comparison of the two would
    // take this entry and report a refusal for an aircraft that does exist.
    sim->injectException(SIMCONNECT_EXCEPTION_CREATE_OBJECT_FAILED, 0);  // a refusal without a send id
    dispatch();
    EXPECT_TRUE(events().empty());
    ASSERT_EQ(simlink::g_pendingCreates.size(), 1u) << "still waits for its object";
    // The tail number still matches, so the creation completes normally despite the missing packet
    // id.
    askInRange();
    const auto posted = events();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].kind, simlink::kLiveCreated);
    EXPECT_EQ(posted[0].id, 0x3C6445u);
}

TEST_F(EventTest, ARemovalComesBackAsKind2ForAnyAircraft) {
    queueCreation("DLH4TX", "Airliner Blue", 11259375);
    stepFrames(1);
    const DWORD ours = objectWithTail("DLH4TX");
    const DWORD foreign = sim->addForeignAircraft("Other", "N123", 50.0, 8.5, 5000);
    const DWORD boat = sim->addForeignAircraft("Ferry", "", 50.0, 8.5, 0, SIMCONNECT_SIMOBJECT_TYPE_BOAT);
    // Reads and discards everything the additions caused, so the list checked below holds removals
    // only.
    dispatch();
    events();
    // Our aircraft leaves through the removal queue and its frame, the other two directly in the
    // simulator. The event looks the same either way, and the order of removal is the order
    // expected below.
    simlink::gf_queueRemoveObject(ours);
    stepFrames(1);
    sim->removeObject(foreign);
    sim->removeObject(boat);
    dispatch();
    const auto posted = events();
    ASSERT_EQ(posted.size(), 2u) << "the boat is not an aircraft";
    EXPECT_EQ(posted[0].kind, simlink::kRemovedBySim);
    EXPECT_EQ(posted[0].objectId, ours);
    EXPECT_EQ(posted[1].objectId, foreign);
}

TEST_F(EventTest, AForeignNewAircraftIsLoggedOnceAndNotPosted) {
    const DWORD foreign = sim->addForeignAircraft("Other", "N123", 50.0, 8.5, 5000);
    dispatch();
    // No pending creation carries the tail N123, so this answer classifies the object as foreign.
    // Its id must then leave g_addedObjectIds, or it would wait there for a match that cannot
    // come.
    askInRange();
    dispatch();
    EXPECT_TRUE(events().empty());
    EXPECT_NE(logText().find("just created, but not by Vurn, oid: " + std::to_string(foreign) +
                             ", callsign \"N123\" unknown"),
              std::string::npos);
    EXPECT_TRUE(simlink::g_addedObjectIds.empty());
}

TEST_F(EventTest, AircraftInRangeUpTo2500FeetAboveGroundArePostedAsKind3) {
    struct Case {
        const char* tail;
        double agl_ft;
        bool posted;
    };
    // Covers both sides of the limit: 2500.0 ft is still posted, 2500.5 ft is not. A tail ending
    // in an asterisk is left out even at 0 ft, while an empty tail does not prevent posting.
    const Case cases[] = {
        {"LOW1", 2500.0, true}, {"HIGH1", 2500.5, false}, {"PARKED*", 0.0, false}, {"", 100.0, true}};
    const double ground_ft = 356;
    std::map<DWORD, Case> byObject;
    // The simulator takes altitude above sea level, so LOW1 is placed at 356 + 2500 = 2856 ft.
    for (const Case& c : cases) byObject[sim->addForeignAircraft("Other", c.tail, 50.0, 8.5, ground_ft + c.agl_ft)] = c;
    dispatch();
    askInRange();
    dispatch();  // first answer: every one is new (and foreign)
    events();
    askInRange();
    dispatch();
    std::set<DWORD> posted;
    for (const SimEvent& e : events()) {
        ASSERT_EQ(e.kind, simlink::kInRange);
        posted.insert(e.objectId);
        const Case& c = byObject.at(e.objectId);
        EXPECT_DOUBLE_EQ(e.v1, ground_ft) << c.tail;
        EXPECT_DOUBLE_EQ(e.v2, c.agl_ft) << c.tail;
        // For this kind the id field carries the on-ground flag instead of a request id. The two
        // posted rows, at 2500 and 100 ft, both expect 0.
        EXPECT_EQ(e.id, c.agl_ft < 9 ? 1u : 0u) << c.tail << ": on ground";
    }
    // Goes through all four rows, so an aircraft posted by mistake fails as surely as a missing
    // one.
    for (const auto& [id, c] : byObject) EXPECT_EQ(posted.contains(id), c.posted) << c.tail;
}

TEST_F(EventTest, ObjectAddedIsFollowedOnlyForAircraftAboveTheUser) {
    // The message is built by hand and given straight to lf_dispatch, which allows ids and types
    // to be chosen freely.
    SIMCONNECT_RECV_EVENT_OBJECT_ADDREMOVE added;
    added.dwID = SIMCONNECT_RECV_ID_EVENT_OBJECT_ADDREMOVE;
    added.uEventID = simlink::kEventObjectAdded;
    // Id 1 fails for being the user's own, 5000 for being a helicopter; 5001 alone passes both
    // conditions.
    for (auto [id, type] : {std::pair<DWORD, SIMCONNECT_SIMOBJECT_TYPE>{1, SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT},
                            {5000, SIMCONNECT_SIMOBJECT_TYPE_HELICOPTER},
                            {5001, SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT}}) {
        added.dwData = id;
        added.eObjType = type;
        simlink::lf_dispatch(&added, sizeof(added), nullptr);
    }
    EXPECT_EQ(simlink::g_addedObjectIds, (std::vector<std::uint32_t>{5001}));
}

TEST_F(EventTest, TwoPendingCreationsWithOneTailAreMatchedInOrder) {
    // The second field is the id that a take returns. Equal tails are served oldest first, and 0
    // reports that none is left.
    simlink::lf_addPendingCreate({7, 11111111, "SAME"});
    simlink::lf_addPendingCreate({8, 4711, "SAME"});
    EXPECT_EQ(simlink::lf_takePendingCreate("SAME"), 11111111u);
    EXPECT_EQ(simlink::lf_takePendingCreate("SAME"), 4711u);
    EXPECT_EQ(simlink::lf_takePendingCreate("SAME"), 0u);
}

TEST_F(EventTest, UnmatchedListsStayBounded) {
    // Runs 50 past the limit. T1049 is the last tail added, which puts the limit at 1000, so T0 to
    // T49 have been pushed out. Ids start at 1 because a take uses 0 for no match.
    for (std::uint32_t i = 0; i < simlink::kMaxUnmatched + 50; ++i) {
        simlink::lf_addPendingCreate({i + 1, i + 1, "T" + std::to_string(i)});
        simlink::lf_addObjectId(10000 + i);
    }
    EXPECT_EQ(simlink::g_pendingCreates.size(), simlink::kMaxUnmatched);
    EXPECT_EQ(simlink::g_addedObjectIds.size(), simlink::kMaxUnmatched);
    EXPECT_EQ(simlink::lf_takePendingCreate("T0"), 0u) << "the oldest made room";
    EXPECT_NE(simlink::lf_takePendingCreate("T1049"), 0u);
}

TEST_F(EventTest, TheRestingAttitudeAnswerIsPostedAsKind4) {
    queueCreation("DLH4TX", "Airliner Blue", 11259375);
    stepFrames(1);
    const DWORD live = objectWithTail("DLH4TX");
    {
        // The link is called directly here, outside the frame handler, so the test takes the mutex
        // that guards sending.
        std::lock_guard lock(simlink::g_simQueueMutex);
        SimConnect_RequestDataOnSimObject(simlink::g_simConnect, simlink::kReqRestingAttitude,
                                          simlink::kDefRestingAttitude, live, SIMCONNECT_PERIOD_ONCE);
    }
    dispatch();
    std::vector<SimEvent> attitude;
    // The new aircraft may cause events of other kinds in the same dispatch, so only the attitude
    // answer is kept.
    for (const SimEvent& e : events())
        if (e.kind == simlink::kRestingAttitude) attitude.push_back(e);
    ASSERT_EQ(attitude.size(), 1u);
    EXPECT_EQ(attitude[0].objectId, live);
    EXPECT_DOUBLE_EQ(attitude[0].v1, 8.0);
    EXPECT_DOUBLE_EQ(attitude[0].v2, 0.0087);
}

}  // namespace
}  // namespace linktest

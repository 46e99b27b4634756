// The user aircraft: state answers, the jump test, simulator time, title and model.
#include <cmath>

#include "catalogue/dbase.h"
#include "catalogue/aircraft_types.h"
#include "link_fixture.h"

namespace linktest {
namespace {

// The answer is taken through the whole link: the simulated user is set up first, connect() and
// pollUser() bring it into simlink, and the stored copy is compared field by field. Position and
// altitudes are not set here, so 50.0, 8.5, 364 and 8 are the values the simulated user starts
// with.
TEST_F(LinkTest, TheUserStateIsCopiedFromTheAnswer) {
    sim->setZuluTime({2024, 60, 43200});
    sim->updateUser([](platform::SimObjectState& user) {
        user.heading_rad = 1.25;
        user.groundSpeed_kt = 12;
        user.lightMask = platform::kLightNav | platform::kLightBeacon;
    });
    stand = "A12";
    connect();
    pollUser();
    const simlink::UserAircraftState state = simlink::gf_userAircraftState();
    EXPECT_DOUBLE_EQ(state.lat_deg, 50.0);
    EXPECT_DOUBLE_EQ(state.lon_deg, 8.5);
    EXPECT_DOUBLE_EQ(state.heading_rad, 1.25);
    EXPECT_DOUBLE_EQ(state.alt_ft, 364);
    EXPECT_DOUBLE_EQ(state.altAboveGround_ft, 8);
    EXPECT_DOUBLE_EQ(state.groundVelocity_kt, 12);
    EXPECT_EQ(state.lightStates, 3);
    EXPECT_EQ(state.zuluYear, 2024);
    EXPECT_EQ(state.zuluDayOfYear, 60);
    // Day 60 of the leap year 2024 is 29 February and 43200 seconds is noon, so the result is
    // 1709164800 for midnight plus 43200.
    EXPECT_EQ(simlink::g_simEpochTime, 1709208000);
    EXPECT_EQ(simlink::g_userObjectId, 1u);
    EXPECT_EQ(simlink::gf_userStand(), "A12");
    EXPECT_EQ(core::g_mainWindow.userStandText.get(), "A12");
}

// The simulated user is put at -12 ft, but the stored altitude has 0 as its lower bound.
TEST_F(LinkTest, ANegativeAltitudeIsStoredAsZero) {
    sim->updateUser([](platform::SimObjectState& user) { user.alt_ft = -12; });
    connect();
    pollUser();
    EXPECT_EQ(simlink::gf_userAircraftState().alt_ft, 0.0);
}

TEST(SimEpoch, CountsGregorianDaysFrom1970) {
    struct Case {
        std::int64_t year, day, seconds, expected;
    };
    // Days count from 1, so day 1 of 1970 at second 0 gives 0. Day 366 of 2000 at 86399 is the
    // last second before 2001, which needs 2000 to be a leap year. The 2100 case no longer fits in
    // a signed 32-bit number.
    for (const Case& c : {Case{2025, 1, 0, 1735689600}, Case{2024, 60, 43200, 1709208000}, Case{1970, 1, 0, 0},
                          Case{2000, 366, 86399, 978307199}, Case{2100, 1, 0, 4102444800}})
        EXPECT_EQ(simlink::gf_simEpochSeconds(c.year, c.day, c.seconds), c.expected) << c.year << "/" << c.day;
}

// The first pollUser() sets the position that the next answer is measured from. The 1e-9 degree
// taken off the first move keeps rounding from lifting it over the ten mile limit.
TEST_F(LinkTest, AJumpOfMoreThanTenMilesRequestsARestart) {
    connect();
    pollUser();  // the first answer never counts as a jump
    EXPECT_TRUE(exits.empty());
    // 10.0 nm north (one minute of arc per mile): no jump.
    sim->updateUser([](platform::SimObjectState& user) { user.lat_deg += 10.0 / 60.0 - 1e-9; });
    pollUser();
    EXPECT_TRUE(exits.empty());
    // This move is 10.5 miles from the position of the last answer, so it alone is over the limit,
    // and exactly one restart request is expected.
    sim->updateUser([](platform::SimObjectState& user) { user.lat_deg += 10.5 / 60.0; });
    pollUser();
    EXPECT_EQ(exits, (std::vector<ExitRequest>{{simlink::kExitRestart, 45}}));
    EXPECT_NE(logText().find("Teleport"), std::string::npos);
}

TEST_F(LinkTest, OnGroundIsAnsweredEverySimulatorSecondAndCountsSeconds) {
    connect();
    {
        // The queue mutex is held for the request only; the inner block releases it before
        // dispatch() runs.
        std::lock_guard lock(simlink::g_simQueueMutex);
        SimConnect_RequestDataOnSimObject(simlink::g_simConnect, 108, 409, SIMCONNECT_OBJECT_ID_USER,
                                          SIMCONNECT_PERIOD_SECOND);
    }
    dispatch();
    EXPECT_EQ(simSeconds, 1);
    // The answer has already counted a second, but the on-ground state stays unknown until a user
    // position has arrived too.
    EXPECT_FALSE(simlink::g_userOnGroundKnown) << "no user position yet";
    pollUser();
    // Three full seconds bring three more answers, so the count goes from 1 to 4; pollUser() in
    // between adds none.
    for (int i = 0; i < 3; ++i) {
        sim->advanceMs(1000);
        dispatch();
    }
    EXPECT_EQ(simSeconds, 4);
    EXPECT_TRUE(simlink::g_userOnGroundKnown);
    EXPECT_TRUE(simlink::g_userOnGround);
    sim->updateUser([](platform::SimObjectState& user) { user.alt_ft = 3000; });
    // At 999 ms the next answer is not due, so the climb to 3000 ft is not seen yet. The one
    // millisecond added below completes the second and brings both the new count and the airborne
    // state.
    sim->advanceMs(999);
    dispatch();
    EXPECT_EQ(simSeconds, 4);
    EXPECT_TRUE(simlink::g_userOnGround);
    sim->advanceMs(1);
    dispatch();
    EXPECT_EQ(simSeconds, 5);
    EXPECT_FALSE(simlink::g_userOnGround);
}

TEST_F(LinkTest, ALoadedFlightOrFileRequestsARestartIn45Seconds) {
    connect();
    sim->loadFlight("flights\\other.FLT");
    dispatch();
    EXPECT_EQ(exits, (std::vector<ExitRequest>{{simlink::kExitRestart, 45}}));
    EXPECT_NE(logText().find("===> New file loaded"), std::string::npos);

    // This event is built by hand and given straight to lf_dispatch, without passing through the
    // simulator. Event 205 must add a second exit request, while the file load above was reported
    // by the simulator itself.
    SIMCONNECT_RECV_EVENT loaded;
    loaded.dwID = SIMCONNECT_RECV_ID_EVENT;
    loaded.uEventID = 205;
    simlink::lf_dispatch(&loaded, sizeof(loaded), nullptr);
    EXPECT_EQ(exits.size(), 2u);
    EXPECT_NE(logText().find("===> Flight loaded"), std::string::npos);
}

// Storing needs both a known on-ground state and a low ground speed. The test meets these
// conditions one after the other and calls lf_saveUserStand() at each stage, so a failure shows
// which condition was not kept.
TEST_F(LinkTest, TheUserStandIsStoredWhenTheUserStandsStill) {
    std::vector<std::string> stored;
    // Both host callbacks capture locals by reference: stored collects what is saved, and changing
    // tickGroundSpeed_kt later changes the speed the link reads.
    simlink::gf_linkHost().storeUserStand = [&](const std::string& s) { stored.push_back(s); };
    double tickGroundSpeed_kt = 5;
    simlink::gf_linkHost().tickUserGroundSpeed_kt = [&] { return tickGroundSpeed_kt; };
    stand = "B7";
    connect();
    simlink::lf_saveUserStand();
    EXPECT_TRUE(stored.empty()) << "on-ground state not known yet";
    pollUser();
    {
        std::lock_guard lock(simlink::g_simQueueMutex);
        // Object 0 is the user aircraft, the same value as SIMCONNECT_OBJECT_ID_USER. One answer
        // is enough here to make the on-ground state known.
        SimConnect_RequestDataOnSimObject(simlink::g_simConnect, 108, 409, 0, SIMCONNECT_PERIOD_ONCE);
    }
    dispatch();
    simlink::lf_saveUserStand();
    EXPECT_TRUE(stored.empty()) << "moving at 5 kt";
    // The speed drops from 5 to 2.0 kt with nothing else changed, so the speed alone decides that
    // the stand is now stored.
    tickGroundSpeed_kt = 2.0;
    simlink::lf_saveUserStand();
    EXPECT_EQ(stored, (std::vector<std::string>{"B7"}));
}

TEST(UserTitle, IsCutAt48BytesWithoutSplittingACharacter) {
    const std::string sixty(60, 'x');
    EXPECT_EQ(simlink::gf_cutTitle(sixty), std::string(48, 'x'));
    EXPECT_EQ(simlink::gf_cutTitle("Short"), "Short");
    // "é" is two bytes; at bytes 47-48 it would be split and is dropped whole.
    const std::string accented = std::string(47, 'a') + "\xC3\xA9" + "bc";
    // A plain cut at 48 bytes would keep the 47 letters and the lone first byte of the accented
    // character, which is not valid UTF-8. The result is therefore one byte shorter than the
    // limit.
    EXPECT_EQ(simlink::gf_cutTitle(accented), std::string(47, 'a'));
}

// The title has 57 bytes, so the cut to 48 ends it at "Name In". The same answer is requested
// twice to show that an unchanged title gives no second log line.
TEST_F(LinkTest, TheTitleAnswerIsShownOnceAndCut) {
    const std::string title = "Airliner 737-800 Livery With A Very Long Name Indeed 1234";
    sim->updateUser([&](platform::SimObjectState& user) { user.title = title; });
    connect();
    simlink::gf_requestUserTitleAndModel();
    dispatch();
    simlink::gf_requestUserTitleAndModel();
    dispatch();
    EXPECT_EQ(simlink::gf_userTitle(), title.substr(0, 48));
    EXPECT_EQ(core::g_mainWindow.userAircraftText.get(), title.substr(0, 48));
    const std::string log = logText();
    const auto first = log.find("SimConnect: User aircraft title: " + title.substr(0, 48));
    ASSERT_NE(first, std::string::npos);
    // The search starts one character after the first hit, so it finds a repeated line but not the
    // first one again.
    EXPECT_EQ(log.find("SimConnect: User aircraft title:", first + 1), std::string::npos) << "logged once";
}

// Adds a small hand-filled type catalogue to the link fixture, so that the expected sizes depend
// on the entries below and not on a data file.
class ModelTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        catalogue::gf_clearDbase();
        catalogue::g_validModels = {"B738", "B737", "A320", "A319", "CRJ7", "E190", "C17"};
        catalogue::g_largeTypes = {"B738", "B737", "A320", "A319", "CRJ7", "E190"};
        catalogue::g_heavyTypes = {"C17"};
        // Values are half wing spans in nautical miles: 0.0097 times 1852 is 17.96 m, logged as
        // 18.0 meter.
        catalogue::g_wingspans = {{"B738", 0.0097}, {"B737", 0.0092}, {"A320", 0.0096}, {"A319", 0.0096},
                                  {"CRJ7", 0.0063}, {"E190", 0.0077}, {"C17", 0.0278}};
        catalogue::g_maxHalfSpan = 0.0431;
        // Runs last because it works on the type lists and wing spans filled in above.
        catalogue::lf_computeCategoryWingspans();
    }
    void TearDown() override {
        // The catalogue is process-wide, so it is emptied again before the link is taken down;
        // later tests must not find these types.
        catalogue::gf_clearDbase();
        LinkTest::TearDown();
    }

    // Changes the simulated aircraft, requests title and model, and dispatches the answer, so the
    // results can be checked as soon as it returns. It needs a prior connect().
    void answerModel(const std::string& model, const std::string& title) {
        sim->updateUser([&](platform::SimObjectState& user) {
            user.atcModel = model;
            user.title = title;
        });
        simlink::gf_requestUserTitleAndModel();
        dispatch();
    }
};

TEST_F(ModelTest, TheTypeIsTakenFromTheModelText) {
    struct Case {
        const char* atcModel;
        const char* title;
        const char* model;
    };
    // The type is looked for just before the ".0.text" suffix, first as 4 characters and then as
    // 3. A bare "737" needs a variant in the title: "737-700" leads to B737, while "Some 737"
    // leaves the text as it is.
    const Case cases[] = {
        {"TT:ATCCOM.AC_MODEL_B738.0.text", "", "B738"},
        {"TT:ATCCOM.AC_MODEL_C17.0.text", "", "C17"},  // "_C17" is no type: the 3 characters are
        {"737", "Fly DG 737-700 Blue", "B737"},
        {"737", "Some 737", "737"},
        {"C17.0.text", "", "C17"},   // the suffix too near the start for 4 characters
        {"X.0.text", "", "X.0.text"},  // no candidate fits: the text stays
        {"A320", "", "A320"},
    };
    for (const Case& c : cases) EXPECT_EQ(simlink::gf_modelFromAtcModel(c.atcModel, c.title), c.model) << c.atcModel;
}

// One connection goes through the fallbacks in turn: a known model, no model text, a type found in
// the title, a camera or vessel, and nothing usable. Each answer replaces the size left by the one
// before.
TEST_F(ModelTest, TheUserSizeComesFromTheModel) {
    connect();
    answerModel("TT:ATCCOM.AC_MODEL_B738.0.text", "Airliner 737-800");
    EXPECT_DOUBLE_EQ(simlink::g_userSize, 0.0097);
    EXPECT_TRUE(simlink::g_userModelShown);
    EXPECT_NE(logText().find("SimConnect: User aircraft model: B738, half wing span: 18.0 meter, category: Large"),
              std::string::npos);

    answerModel("", "Secret Jet");
    EXPECT_DOUBLE_EQ(simlink::g_userSize, 0.0063) << "the CRJ7 size";
    EXPECT_EQ(simlink::gf_userAircraftText(), "Unknown (encrypted?) aircraft");
    EXPECT_EQ(statusLines.back(),
              "171: No model info from your user aircraft received in SimConnect, CRJ7 is taken instead");

    // "LONGMODEL" matches no type, so the title is searched and its "A320" supplies the size.
    answerModel("LONGMODEL", "Aerosoft A320 Blue");
    EXPECT_DOUBLE_EQ(simlink::g_userSize, 0.0096);
    EXPECT_NE(logText().find("SimConnect: User aircraft model deduced from title: A320"), std::string::npos);

    answerModel("TT:ATCCOM.camerapod.text", "Drone");
    EXPECT_DOUBLE_EQ(simlink::g_userSize, 0.0077) << "a camera or vessel takes the E190 size";
    EXPECT_TRUE(simlink::g_userModelShown);
    EXPECT_EQ(logText().find("User aircraft model: TT:ATCCOM.camerapod"), std::string::npos) << "nothing logged";

    // Neither text names a type, so the size becomes g_maxHalfSpan, the largest value, and the
    // shown flag set by the earlier answers goes back to false.
    answerModel("LONGMODEL", "Something Else");
    EXPECT_DOUBLE_EQ(simlink::g_userSize, 0.0431);
    EXPECT_FALSE(simlink::g_userModelShown);
    EXPECT_EQ(statusLines.back(), "User aircraft wing span unknown, max is taken instead, please report in my Forum!");
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace linktest

// Login and logout against the stand-in: the form, the statuses, the session and the pauses.
#include <chrono>
#include <optional>
#include <thread>
#include <vector>
#include <string>

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/main_window.h"
#include "core/run_flags.h"
#include "core/week_slot.h"
#include "feed/feed_steps.h"
#include "feed/rt_client.h"
#include "feed/rt_request.h"
#include "feed/rt_session.h"
#include "feed_fixture.h"

namespace feedtest {
namespace {

using namespace std::chrono_literals;
using standin::ScriptedAnswer;

TEST_F(FeedTest, LoginSendsTheKeyUrlEncodedAndOpensTheSession) {
    feed::g_rtKey = "k&ey+1%=2 x";  // every character that would break a raw form
    service_.setAcceptedKey(feed::g_rtKey);
    // Two different values, neither of them the 2000 that applies without an answer, so that
    // swapped or ignored intervals would show in the checks below.
    service_.setIntervals(1500, 2500);

    openSession();

    const auto logins = requestsTo("/v4/auth");
    ASSERT_EQ(logins.size(), 1u);
    // Percent-encoding turns & into %26, + into %2B, % into %25, = into %3D and the space into
    // %20, not into a plus. A raw & would end the license field after "k", and a raw + would be
    // read as a space.
    EXPECT_EQ(logins[0].body, "license=k%26ey%2B1%25%3D2%20x&software=Vurn_9.0.1");
    EXPECT_EQ(logins[0].fields.at("license"), feed::g_rtKey);
    // One login serves both clients: they share the GUID, so the service counts a single session.
    EXPECT_EQ(feed::g_rtTrafficClient.guid(), feed::g_rtWeatherClient.guid());
    EXPECT_EQ(service_.activeSessions().count(feed::g_rtWeatherClient.guid()), 1u);
    EXPECT_TRUE(core::g_mainWindow.serviceOn.load());
    EXPECT_EQ(core::g_mainWindow.serviceText.get(), "standin-1");
    EXPECT_EQ(feed::g_rtWeatherClient.trafficInterval_ms.load(), 1500);
    EXPECT_EQ(feed::g_rtWeatherClient.weatherInterval_ms.load(), 2500);
    // The login ends with a pause of the weather interval the service asked for.
    EXPECT_EQ(clock_.sleeps(), std::vector<std::chrono::milliseconds>{2500ms});
    EXPECT_NE(logText().find("Authenticated at RT server \"standin-1\""), std::string::npos);
    EXPECT_EQ(logText().find(feed::g_rtKey), std::string::npos) << "the key never reaches the log";
}

// The login's line tells of the login while it waits for the answer, and only then: with the
// answer the RT lamp and the server's name tell of the session, and the pause after it is the
// service's, not the user's. A warning on the line (the scan's invalid aircraft.cfg files) is not
// replaced by it.
TEST_F(FeedTest, TheLoginsLineEndsWithTheAnswerAndLeavesAWarningInFront) {
    std::string shownInThePause;
    // The hook runs inside the login's closing pause, after the answer is handled and before the
    // login returns. It is the one moment that tells whether the line was cleared by the answer or
    // by the end of the pause.
    clock_.setOnSleep([&](std::size_t, feed::StopRequest&) { shownInThePause = core::g_mainWindow.statusText(); });
    openSession();
    EXPECT_NE(logText().find("Logging in to the traffic service ...\n"), std::string::npos);
    EXPECT_EQ(shownInThePause, "") << "the line changes with the answer, not after the pause";
    EXPECT_TRUE(core::g_mainWindow.serviceOn.load());

    // Drops the first session, so that the second login starts afresh, this time with a warning
    // already on the line.
    feed::gf_resetTrafficFeed();
    const std::string warning = "2 invalid aircraft.cfg files, see output/errors/InvalidAircraftCfgFiles.txt";
    core::g_mainWindow.showWarning(warning, false);
    openSession();
    EXPECT_EQ(core::g_mainWindow.statusText(), warning);
    // Nine ticks of a second each stop one short of the warning's ten seconds, so it must still be
    // there.
    for (int second = 0; second < 9; ++second) core::g_mainWindow.countStatusTick();
    EXPECT_EQ(core::g_mainWindow.statusText(), warning) << "a warning stays for ten seconds";
}

// Calls lf_authenticate directly and not through gf_loginToRt, which turns failures into
// exceptions. Here a failure shows only in the return value, the out status, the lamp and the log.
TEST_F(FeedTest, LoginAnswersDecideTheSession) {
    struct Case {
        std::string name;
        ScriptedAnswer answer;
        bool opened;
        int status;                    // the out status after the login (0: untouched)
        std::string logged;            // a line the log must hold
        // The weather interval after the login, which is also the length of its pause. It comes
        // from wrrl and not from rrl: the answer with rrl 3000 and wrrl 1200 gives 1200.
        std::int32_t interval_ms = 2000;
    };
    const auto raw = gf_bodyAnswer;
    const auto status = gf_statusAnswer;
    // The rows separate near cases. The text "ok" as status leaves the decision to the GUID and
    // opens a session, while the number 1e10 fits no int, becomes 100 and fails in spite of the
    // GUID. A wrrl of 1500.5 is not cut to 1500 but ignored, so 2000 stays.
    const std::vector<Case> cases = {
        {"without rrl and wrrl both stay 2000", raw(R"({"status":200,"GUID":"g-1","server":"s"})"), true, 0,
         "Authenticated at RT server \"s\""},
        {"intervals from the answer", raw(R"({"status":200,"GUID":"g-1","rrl":3000,"wrrl":1200})"), true, 0,
         "Authenticated at RT server \"?\"", 1200},
        {"a status that is not a number is judged by the GUID", raw(R"({"status":"ok","GUID":"g-1"})"), true, 0,
         "Authenticated"},
        {"intervals that are no 32-bit integers keep 2000",
         raw(R"({"status":200,"GUID":"g-1","rrl":1e10,"wrrl":1500.5})"), true, 0, "Authenticated", 2000},
        {"a negative huge wrrl keeps 2000", raw(R"({"status":200,"GUID":"g-1","wrrl":-1e300})"), true, 0,
         "Authenticated", 2000},
        {"a status out of range is not a number", raw(R"({"status":1e10,"GUID":"g-1"})"), false, 100,
         "Authentication failed, status: 100"},
        {"400 fails without an exception", status(400, "bad"), false, 400, "Authentication failed, status: 400 bad"},
        {"a rejected key (401) is no session", status(401, "License not valid"), false, 401,
         "Authentication failed, status: 401 License not valid"},
        {"no GUID is no session", raw(R"({"status":200,"server":"s"})"), false, 0, "the service sent no GUID"},
        {"an empty answer", gf_emptyAnswer(), false, 0, "Authentication failed: empty content"},
        {"an error page in place of JSON", standin::gf_errorPageAnswer(502), false, 0,
         "Authentication failed: the traffic service answered with an error page (HTTP 502), not with its data"},
        {"a dropped connection", gf_droppedAnswer(), false, 0, " Authentication code: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A session opened by one row must not be what hasSession() finds in the next, failing
        // one.
        feed::g_rtWeatherClient.resetWeather();
        // Each row starts from 2000, so that the 1200 taken from one answer cannot pass for the
        // result of a later one.
        feed::g_rtWeatherClient.weatherInterval_ms = 2000;
        core::g_mainWindow.serviceOn = false;
        service_.script("/v4/auth", c.answer);
        // The clock's list of pauses grows over all rows, so each row checks that it added exactly
        // one and looks at the last.
        const std::size_t sleepsBefore = clock_.sleepCount();
        int outStatus = 0;
        EXPECT_EQ(feed::lf_authenticate(feed::g_rtWeatherClient, outStatus), c.opened);
        EXPECT_EQ(outStatus, c.status);
        EXPECT_EQ(feed::g_rtWeatherClient.hasSession(), c.opened);
        EXPECT_EQ(core::g_mainWindow.serviceOn.load(), c.opened);
        EXPECT_NE(logText().find(c.logged), std::string::npos) << logText();
        // Success or failure, the login pauses for the weather interval.
        ASSERT_EQ(clock_.sleepCount(), sleepsBefore + 1);
        EXPECT_EQ(clock_.sleeps().back(), std::chrono::milliseconds(c.interval_ms));
    }
}

// The driver sorts failures by who can act on them: 405 is a user's error with advice on the
// status line, 500 a system error.
TEST_F(FeedTest, LoginDriverRaisesForAnotherSessionAndForAServiceWithoutDatabase) {
    service_.script("/v4/auth", gf_statusAnswer(405));
    try {
        feed::gf_loginToRt();
        FAIL() << "no exception";
    } catch (const nwk::UserErrorException& e) {
        EXPECT_NE(std::string(e.what()).find("405"), std::string::npos);
    }
    EXPECT_EQ(core::g_mainWindow.statusText(),
              "More than one RealTraffic session is not possible, do not run the RealTraffic app");
    // The login's own pause, then ten seconds before giving up.
    EXPECT_EQ(clock_.sleeps(), (std::vector<std::chrono::milliseconds>{2000ms, 10000ms}));

    // The comparison with the whole list of pauses has to come before this second login, which
    // adds pauses of its own.
    service_.script("/v4/auth", gf_statusAnswer(500));
    try {
        feed::gf_loginToRt();
        FAIL() << "no exception";
    } catch (const nwk::SysErrorException& e) {
        EXPECT_NE(std::string(e.what()).find("No RT database connection"), std::string::npos);
    }
}

// The text is built from the code, the service's message and the status: 401 with "License not
// valid" gives 902 and ends in "(status 401)", while 400 without a message ends in "status 400"
// with no brackets. An error page carries no such message and has its own code, 903.
TEST_F(FeedTest, ARefusedLoginOrAnErrorPageTellsTheUserWhy) {
    struct Case {
        std::string name;
        ScriptedAnswer answer;
        int code;
        std::string said;  // what the user reads
    };
    const std::vector<Case> cases = {
        {"a wrong key", gf_statusAnswer(401, "License not valid"), feed::kLoginRefusedCode,
         "902: The traffic service refused the login: License not valid (status 401)"},
        {"a refusal without a message", gf_statusAnswer(400), feed::kLoginRefusedCode,
         "902: The traffic service refused the login: status 400"},
        {"an expired licence", gf_statusAnswer(403, "License expired"), feed::kLoginRefusedCode,
         "902: The traffic service refused the login: License expired (status 403)"},
        {"an HTML error page", standin::gf_errorPageAnswer(500), feed::kLoginErrorPageCode,
         "903: At login, the traffic service answered with an error page (HTTP 500), not with its data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        feed::g_rtWeatherClient.resetWeather();
        // Only the weather client is reset. The traffic client keeps a stale GUID, which the
        // failed login itself has to clear.
        feed::g_rtTrafficClient.setGuid("left over");
        service_.script("/v4/auth", c.answer);
        try {
            feed::gf_loginToRt();
            // ADD_FAILURE records the failure and goes on, where FAIL would leave the test and
            // skip the remaining rows.
            ADD_FAILURE() << "no exception";
        } catch (const nwk::UserErrorException& e) {
            EXPECT_EQ(std::string(e.what()), c.said);
        }
        EXPECT_FALSE(feed::gf_hasSession());
        EXPECT_FALSE(feed::g_rtTrafficClient.hasSession()) << "no session is left from before";
        EXPECT_FALSE(core::g_mainWindow.serviceOn.load());
    }
}

// No answer at all: said as such (not left to readers that would start without a session and
// stop at once with an error of their own), and no session.
TEST_F(FeedTest, ALoginThatDidNotReachTheServiceSaysSoWithoutSession) {
    service_.script("/v4/auth", gf_droppedAnswer());
    feed::g_rtTrafficClient.setGuid("left over");
    try {
        feed::gf_loginToRt();
        ADD_FAILURE() << "no exception";
    } catch (const nwk::UserErrorException& e) {
        // rfind from position 0 matches only at the start of the text. What follows the colon is
        // the reason for the lost connection, which the test leaves open.
        EXPECT_EQ(std::string(e.what()).rfind("905: The traffic service could not be reached to log in: ", 0), 0u)
            << e.what();
    }
    EXPECT_FALSE(feed::gf_hasSession());
    EXPECT_FALSE(feed::g_rtTrafficClient.hasSession());
    EXPECT_EQ(core::g_mainWindow.statusText(), "Logging in to the traffic service ...")
        << "the login's line stays until the error replaces it";
}

// A stop during the wait is neither a refusal nor an unreachable service: gf_loginToRt returns
// without an exception, and the caller learns from gf_hasSession() that there is no session.
TEST_F(FeedTest, TheEndOfTheRunEndsALoginTheServiceHoldsBack) {
    ScriptedAnswer late;
    late.delay = std::chrono::minutes(5);
    service_.script("/v4/auth", late);
    // The close arrives while the service holds the login back.
    std::jthread closer([this] {
        while (service_.count("/v4/auth") == 0) std::this_thread::yield();
        // Set only once the service has counted the request, so the stop meets a login that is
        // already waiting. The jthread joins when the test's scope ends, so it cannot outlive the
        // service_ it polls.
        core::g_stopRequested = true;
    });
    EXPECT_NO_THROW(feed::gf_loginToRt());
    EXPECT_FALSE(feed::gf_hasSession());
    EXPECT_EQ(logText().find("Authenticated"), std::string::npos);
}

TEST_F(FeedTest, LogoutEndsTheSession) {
    openSession();
    // Copied before the logout, which clears the GUID that the request's body is compared with.
    const std::string guid = feed::g_rtTrafficClient.guid();

    feed::gf_deauthenticate();

    const auto logouts = requestsTo("/v4/deauth");
    ASSERT_EQ(logouts.size(), 1u);
    EXPECT_EQ(logouts[0].body, "GUID=" + guid);
    EXPECT_TRUE(service_.activeSessions().empty());
    EXPECT_FALSE(feed::g_rtTrafficClient.hasSession());
    EXPECT_FALSE(core::g_mainWindow.serviceOn.load());
    EXPECT_NE(logText().find("Session ended RT server \"standin-1\""), std::string::npos);
}

// Covers both ways to fail, an answer with an error status and no answer at all. Neither may
// throw.
TEST_F(FeedTest, AFailedLogoutIsOnlyLogged) {
    openSession();
    service_.script("/v4/deauth", gf_statusAnswer(500));
    EXPECT_NO_THROW(feed::gf_deauthenticate());
    EXPECT_NE(logText().find("===> Deauthentication failed, status: 500"), std::string::npos);
    // A refused logout leaves the session and the lamp as they were, so the second call below
    // starts with a session still open.
    EXPECT_TRUE(feed::g_rtTrafficClient.hasSession());
    EXPECT_TRUE(core::g_mainWindow.serviceOn.load());

    service_.stop();  // nobody answers any more
    // Measured on the real steady clock, as the wait for a service that is gone is bounded by the
    // request's own timeouts. The extra second allows for a slow machine.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NO_THROW(feed::gf_deauthenticate());
    EXPECT_LT(std::chrono::steady_clock::now() - start, feed::kLogoutTimeouts.total + 1s);
    EXPECT_NE(logText().find(" Deauthentication code: "), std::string::npos);
}

// Each field first gets a value other than its reset value, so that an untouched field would show.
// The interval is the exception: its 1234 must survive.
TEST_F(FeedTest, ResetEmptiesTheSessionAndKeepsTheIntervals) {
    openSession();
    feed::g_rtTrafficClient.trafficInterval_ms = 1234;
    feed::g_rtTrafficClient.timeOffset_min = 60;
    feed::g_rtTrafficClient.stop.request();
    feed::g_rtTrafficClient.qnh_hPa = 1030;
    feed::g_rtTrafficClient.liveCount = 7;
    feed::g_rtTrafficClient.collectFlag = true;
    // This time lives in core and not in a client, so the reset has to clear it besides the two
    // clients.
    core::g_feedDataTime = 1.0e9;

    feed::gf_resetTrafficFeed();

    // The casts give both elements the same pointer type, without which the braced list has no
    // type to deduce.
    for (feed::RtClient* client : {static_cast<feed::RtClient*>(&feed::g_rtTrafficClient),
                                   static_cast<feed::RtClient*>(&feed::g_rtWeatherClient)}) {
        EXPECT_FALSE(client->hasSession());
        EXPECT_FALSE(client->stop.isSet());
        EXPECT_EQ(client->timeOffset_min.load(), 0);
    }
    EXPECT_EQ(feed::g_rtTrafficClient.trafficInterval_ms.load(), 1234);
    EXPECT_EQ(feed::g_rtTrafficClient.qnh_hPa.load(), 1013);
    EXPECT_EQ(feed::g_rtTrafficClient.liveCount.load(), 0);
    EXPECT_FALSE(feed::g_rtTrafficClient.collectFlag.load());
    EXPECT_EQ(feed::g_rtTrafficClient.liveBox(), feed::QueryBox{});
    // With an empty box goes a range of -1, which no real range can equal.
    EXPECT_EQ(feed::g_rtTrafficClient.lastBoxRange_nm, -1.0);
    EXPECT_EQ(core::g_feedDataTime.load(), 0.0);
}

}  // namespace
}  // namespace feedtest

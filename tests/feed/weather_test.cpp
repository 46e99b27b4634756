// The weather reader's requests against the stand-in: the nearest METAR station, the weather
// at the user's place, the QNH published to the four places that read it, and the statuses
// that end the loop.
#include <chrono>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/main_window.h"
#include "feed/feed_steps.h"
#include "feed/rt_client.h"
#include "feed_fixture.h"

namespace feedtest {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using standin::ScriptedAnswer;

// The QNH is taken as json so that a case can pass a number, a text, a boolean or null. The answer
// names no ICAO, unlike the ones in the placeholder test.
ScriptedAnswer weatherWithQnh(const json& qnh) {
    return gf_bodyAnswer(json{{"status", 200}, {"wrrl", 2000}, {"data", {{"QNH", qnh}, {"METAR", "EHAM ..."}}}}.dump());
}

class WeatherTest : public FeedTest {
protected:
    // Every test starts with a session and a place. The digits are chosen to show the formatting:
    // 52.30861234 is sent as 52.3086 and 4.76389876 as 4.7639, both rounded to four decimals,
    // while the altitude 1234.9 is cut to 1234.
    WeatherTest() {
        openSession();
        placeUser(52.30861234, 4.76389876, 1234.9);
    }

    // Runs the loop until `passes` pauses after the login's were taken, then stops it.
    int runWeatherLoop(std::size_t pauses) {
        // The login may have paused already, so the pauses are counted from here. One full pass
        // takes two of them, one after the station request and one after the weather request.
        const std::size_t sleepsBefore = clock_.sleepCount();
        clock_.setOnSleep([=](std::size_t count, feed::StopRequest& stop) {
            if (count == sleepsBefore + pauses) stop.request();
        });
        int status = 0;
        EXPECT_FALSE(feed::lf_weatherLoop(client, status));
        // The hook is taken off so that pauses of later requests do not meet it, and the stop is
        // cleared because several tests run the loop again with the same client.
        clock_.setOnSleep(nullptr);
        client.stop.clear();
        return status;
    }

    // This is the program's global client and not one made for the test. Tests that depend on an
    // earlier value of it, such as the station or the QNH, set that value first.
    feed::RtWeatherClient& client = feed::g_rtWeatherClient;
};

TEST_F(WeatherTest, APassAsksForTheStationThenForTheWeatherThereAndPublishesTheQnh) {
    // A value other than the expected 1, so that the check below proves the lamp was set by the
    // pass.
    core::g_mainWindow.weatherLamp = 2;
    // Set after the fixture's login, so the first pause still follows the interval given there,
    // and 1800 takes effect only once the weather answer has brought it.
    service_.setIntervals(2000, 1800);

    EXPECT_EQ(runWeatherLoop(2), feed::kStatusStopped);

    const auto metar = requestsTo("/v4/nearestmetar");
    ASSERT_EQ(metar.size(), 1u);
    EXPECT_EQ(metar[0].body, "GUID=" + client.guid() + "&toffset=0&lat=52.3086&lon=4.7639");
    const auto weather = requestsTo("/v4/weather");
    ASSERT_EQ(weather.size(), 1u);
    EXPECT_EQ(weather[0].body,
              "GUID=" + client.guid() + "&querytype=locwx&toffset=0&lat=52.3086&lon=4.7639&alt=1234&airports=EHAM");
    EXPECT_EQ(client.metarStation, "EHAM");
    EXPECT_TRUE(client.weatherValid.load());
    EXPECT_EQ(feed::g_qnhHpa.load(), 1021);
    EXPECT_EQ(core::g_mainWindow.qnh.load(), 1021);
    EXPECT_EQ(feed::g_rtTrafficClient.qnh_hPa.load(), 1021);
    EXPECT_EQ(client.qnh_hPa.load(), 1021);
    EXPECT_EQ(core::g_mainWindow.weatherLamp.load(), 1);
    // Each request is followed by a pause of the weather interval of the last answer that
    // named one: the login's first, then the weather's.
    const auto sleeps = clock_.sleeps();
    // Only the last two pauses belong to this pass; earlier ones may come from opening the
    // session.
    EXPECT_EQ(std::vector(sleeps.end() - 2, sleeps.end()), (std::vector<std::chrono::milliseconds>{2000ms, 1800ms}));
}

TEST_F(WeatherTest, AnAltitudeBelowOneFootIsSentAsZero) {
    placeUser(52.3, 4.7, 0.4);
    runWeatherLoop(2);
    const auto weather = requestsTo("/v4/weather");
    ASSERT_EQ(weather.size(), 1u);
    EXPECT_EQ(weather[0].fields.at("alt"), "0");
}

TEST_F(WeatherTest, TheSameQnhIsPublishedOnceExceptTheStandardOne) {
    // One answer for each of four passes, used in this order.
    for (const int qnh : {1021, 1021, 1013, 1013}) {
        service_.script("/v4/weather", weatherWithQnh(qnh));
    }
    std::vector<int> published;
    const std::size_t sleepsBefore = clock_.sleepCount();
    clock_.setOnSleep([&](std::size_t count, feed::StopRequest& stop) {
        if ((count - sleepsBefore) % 2 == 0) {  // after each weather request
            // Reading the value also sets it back to 0, so a pass that publishes nothing shows as
            // 0. The second 1021 therefore gives 0, while the second 1013 is published again and
            // gives 1013.
            published.push_back(core::g_mainWindow.qnh.exchange(0));
            if (published.size() == 4) stop.request();
        }
    });
    int status = 0;
    feed::lf_weatherLoop(client, status);
    EXPECT_EQ(published, (std::vector<int>{1021, 0, 1013, 1013}));
}

// Real answers come in two shapes: a station's, and a placeholder "UNKN" with the standard
// 1013 where the service knows none. The placeholder must not reset a real QNH.
TEST_F(WeatherTest, APlaceholderAnswerKeepsTheLastRealQnh) {
    const auto answer = [](const char* station, int qnh) {
        return gf_bodyAnswer(
            json{{"status", 200}, {"wrrl", 2000}, {"data", {{"ICAO", station}, {"QNH", qnh}, {"METAR", ""}}}}.dump());
    };
    service_.script("/v4/weather", answer("EHAM", 1022));
    service_.script("/v4/weather", answer("UNKN", 1013));
    std::vector<int> published;
    const std::size_t sleepsBefore = clock_.sleepCount();
    clock_.setOnSleep([&](std::size_t count, feed::StopRequest& stop) {
        if ((count - sleepsBefore) % 2 == 0) {  // after each weather request
            // Read without clearing, since the point here is that 1022 still stands after the
            // second answer.
            published.push_back(feed::g_qnhHpa.load());
            if (published.size() == 2) stop.request();
        }
    });
    int status = 0;
    feed::lf_weatherLoop(client, status);
    EXPECT_EQ(published, (std::vector<int>{1022, 1022}));
    EXPECT_EQ(feed::g_rtTrafficClient.qnh_hPa.load(), 1022);
    EXPECT_EQ(core::g_mainWindow.qnh.load(), 1022);
    EXPECT_TRUE(client.weatherValid.load()) << "the service answered: the weather is valid, only without a QNH";
}

TEST_F(WeatherTest, QnhOfTheAnswerAndWhatIsPublished) {
    struct Case {
        std::string name;
        json qnh;
        int published;  // 0: nothing
        std::string logged;
    };
    // Small numbers are taken as hPa and larger ones as hundredths of inHg: 2992 is 29.92 inHg,
    // about 1013 hPa, and 1081 is 10.81 inHg, about 366 hPa, which is refused as strange. An
    // unreadable text and a boolean fall back to 1013, but null publishes nothing, although it
    // logs the same message as the boolean.
    const std::vector<Case> cases = {
        {"hundredths of inHg", 2992, 1013, ""},
        {"1081 is inHg and strange", 1081, 0, "===> Strange QNH 366 found in"},
        {"929 is strange", 929, 0, "===> Strange QNH 929 found in"},
        {"a text", "1021", 1021, ""},
        {"a text that is no number", "abc", 1013, "===> QNH string invalid arg: "},
        {"a boolean", true, 1013, "===> No QNH found in"},
        {"null", nullptr, 0, "===> No QNH found in {\"data\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last QNH is set to a value that no case publishes. Otherwise a repeated value could
        // be held back as already known and look like a refusal. The 0 in the window stands for
        // nothing published.
        client.qnh_hPa = 1000;
        core::g_mainWindow.qnh = 0;
        service_.script("/v4/weather", weatherWithQnh(c.qnh));
        runWeatherLoop(2);
        EXPECT_EQ(core::g_mainWindow.qnh.load(), c.published);
        EXPECT_NE(logText().find(c.logged), std::string::npos);
    }
}

TEST_F(WeatherTest, NearestMetarAnswers) {
    struct Case {
        std::string name;
        ScriptedAnswer answer;
        bool found;
        int status;
        std::string logged;
    };
    const std::vector<Case> cases = {
        {"a station", gf_bodyAnswer(R"({"status":200,"data":[{"ICAO":"EHAM","Dist":2.7}]})"), true, 0, ""},
        {"an empty list", gf_bodyAnswer(R"({"status":200,"data":[]})"), false, 0, ""},
        {"no ICAO text", gf_bodyAnswer(R"({"status":200,"data":[{"ICAO":7}]})"), false, 0, ""},
        {"an object instead of a list", gf_bodyAnswer(R"({"status":200,"data":{"ICAO":"EHAM"}})"), false, 0,
         "===> nearestmetar exception: "},
        {"406", gf_statusAnswer(406, "Too many requests"), false, 406, "===> 406 json nearestmetar Too many requests"},
        {"500", gf_statusAnswer(500, "db"), false, 500, "===> 500 json nearestmetar db"},
        {"401", gf_statusAnswer(401), false, 401, ""},
        {"an empty answer", gf_emptyAnswer(), false, 0, "===> nearest metar: empty content"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A station from before, different from the one in the answers, shows whether the request
        // replaced it, or cleared it.
        client.metarStation = "EGLL";
        service_.script("/v4/nearestmetar", c.answer);
        const std::size_t sleepsBefore = clock_.sleepCount();
        int status = 0;
        EXPECT_EQ(feed::lf_requestNearestMetar(client, {52.3, 4.7}, status), c.found);
        EXPECT_EQ(status, c.status);
        if (c.found) {
            EXPECT_EQ(client.metarStation, "EHAM");
        }
        // Only a readable answer without a usable station, such as an empty list or an ICAO that
        // is a number, has to clear the old one. For error statuses and unusable answers the
        // station is not checked.
        if (!c.found && c.status == 0 && c.logged.empty()) {
            EXPECT_EQ(client.metarStation, "");
        }
        EXPECT_NE(logText().find(c.logged), std::string::npos);
        // One pause follows each request whatever its outcome, so a failing service is not asked
        // again without a break.
        EXPECT_EQ(clock_.sleepCount(), sleepsBefore + 1);
    }
}

TEST_F(WeatherTest, StatusesThatEndTheLoopAndThoseThatDoNot) {
    struct Case {
        std::string name;
        std::string path;
        ScriptedAnswer answer;
        int status;  // the status the loop ends with; 9999: it went on until stopped
        std::size_t weatherRequests;
    };
    // The same status can act differently on the two requests: 403 from the station request only
    // skips the weather of that pass, but from the weather request it ends the loop. 401 ends it
    // from either.
    const std::vector<Case> cases = {
        {"nearest METAR 401 ends", "/v4/nearestmetar", gf_statusAnswer(401), 401, 0},
        {"nearest METAR 400 ends", "/v4/nearestmetar", gf_statusAnswer(400), 400, 0},
        {"nearest METAR 406 skips the weather", "/v4/nearestmetar", gf_statusAnswer(406), feed::kStatusStopped, 1},
        {"nearest METAR 403 skips the weather", "/v4/nearestmetar", gf_statusAnswer(403), feed::kStatusStopped, 1},
        {"weather 406 goes on", "/v4/weather", gf_statusAnswer(406), feed::kStatusStopped, 2},
        {"weather 500 goes on", "/v4/weather", gf_statusAnswer(500), feed::kStatusStopped, 2},
        {"weather 403 ends", "/v4/weather", gf_statusAnswer(403), 403, 1},
        {"weather 401 ends", "/v4/weather", gf_statusAnswer(401), 401, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorded requests add up over the cases, so each case counts only what it added. A
        // scripted answer serves one request: after a 406 for the station the first pass asks for
        // no weather and the next one does, which makes 1, while a 406 for the weather leaves both
        // passes asking, which makes 2.
        const std::size_t weatherBefore = requestsTo("/v4/weather").size();
        service_.script(c.path, c.answer);
        // Two passes at most (two pauses each), stopped after the second.
        EXPECT_EQ(runWeatherLoop(4), c.status);
        EXPECT_EQ(requestsTo("/v4/weather").size() - weatherBefore, c.weatherRequests);
    }
}

TEST_F(WeatherTest, WithoutSessionTheLoopAsksNothing) {
    // Takes away the session that the fixture opened. No pause hook is set, so the loop has to
    // return by itself, and the status stays 0 instead of becoming kStatusStopped.
    client.setGuid({});
    int status = 0;
    EXPECT_FALSE(feed::lf_weatherLoop(client, status));
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(requestsTo("/v4/nearestmetar").empty());
}

}  // namespace
}  // namespace feedtest

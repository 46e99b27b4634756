// The stand-in's replay of a recorded day (rt-standin --replay): the CSV lines it keeps and
// rejects, the cadence it serves them at, and the live traffic it answers with.
#include <atomic>
#include <string>

#include <gtest/gtest.h>

#include "platform/net/http_client.h"
#include "replay.h"
#include "rt_standin.h"

namespace {

struct LineCase {
    const char* name;
    std::string line;
    bool kept;
    std::string rejection;  // part of the reason, when rejected
};

TEST(StandInReplay, ReadsTheLinesThatReadAndCountsTheOthers) {
    const LineCase cases[]{
        {"plain", "1700000000,4ca7b3,RYR12AB,B738,52.3086,4.7639,-11,0,240,0,1", true, ""},
        {"spaces and CR", " 1700000000.5 , 4CA7B3 , RYR12AB , B738 , 52.3 , 4.7 , 1200 , 150 , 359.9 , -800 , false\r",
         true, ""},
        {"hex with 0x, empty callsign and type", "1700000000,0x4ca7b3,,,52.3,4.7,0,0,0,0,true", true, ""},
        {"below sea level in the air", "1700000000,4ca7b3,KLM1,B738,52.3,4.7,-400,140,240,-700,0", true, ""},
        {"ten fields", "1700000000,4ca7b3,RYR12AB,B738,52.3,4.7,0,0,0,0", false, "10 fields"},
        {"twelve fields", "1700000000,4ca7b3,RYR12AB,B738,52.3,4.7,0,0,0,0,1,1", false, "more fields"},
        {"no time", ",4ca7b3,RYR12AB,B738,52.3,4.7,0,0,0,0,1", false, "time"},
        {"hex too long", "1700000000,4ca7b3ff,RYR12AB,B738,52.3,4.7,0,0,0,0,1", false, "hex"},
        {"hex zero", "1700000000,000000,RYR12AB,B738,52.3,4.7,0,0,0,0,1", false, "hex"},
        {"a ground vehicle's callsign with a space", "1700000000,4ca7b3,TOW 12,GRND,52.3,4.7,0,0,0,0,1", true, ""},
        {"callsign with an underscore", "1700000000,4ca7b3,RYR_12,B738,52.3,4.7,0,0,0,0,1", false, "callsign"},
        {"callsign of nine", "1700000000,4ca7b3,RYR12ABCD,B738,52.3,4.7,0,0,0,0,1", false, "callsign"},
        {"type with a space", "1700000000,4ca7b3,RYR12,B7 8,52.3,4.7,0,0,0,0,1", false, "type"},
        {"latitude 95", "1700000000,4ca7b3,RYR12AB,B738,95,4.7,0,0,0,0,1", false, "latitude"},
        {"longitude nan", "1700000000,4ca7b3,RYR12AB,B738,52.3,nan,0,0,0,0,1", false, "longitude"},
        {"altitude inf", "1700000000,4ca7b3,RYR12AB,B738,52.3,4.7,inf,0,0,0,1", false, "altitude"},
        {"decimal comma", "1700000000,4ca7b3,RYR12AB,B738,52;3,4.7,0,0,0,0,1", false, "latitude"},
        {"negative speed", "1700000000,4ca7b3,RYR12AB,B738,52.3,4.7,0,-5,0,0,1", false, "ground speed"},
        {"track 400", "1700000000,4ca7b3,RYR12AB,B738,52.3,4.7,0,0,400,0,1", false, "track"},
        {"on ground yes", "1700000000,4ca7b3,RYR12AB,B738,52.3,4.7,0,0,0,0,yes", false, "on ground"},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        const standin::ReplayDay day = standin::gf_parseReplay("time,hex,callsign\n" + c.line + "\n");
        EXPECT_EQ(day.records, c.kept ? 1u : 0u);
        EXPECT_EQ(day.rejected, c.kept ? 0u : 1u);
        if (!c.kept) {
            EXPECT_NE(day.firstRejection.find("line 2: "), std::string::npos) << day.firstRejection;
            EXPECT_NE(day.firstRejection.find(c.rejection), std::string::npos) << day.firstRejection;
        }
    }
}

TEST(StandInReplay, AFileReadsAsTracksPerAircraftInTimeOrder) {
    const standin::ReplayDay day = standin::gf_loadReplay(std::string(VURN_FIXTURES) + "/replay/two_aircraft.csv");
    EXPECT_EQ(day.records, 6u);
    EXPECT_EQ(day.rejected, 0u);
    ASSERT_EQ(day.tracks.size(), 2u);
    const auto& arrival = day.tracks.at("484b2e");  // upper-case hex in the file: the same aircraft
    ASSERT_EQ(arrival.size(), 3u);
    EXPECT_EQ(arrival[0].callsign, "KLM1234");
    EXPECT_DOUBLE_EQ(arrival[2].alt_ft, 1150.0);
    EXPECT_FALSE(arrival[2].onGround);
    EXPECT_TRUE(day.tracks.at("4ca7b3")[2].onGround);
    EXPECT_DOUBLE_EQ(day.firstTime_s, 1700000000.0);
    EXPECT_DOUBLE_EQ(day.lastTime_s, 1700000004.0);

    const standin::ReplayDay crlf = standin::gf_loadReplay(std::string(VURN_FIXTURES) + "/replay/crlf_lowercase.csv");
    EXPECT_EQ(crlf.records, 2u);
    ASSERT_EQ(crlf.tracks.count("4ca7b3"), 1u);
    EXPECT_EQ(crlf.tracks.at("4ca7b3")[0].callsign, "RYR12AB");
    EXPECT_EQ(crlf.tracks.at("4ca7b3")[0].type, "B738");

    EXPECT_THROW(standin::gf_loadReplay(std::string(VURN_FIXTURES) + "/replay/missing.csv"), std::runtime_error);
}

// Records every second, out of order, with a gap: at any time the service shows the latest
// record at the last even step of 2 s, and nothing once the aircraft has been silent for 20 s.
TEST(StandInReplay, ServesTheLatestRecordAtTheServiceCadence) {
    std::string text;
    for (const int t : {3, 0, 1, 2, 4, 5, 40})
        text += "17000000" + std::to_string(10 + t) + ",4ca7b3,RYR1,B738,52," + std::to_string(4 + t / 100.0) +
                ",1000,150,90,0,0\n";
    const standin::ReplayDay day = standin::gf_parseReplay(text);
    const auto& track = day.tracks.at("4ca7b3");
    const auto shownAt = [&](double since_s) {
        const standin::ReplayRecord* r = standin::gf_replayRecordAt(track, day.firstTime_s + since_s);
        return r ? r->time_s - day.firstTime_s : -1.0;
    };
    EXPECT_EQ(shownAt(-0.5), -1.0);
    EXPECT_EQ(shownAt(0.0), 0.0);
    EXPECT_EQ(shownAt(1.9), 0.0);
    EXPECT_EQ(shownAt(3.5), 2.0);
    EXPECT_EQ(shownAt(5.9), 4.0);
    EXPECT_EQ(shownAt(25.9), 5.0);   // 20 s after its last record at the step of 24 s
    EXPECT_EQ(shownAt(26.0), -1.0);  // gone
    EXPECT_EQ(shownAt(40.0), 40.0);  // back
}

// Over HTTP: the day starts at the stand-in's start and its records come with today's times; on
// the ground without an altitude, as the service gives them.
TEST(StandInReplay, TheRecordedDayIsServedAsLiveTrafficFromTheStart) {
    standin::RtStandIn service(standin::Scenario{});
    std::atomic<double> now_s{1.8e9};
    service.setClock([&] { return now_s.load(); });
    service.setReplay(standin::gf_loadReplay(std::string(VURN_FIXTURES) + "/replay/two_aircraft.csv"));
    service.start();
    platform::HttpClient http;
    const auto login = http.postForm(service.baseUrl() + "/v4/auth", {{"license", "key"}});
    ASSERT_TRUE(login.ok());
    const std::string guid = nlohmann::json::parse(login.body).at("GUID");
    const auto live = [&](std::vector<platform::FormField> fields) {
        fields.push_back({"GUID", guid});
        fields.push_back({"querytype", "locationtraffic"});
        const auto result = http.postForm(service.baseUrl() + "/v4/traffic", fields);
        EXPECT_TRUE(result.ok());
        return nlohmann::json::parse(result.body).at("data");
    };
    now_s = 1.8e9 + 3.0;
    nlohmann::json data = live({});
    ASSERT_TRUE(data.contains("4ca7b3"));
    ASSERT_TRUE(data.contains("484b2e"));
    EXPECT_DOUBLE_EQ(data["484b2e"][1].get<double>(), 52.359);
    EXPECT_DOUBLE_EQ(data["484b2e"][4].get<double>(), 1175.0);
    EXPECT_DOUBLE_EQ(data["484b2e"][10].get<double>(), 1.8e9 + 2.0);
    EXPECT_EQ(data["484b2e"][13], "KLM1234");
    EXPECT_EQ(data["484b2e"][8], "B738");
    EXPECT_TRUE(data["484b2e"][20].is_null());  // no airspeed recorded: none sent, not 0
    EXPECT_TRUE(data["484b2e"][23].is_null());
    EXPECT_DOUBLE_EQ(data["4ca7b3"][4].get<double>(), 0.0);  // on the ground
    EXPECT_DOUBLE_EQ(data["4ca7b3"][5].get<double>(), 2.0);
    // The box of the request holds only the arrival.
    data = live({{"top", "52.4"}, {"bottom", "52.33"}, {"left", "4.8"}, {"right", "4.9"}});
    EXPECT_FALSE(data.contains("4ca7b3"));
    EXPECT_TRUE(data.contains("484b2e"));
    // Twenty seconds after the last record, nothing is left.
    now_s = 1.8e9 + 26.0;
    EXPECT_TRUE(live({}).empty());
}

}  // namespace

// The records the stand-in served, written as a replay file (rt-standin --served): what it
// writes, its replay reader reads back as the same records, one line per aircraft and record.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/net/http_client.h"
#include "replay.h"
#include "rt_standin.h"
#include "served_log.h"
#include "support/temp_folder.h"

namespace {

// Equal to the precision a line carries (replay.h).
void expectSameServedRecord(const standin::ReplayRecord& read, const standin::ReplayRecord& written) {
    // Each tolerance is half a unit of the last decimal kept, so plain rounding passes and a lost
    // digit does not: a time of 1797155376.4109 may come back as .411, which is 0.0001 away and
    // within 0.0005. Texts and the ground flag have no such margin and must match exactly.
    EXPECT_NEAR(read.time_s, written.time_s, 0.0005);
    EXPECT_EQ(read.hexId, written.hexId);
    EXPECT_EQ(read.callsign, written.callsign);
    EXPECT_EQ(read.type, written.type);
    EXPECT_NEAR(read.lat_deg, written.lat_deg, 5e-8);
    EXPECT_NEAR(read.lon_deg, written.lon_deg, 5e-8);
    EXPECT_NEAR(read.alt_ft, written.alt_ft, 0.5);
    EXPECT_NEAR(read.groundSpeed_kt, written.groundSpeed_kt, 0.005);
    EXPECT_NEAR(read.track_deg, written.track_deg, 0.005);
    EXPECT_NEAR(read.verticalRate_fpm, written.verticalRate_fpm, 0.5);
    EXPECT_EQ(read.onGround, written.onGround);
}

standin::ReplayRecord lf_servedRecord(double time_s, const char* hex, const char* callsign, const char* type,
                                      double lat, double lon, double alt, double gs, double track, double vs,
                                      bool onGround) {
    // The values are passed on by position, so this order has to follow the order of the fields in
    // ReplayRecord. Two neighbouring doubles swapped here would still compile.
    return {time_s, hex, callsign, type, lat, lon, alt, gs, track, vs, onGround};
}

TEST(StandInServedRecords, ALineReadsBackAsTheSameRecord) {
    // The values are chosen at the edges of the rounding. A track of 359.996 becomes 360.00 with
    // two decimals and must be read as about 360, since the comparison does not wrap and a 0 would
    // fail. A track of 0.004 may come back as 0, and 89.9999999 has just the seven decimals that
    // the tolerance of 5e-8 asks for.
    const struct {
        const char* name;
        standin::ReplayRecord record;
    } cases[]{
        {"on the ground below sea level",
         lf_servedRecord(1797155376.41, "484061", "KLM449", "E190", 52.31286501234, 4.77506349876, -251, 15, 283, 0,
                         true)},
        {"descending, west and south", lf_servedRecord(1797155376.4109, "a1b2c3", "DAL1201", "B764", -33.94612345678,
                                                       -118.40898765432, 2525.4, 231.345, 359.996, -812.6, false)},
        {"no callsign nor type", lf_servedRecord(1700000000.0, "000001", "", "", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, true)},
        {"a ground vehicle's callsign", lf_servedRecord(1797155377.0, "485a10", "TOW 12", "GRND", 52.31, 4.75, -11,
                                                         12, 90, 0, true)},
        {"high and fast", lf_servedRecord(1700000002.5, "ffffff", "N12345-X", "GLF6", 89.9999999, 179.9999999, 51000,
                                          650.004, 0.004, 6000, false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const standin::ReplayDay day = standin::gf_parseReplay(std::string(standin::kReplayHeader) + "\n" +
                                                               standin::gf_replayLine(c.record) + "\n");
        EXPECT_EQ(day.rejected, 0u) << day.firstRejection;
        // This one has to be an ASSERT: the next line takes the first track and its first record,
        // which do not exist when nothing was read.
        ASSERT_EQ(day.records, 1u);
        expectSameServedRecord(day.tracks.begin()->second.front(), c.record);
    }
}

// Over HTTP, of the scenario and of a replay: every record of every answer (the buffered
// traffic's older snapshots too) reads back from the file, each once however often it was
// asked for, the scenario's tow ("TOW 12") too: none is left out.
TEST(StandInServedRecords, EveryRecordServedReadsBackFromTheFileOnce) {
    testsupport::TempFolder folder;
    for (const bool replay : {false, true}) {
        SCOPED_TRACE(replay ? "replay" : "scenario");
        // Each round writes to its own file, so the replay's count of two aircraft is not mixed
        // with those of the scenario.
        const std::string path = (folder / (replay ? "replay.csv" : "scenario.csv")).string();
        standin::RtStandIn service(standin::gf_loadScenario(std::string(VURN_RT_STANDIN_SCENARIOS) + "/eham.json"));
        // Atomic because the service may call the clock from a thread of its own while the test
        // moves the time on.
        std::atomic<double> now_s{1.8e9};
        service.setClock([&] { return now_s.load(); });
        if (replay) service.setReplay(standin::gf_loadReplay(std::string(VURN_FIXTURES) + "/replay/two_aircraft.csv"));
        standin::ServedRecordLog log(path);
        std::mutex servedMutex;
        std::vector<standin::ReplayRecord> served;
        service.setServedRecordSink([&](const std::vector<standin::ReplayRecord>& records) {
            {
                // The lock covers only the test's own list and ends with the inner block, before
                // the log is written. The list keeps repeats on purpose, as it is compared with
                // the answers first and with the file afterwards.
                std::lock_guard lock(servedMutex);
                served.insert(served.end(), records.begin(), records.end());
            }
            log.write(records);
        });
        service.start();
        platform::HttpClient http;
        const auto login = http.postForm(service.baseUrl() + "/v4/auth", {{"license", "key"}});
        ASSERT_TRUE(login.ok());
        const std::string guid = nlohmann::json::parse(login.body).at("GUID");
        std::size_t arrays = 0;
        const auto ask = [&](std::vector<platform::FormField> fields) {
            fields.push_back({"GUID", guid});
            fields.push_back({"querytype", "locationtraffic"});
            const auto result = http.postForm(service.baseUrl() + "/v4/traffic", fields);
            // A failed ASSERT returns from this lambda only. The test goes on, and the counts
            // below then differ as well.
            ASSERT_TRUE(result.ok());
            const nlohmann::json data = nlohmann::json::parse(result.body).at("data");
            // A buffered answer holds several snapshots under keys starting with buffer_0, a plain
            // one is the snapshot itself. Wrapping the plain one in an array of one lets the same
            // loop add up both: three buffered snapshots add three sizes, a plain answer adds one.
            const bool buffered = data.contains("buffer_0");
            for (const auto& snapshot : buffered ? data : nlohmann::json::array({data})) arrays += snapshot.size();
        };
        now_s = 1.8e9 + 3.0;
        ask({{"buffercount", "3"}, {"buffertime", "2"}});
        ask({});  // the same records again
        // Moving the clock gives the last request records of a new time, which have to be added to
        // the file beside those of 3 s.
        now_s = 1.8e9 + 5.0;
        ask({});
        // The service is stopped before the list and the file are read, so that no later answer
        // can add to either of them.
        service.stop();

        std::lock_guard lock(servedMutex);
        EXPECT_EQ(served.size(), arrays);  // every array of the answers is noted
        const standin::ReplayDay day = standin::gf_loadReplay(path);
        EXPECT_EQ(day.rejected, 0u) << day.firstRejection;
        std::size_t distinct = 0;
        for (const standin::ReplayRecord& record : served) {
            SCOPED_TRACE(record.hexId + " " + record.callsign + " " + std::to_string(record.time_s));
            const auto track = day.tracks.find(record.hexId);
            // Counting the matches instead of stopping at the first one catches both faults: 0
            // means the record is missing from the file, 2 that it was written twice.
            std::size_t found = 0;
            if (track != day.tracks.end())
                for (const standin::ReplayRecord& read : track->second)
                    if (std::fabs(read.time_s - record.time_s) < 0.0005) {
                        ++found;
                        expectSameServedRecord(read, record);
                    }
            EXPECT_EQ(found, 1u);
        }
        for (const auto& [hex, track] : day.tracks) distinct += track.size();
        EXPECT_LT(distinct, served.size());  // asked twice at 3 s: written once
        EXPECT_EQ(log.leftOut(), 0u) << log.firstLeftOut();
        if (replay) {
            EXPECT_EQ(day.tracks.size(), 2u);
        } else {
            EXPECT_TRUE(std::any_of(served.begin(), served.end(),
                                    [](const standin::ReplayRecord& r) { return r.callsign == "TOW 12"; }));
        }
    }
}

// A record the replay could not read back is left out of the file, and the stand-in can say
// which and why: its callsign, its address and the replay's reason.
TEST(StandInServedRecords, ARecordTheReplayCannotReadIsLeftOutWithItsReason) {
    testsupport::TempFolder folder;
    const std::string path = (folder / "served.csv").string();
    standin::ServedRecordLog log(path);
    EXPECT_EQ(log.firstLeftOut(), "");
    // The first callsign has nine characters, one too many, and the third has an underscore. The
    // good record stands between them to show that a refusal does not stop the rest of the batch.
    log.write({lf_servedRecord(1797155376.0, "4ca7b3", "RYR12ABCD", "B738", 52.3, 4.7, -11, 0, 240, 0, true),
               lf_servedRecord(1797155376.0, "484061", "KLM449", "E190", 52.3, 4.7, -11, 0, 240, 0, true),
               lf_servedRecord(1797155376.0, "485a10", "TOW_12", "GRND", 52.3, 4.7, -11, 0, 240, 0, true)});
    EXPECT_EQ(log.leftOut(), 2u);
    // The reason kept is that of the first refusal; the later one of TOW_12 raises the count but
    // does not replace the text.
    EXPECT_EQ(log.firstLeftOut(), "callsign is not up to 8 letters, digits and spaces (RYR12ABCD of 4ca7b3)");
    const standin::ReplayDay day = standin::gf_loadReplay(path);
    EXPECT_EQ(day.records, 1u);
    // Nothing is rejected on reading, so the two bad records were held back before they reached
    // the file.
    EXPECT_EQ(day.rejected, 0u);
}

}  // namespace

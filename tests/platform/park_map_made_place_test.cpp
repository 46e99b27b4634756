// The demo's park map at the end of a run in which a live arrival took a static parked
// aircraft's stand: the parked aircraft made place (as Log.txt says), it was not removed for
// another reason, and the stand is the arrival's, standing on it or still creeping onto it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "stand_use.h"

namespace {

constexpr double kMetresPerDegree = parkmap::kMetresPerDegree;
constexpr double kEnd_s = 183.0;  // the exit removes what is left

// E10, E11 and E12 in a row along 52.3078 N, about 40 m apart.
std::vector<parkmap::Stand> lf_eRow() {
    std::vector<parkmap::Stand> stands;
    for (const char* id : {"E10", "E11", "E12"})
        stands.push_back({id, 52.3078, 4.7677 + 0.0006 * static_cast<double>(stands.size()), 18.0});
    return stands;
}

parkmap::Aircraft lf_aircraft(const char* tail, double lat, double lon, double removedAt_s) {
    parkmap::Aircraft a{tail, lat, lon};
    a.removedAt_s = removedAt_s;
    return a;
}

// A track's last second, northward at the speed given (metres a second), ending at the point.
std::pair<std::vector<double>, std::vector<std::pair<double, double>>> lf_lastSecond(double lat, double lon,
                                                                                      double speed_mps) {
    std::vector<double> times;
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i <= 4; ++i) {
        const double before_s = 0.25 * (4 - i);
        times.push_back(kEnd_s - before_s);
        points.emplace_back(lat - speed_mps * before_s / kMetresPerDegree, lon);
    }
    return {times, points};
}

TEST(ParkMapMadePlace, ReadsTheLogsMakesPlaceLines) {
    const struct {
        const char* line;
        std::optional<parkmap::MadePlaceLine> read;
    } cases[]{
        {"E11     : EZY1155*  makes place for KLM1366 KLM E190 14:07:14", parkmap::MadePlaceLine{"E11", "EZY1155*", "KLM1366"}},
        {"E11     : KLM1366*  makes place for the same live version KLM1366 KLM E190 14:07:14",
         parkmap::MadePlaceLine{"E11", "KLM1366*", "KLM1366"}},
        // Never created: it made no place in the simulator.
        {"E11     : EZY1155*  queued  makes place for KLM1366 KLM E190 14:07:14", std::nullopt},
        {"E1      : KLM1112*  max park exceeded, removed", std::nullopt},
        {"14:05:05: TRA1689* parked E8", std::nullopt},
        {"E11     :  makes place for", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto read = parkmap::gf_parseMadePlaceLine(c.line);
        ASSERT_EQ(read.has_value(), c.read.has_value());
        if (!read) continue;
        EXPECT_EQ(read->stand, c.read->stand);
        EXPECT_EQ(read->tail, c.read->tail);
        EXPECT_EQ(read->arrival, c.read->arrival);
    }
}

TEST(ParkMapMadePlace, ReadsTheLogsArrivedAtStandLines) {
    const auto read = parkmap::gf_parseArrivedLine("E10     : TRA5312  arrived at stand 16:04:55");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->stand, "E10");
    EXPECT_EQ(read->callsign, "TRA5312");
    for (const char* other : {"E11     : EZY1155*  makes place for KLM1366 KLM E190 14:07:14", "E10     :  arrived at stand",
                              "arrived at stand E10", "TRA5312 arrived at stand"})
        EXPECT_FALSE(parkmap::gf_parseArrivedLine(other).has_value()) << other;
}

// The demo's E11: EZY1155* makes place for KLM1366 at 168 s (Log.txt), and the arrival stands on
// E11, was parked 3 m beside its centre (Log.txt: "arrived at stand"), has stopped 6 m short of
// the centre on its way in, creeps onto it at 3 kt or still taxis 300 m away at 15 kt when the
// run ends. EZY1155* made place in each (its own label, not "removed at"); E11 is the arrival's
// while it stands or creeps there, free while it is away; parked once the program parked it.
// KLM1112* left E12 at the stand limit: removed, at 120 s.
TEST(ParkMapMadePlace, TheParkedAircraftMadePlaceAndTheStandIsTheArrivals) {
    const struct {
        const char* name;
        double speed_mps;
        double metresShort;  // of E11, at the end
        parkmap::Stand::Use e11;
        bool parkedOnE11 = false;  // Log.txt: "E11     : KLM1366  arrived at stand"
        bool createdOnTheTaxiway = false;  // an arrival, not one seen first on the stand
    } cases[]{
        {"standing on E11", 0.0, 0.0, parkmap::Stand::Live},
        {"an arrival on E11's centre, its arrival not yet logged", 0.0, 0.0, parkmap::Stand::Arriving, false, true},
        {"an arrival on E11's centre, parked there", 0.0, 0.0, parkmap::Stand::Live, true, true},
        {"parked 3 m short of E11's centre", 0.0, 3.0, parkmap::Stand::Live, true},
        {"stopped short of E11's centre", 0.0, 6.0, parkmap::Stand::Arriving},
        {"creeping onto E11", 1.5, 4.0, parkmap::Stand::Arriving},
        {"taxiing 300 m away", 7.7, 300.0, parkmap::Stand::Free},
    };
    const std::vector<parkmap::MadePlaceLine> log{{"E11", "EZY1155*", "KLM1366"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<parkmap::Stand> stands = lf_eRow();
        const parkmap::Stand e11 = stands[1];
        std::vector<parkmap::Aircraft> aircraft{
            lf_aircraft("TRA6107*", stands[0].lat, stands[0].lon, kEnd_s),
            lf_aircraft("EZY1155*", e11.lat, e11.lon, 168.0),
            lf_aircraft("KLM1112*", stands[2].lat, stands[2].lon, 120.0),
        };
        parkmap::Aircraft arrival = lf_aircraft("KLM1366", e11.lat - c.metresShort / kMetresPerDegree, e11.lon, kEnd_s);
        if (c.createdOnTheTaxiway) {
            arrival.createdLat = e11.lat - 300.0 / kMetresPerDegree;
            arrival.createdLon = e11.lon;
        }
        const auto [times, points] = lf_lastSecond(arrival.lat, arrival.lon, c.speed_mps);
        arrival.standing = parkmap::gf_stoodStillAtTheEnd(times, points);
        arrival.creeping = parkmap::gf_creptAtTheEnd(times, points);
        aircraft.push_back(arrival);

        std::vector<parkmap::ArrivedLine> arrived{{"E10", "KLM1366"}};  // another stand's line tells nothing here
        if (c.parkedOnE11) arrived.push_back({"E11", "KLM1366"});
        const parkmap::StandCounts counts = parkmap::gf_assignStandUse(stands, aircraft, {log, arrived});
        EXPECT_EQ(stands[1].use, c.e11);
        EXPECT_EQ(stands[1].holder, c.e11 == parkmap::Stand::Free ? "" : "KLM1366");
        EXPECT_TRUE(aircraft[1].madePlace);
        EXPECT_FALSE(aircraft[1].removedEarly);
        EXPECT_TRUE(stands[1].removedTails.empty());
        ASSERT_EQ(stands[1].madePlaceBy, (std::vector<parkmap::MadePlace>{{"EZY1155*", "KLM1366", 168.0}}));
        EXPECT_EQ(parkmap::gf_madePlaceText(stands[1].madePlaceBy[0]), "EZY1155* made place for KLM1366 at 168 s");
        EXPECT_EQ(stands[0].use, parkmap::Stand::Parked);
        EXPECT_TRUE(aircraft[2].removedEarly);
        EXPECT_FALSE(aircraft[2].madePlace);
        EXPECT_EQ(stands[2].use, parkmap::Stand::Free);
        // The window counts the arrival among the parked live aircraft once it stands on the centre.
        EXPECT_EQ(counts.live, c.e11 == parkmap::Stand::Live ? 1 : 0);
        EXPECT_EQ(counts.arriving, c.e11 == parkmap::Stand::Arriving ? 1 : 0);
        EXPECT_EQ(counts.parked, 1);
        EXPECT_EQ(counts.madePlace, 1);
    }
}

// Without the log, an arrival creeping onto the stand at the end still tells that the parked
// aircraft that left it made place; a live aircraft taxiing past a parked one's stand at 10 kt
// holds nothing.
TEST(ParkMapMadePlace, AnArrivalCreepingOntoTheStandHoldsItWithoutTheLog) {
    std::vector<parkmap::Stand> stands = lf_eRow();
    std::vector<parkmap::Aircraft> aircraft{
        lf_aircraft("EZY1155*", stands[1].lat, stands[1].lon, 168.0),
        lf_aircraft("KLM1366", stands[1].lat - 3.0 / kMetresPerDegree, stands[1].lon, kEnd_s),
        lf_aircraft("TRA6107*", stands[0].lat, stands[0].lon, kEnd_s),
        lf_aircraft("DLH1607", stands[0].lat + 8.0 / kMetresPerDegree, stands[0].lon, kEnd_s),
    };
    for (const auto& [index, speed_mps] : {std::pair{1, 1.5}, std::pair{3, 5.1}}) {
        const auto [times, points] = lf_lastSecond(aircraft[index].lat, aircraft[index].lon, speed_mps);
        aircraft[index].standing = parkmap::gf_stoodStillAtTheEnd(times, points);
        aircraft[index].creeping = parkmap::gf_creptAtTheEnd(times, points);
    }
    EXPECT_FALSE(aircraft[3].creeping);
    parkmap::gf_assignStandUse(stands, aircraft);
    EXPECT_EQ(stands[1].use, parkmap::Stand::Arriving);
    EXPECT_EQ(stands[1].madePlaceBy, (std::vector<parkmap::MadePlace>{{"EZY1155*", "KLM1366", 168.0}}));
    EXPECT_FALSE(aircraft[0].removedEarly);
    EXPECT_EQ(stands[0].use, parkmap::Stand::Parked);
    EXPECT_EQ(stands[0].holder, "TRA6107*");
}

}  // namespace

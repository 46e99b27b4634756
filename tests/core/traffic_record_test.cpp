/*
 * Checks the fixed-width texts made from a traffic record, its airline and model key, the test for
 * ICAO flight callsigns and the lookups by category number. The expected strings carry their
 * padding blanks, so the column widths are part of what is tested.
 */
#include "core/traffic_record.h"

#include <stdexcept>

#include <gtest/gtest.h>

namespace {

core::TrafficRecord makeRecord(std::string airline, std::string model, std::string origin, std::string destination,
                               std::string callsign, std::string registration) {
    core::TrafficRecord r;
    r.airline = std::move(airline);
    r.model = std::move(model);
    r.origin = std::move(origin);
    r.destination = std::move(destination);
    r.callsign = std::move(callsign);
    r.registration = std::move(registration);
    return r;
}

// Callsign and registration are padded to 8 characters, the model to 4 and a missing origin to 3,
// with one blank between columns. An empty route becomes 8 blanks, the width of AMS->LHR, while
// four-letter codes take 10. The key pair leaves the registration unpadded, so an empty one shows
// as two separators in a row.
TEST(TrafficRecordText, ColumnsStayAligned) {
    struct Case {
        const char* name;
        core::TrafficRecord record;
        const char* route;
        const char* line;
        const char* keyPair;
    } cases[] = {
        {"full", makeRecord("KLM", "B738", "EHAM", "EGLL", "KLM1234", "PH-BXA"), "EHAM->EGLL",
         "KLM1234  PH-BXA   EHAM->EGLL KLM B738", "KLM1234  PH-BXA KLM B738"},
        {"three-letter codes", makeRecord("EZY", "A320", "AMS", "LHR", "EZY12", "G-EZAA"), "AMS->LHR",
         "EZY12    G-EZAA   AMS->LHR EZY A320", "EZY12    G-EZAA EZY A320"},
        {"only destination", makeRecord("DLH", "A20N", "", "FRA", "DLH4", "D-AINA"), "   ->FRA",
         "DLH4     D-AINA      ->FRA DLH A20N", "DLH4     D-AINA DLH A20N"},
        {"no route, no registration", makeRecord("PVT", "C17", "", "", "N123", ""), "        ",
         "N123    " " " "        " " " "        " " " "PVT C17 ", "N123    " "  " "PVT C17 "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::gf_routeText(c.record), c.route) << c.name;
        EXPECT_EQ(core::gf_recordLine(c.record), c.line) << c.name;
        EXPECT_EQ(core::gf_keyPairText(c.record), c.keyPair) << c.name;
    }
}

// The records differ in route, callsign and registration and still count as equal; changing the
// model alone breaks the match.
TEST(TrafficRecordText, KeyComparesAirlineAndModelOnly) {
    const auto a = makeRecord("KLM", "B738", "AMS", "", "KLM1", "PH-A");
    auto b = makeRecord("KLM", "B738", "", "LHR", "KLM2", "PH-B");
    EXPECT_TRUE(core::gf_sameKey(a, b));
    b.model = "B737";
    EXPECT_FALSE(core::gf_sameKey(a, b));
    EXPECT_EQ(core::gf_keyText(a), "KLM B738");
}

TEST(TrafficRecordCallsign, IcaoFlightCallsignSetsTheAirline) {
    struct Case {
        const char* callsign;
        bool icao;
    } cases[] = {
        {"KLM1234", true}, {"BAW9", true},  {"KL1234", false}, {"KLMX", false},
        {"klm123", false}, {"KLM", false},  {"", false},       {"N123AB", false},
    };
    for (const auto& c : cases) {
        core::TrafficRecord r;
        // The check also writes the airline, so a known old value shows that a callsign without a
        // match leaves it alone. KLM1234 has three capitals and then a digit and gives KLM; KL1234
        // has its digit one place too early.
        r.airline = "old";
        r.callsign = c.callsign;
        EXPECT_EQ(core::isIcaoFlightCallsign(r), c.icao) << c.callsign;
        EXPECT_EQ(r.airline, c.icao ? std::string(c.callsign).substr(0, 3) : "old") << c.callsign;
    }
}

TEST(CategoryNames, NamesAndOutOfRange) {
    const char* names[] = {"Light", "Buzjets", "Large", "Heavy", "HighPerf", "Rotorcraft"};
    for (std::uint32_t c = 0; c < 6; ++c) EXPECT_EQ(core::gf_categoryName(c), names[c]);
    try {
        core::gf_categoryName(6);
        FAIL() << "category 6 has a name";
    } catch (const std::out_of_range& e) {
        // The exact text is compared, so another message would fail here even with the right
        // exception type.
        EXPECT_STREQ(e.what(), "invalid unordered_map<K, T> key");
    }
    EXPECT_THROW(core::gf_categoryMotion(6), std::out_of_range);
}

}  // namespace

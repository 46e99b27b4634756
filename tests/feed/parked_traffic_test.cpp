// The parked traffic of the service: one member per aircraft parsed and filtered, then the
// list aged, cut at MAX_FIT, ordered youngest first and made unique per stand and callsign.
#include "feed/parked_traffic.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalogue/dbase.h"
#include "core/errors.h"
#include "core/week_slot.h"

namespace {

using feed::ParkedTrafficRecord;
using nlohmann::json;

// 2024-06-03 is a Monday; 10:15 UTC is slot 20.
constexpr double kMondayTen15 = 1717409700.0;

// Fixture for the tests of single members. The catalogue sets and the registration map are globals
// shared by the whole test program, so they are filled before each test and cleared after it;
// otherwise one test's aircraft would decide the results of the next.
class ParkedLine : public ::testing::Test {
protected:
    // The clear comes first because the registrations below are added key by key and would
    // otherwise join whatever an earlier test left. The type sets are assigned whole. C172 is
    // valid but in none of the size or kind sets, which makes it the light aircraft of the cases
    // below.
    void SetUp() override {
        catalogue::gf_clearDbase();
        catalogue::g_validModels = {"B738", "A320", "A388", "B744", "B77W", "B789", "C172", "EC35", "F16"};
        catalogue::g_largeTypes = {"B738", "A320"};
        catalogue::g_heavyTypes = {"A388", "B744", "B77W", "B789"};
        catalogue::g_rotorcraftTypes = {"EC35"};
        catalogue::g_highPerfTypes = {"F16"};
        catalogue::g_dbaseRegistrations["PH-BXA"] = {"KLM", "B738", "", false};
        // The one entry whose third field is filled. With it the record's airline becomes MAY and
        // not RYR, while the entries that leave it empty give their first field, as KLM does for
        // PH-BXA.
        catalogue::g_dbaseRegistrations["EI-DVM"] = {"RYR", "B738", "MAY", false};
        catalogue::g_dbaseRegistrations["G-ZBKI"] = {"BAW", "B789", "", false};
        catalogue::g_dbaseRegistrations["N245AS"] = {"ASA", "B738", "", false};
    }
    void TearDown() override { catalogue::gf_clearDbase(); }

    // Builds one member as the service sends it. The defaults pass with an empty filter, so a test
    // that changes one slot sees the effect of that slot alone.
    static json member(const std::string& stand = "D7", const std::string& type = "B738",
                       const std::string& registration = "PH-BXA", const std::string& callsign = "KLM1234") {
        // The order is the contract with the parser, which reads by position: 0 latitude, 1
        // longitude, 2 stand, 3 type, 4 registration, 5 time seen, 6 callsign. The tests below
        // overwrite slots by these indexes.
        return json::array({52.30812, 4.76247, stand, type, registration, kMondayTen15, callsign});
    }
};

// The key is read as a hexadecimal address, and the member's registration is looked up in the
// database for the airline.
TEST_F(ParkedLine, KeepsAParkedAirlinerWithItsDatabaseIdentity) {
    const auto r = feed::processParkedLine("484f6d", member(), {});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->hexId, 0x484f6dU);
    EXPECT_EQ(r->stand, "D7");
    EXPECT_EQ(r->airline, "KLM");
    EXPECT_EQ(r->model, "B738");
    EXPECT_EQ(r->registration, "PH-BXA");
    EXPECT_EQ(r->callsign, "KLM1234");
    EXPECT_EQ(r->seen_s, 1717409700);  // the whole time seen, for the ageing
    EXPECT_DOUBLE_EQ(r->lat_deg, 52.30812);
}

// Each case runs one member through the parser under its own filter. An empty result means the
// aircraft is left out quietly; members that are malformed throw instead and have their own test
// below.
TEST_F(ParkedLine, FieldRules) {
    struct Case {
        const char* name;
        std::string key;
        json value;
        feed::ParkedFilter filter;
        std::function<void(const std::optional<ParkedTrafficRecord>&)> check;
    };
    // Expects no record at all, which differs from a record whose fields were emptied: a bad
    // callsign or registration costs only that field, a bad stand or model costs the aircraft.
    const auto dropped = [](const std::optional<ParkedTrafficRecord>& r) { EXPECT_FALSE(r); };
    // Makes a check for one expected callsign. The text is captured by value because the returned
    // check outlives this call and runs only later, in the loop.
    const auto callsignIs = [](std::string expected) {
        return [expected](const std::optional<ParkedTrafficRecord>& r) {
            ASSERT_TRUE(r);
            EXPECT_EQ(r->callsign, expected);
        };
    };
    // A stand of the wrong JSON type drops the aircraft without an exception, unlike a time of the
    // wrong type.
    json numberStand = member();
    numberStand[2] = 7;
    // The JSON library keeps integers and floating-point numbers as different types, and the
    // default member holds a floating-point time, so the integer form needs its own case.
    json integerTime = member();
    integerTime[5] = 1717409700;
    const std::vector<Case> cases{
        {"address 10000 (hex 2710) is not above 10000", "2710", member(), {}, dropped},
        {"address 10001 (hex 2711) passes", "2711", member(), {}, callsignIs("KLM1234")},
        {"a stand that is a number", "484f6d", numberStand, {}, dropped},
        {"a leading point is removed", "484f6d", member("D7", "B738", "", ".RYR81XY"), {}, callsignIs("RYR81XY")},
        {"five zeros empty the callsign, the registration replaces it", "484f6d",
         member("D7", "B738", "PH-BXA", "KLM00000"), {}, callsignIs("PH-BXA")},
        {"nine characters empty it", "484f6d", member("D7", "B738", "PH-BXA", "KLM123456"), {}, callsignIs("PH-BXA")},
        {"an '@' empties it, unknown registration keeps it empty", "484f6d", member("D7", "B738", "", "a@b"), {},
         callsignIs("")},
        {"the operator is the airline", "4ca9a1", member("D9", "A320", "EI-DVM", "RYR81XY"), {},
         [](const auto& r) {
             ASSERT_TRUE(r);
             EXPECT_EQ(r->airline, "MAY");
             // The member says A320, but the database knows EI-DVM as a B738, and the database
             // wins.
             EXPECT_EQ(r->model, "B738");
         }},
        {"a registration over 12 characters is none", "484f6d", member("D7", "B738", "ABCDEFGHIJKLM", "KLM1"), {},
         [](const auto& r) {
             ASSERT_TRUE(r);
             EXPECT_EQ(r->registration, "");
         }},
        {"A380 reads as A388", "484f6d", member("D7", "A380", "", "UAE1"), {},
         [](const auto& r) {
             ASSERT_TRUE(r);
             // A380 itself is not among the valid models of the fixture, so the record survives
             // only because the type is rewritten before the model is checked. B747 and B777 below
             // depend on the same order.
             EXPECT_EQ(r->model, "A388");
         }},
        {"B747 reads as B744", "484f6d", member("D7", "B747", "", "KLM2"), {},
         [](const auto& r) {
             ASSERT_TRUE(r);
             EXPECT_EQ(r->model, "B744");
         }},
        {"B777 reads as B77W", "484f6d", member("D7", "B777", "", "BAW2"), {},
         [](const auto& r) {
             ASSERT_TRUE(r);
             EXPECT_EQ(r->model, "B77W");
         }},
        {"a registration in the callsign slot is the registration, with its airline", "406b2c",
         member("EGLL_544L", "B789", "null", "G-ZBKI"), {},
         [](const auto& r) {
             // The registration slot holds the text "null", not a JSON null, and it counts as no
             // registration. G-ZBKI then moves over from the callsign slot, brings BAW from the
             // database and also stays as the callsign.
             ASSERT_TRUE(r);
             EXPECT_EQ(r->registration, "G-ZBKI");
             EXPECT_EQ(r->airline, "BAW");
             EXPECT_EQ(r->callsign, "G-ZBKI");
         }},
        // The callsign is the registration the registration slot holds: the database's airline
        // when it knows the aircraft; else none, and the placement makes it private ("PVT").
        {"the registration in both slots", "a8b2c1", member("D7", "B738", "N245AS", "N245AS"), {},
         [](const auto& r) {
             ASSERT_TRUE(r);
             EXPECT_EQ(r->airline, "ASA");
             EXPECT_EQ(r->callsign, "N245AS");
         }},
        {"an unknown registration in both slots", "a8b2c2", member("D7", "B738", "N999ZZ", "N999ZZ"), {},
         [](const auto& r) {
             ASSERT_TRUE(r);
             EXPECT_EQ(r->airline, "");
         }},
        {"a flight callsign is no registration", "484f6d", member("D7", "B738", "", "KLM1234"), {},
         [](const auto& r) {
             ASSERT_TRUE(r);
             EXPECT_EQ(r->registration, "");
         }},
        {"ZZZZ is no type and no valid model", "484f6d", member("D7", "ZZZZ", "", "X1"), {}, dropped},
        {"a light aircraft needs LIGHT_AIRCRAFT", "484f6d", member("D7", "C172", "", "PHABC"), {}, dropped},
        {"a light aircraft with LIGHT_AIRCRAFT", "484f6d", member("D7", "C172", "", "PHABC"),
         {.lightAircraft = true}, callsignIs("PHABC")},
        {"a helicopter needs HELICOPTERS", "484f6d", member("H1", "EC35", "", "LIFE1"), {}, dropped},
        {"with HELICOPTERS", "484f6d", member("H1", "EC35", "", "LIFE1"), {.helicopters = true}, callsignIs("LIFE1")},
        {"the user's reserved stand", "484f6d", member(), {.reservedStand = "D7"}, dropped},
        {"the stand under the user", "484f6d", member(), {.userStand = "D7"}, dropped},
        // The service names the stands with the airport's code before them.
        {"the reserved stand after the airport's code", "484f6d", member("EGLL_568"),
         {.airportCode = "EGLL", .reservedStand = "568"}, dropped},
        {"the stand under the user after the airport's code", "484f6d", member("EGLL_544L"),
         {.airportCode = "EGLL", .userStand = "544L"}, dropped},
        {"another stand that begins like the reserved one", "484f6d", member("EGLL_5681"),
         {.airportCode = "EGLL", .reservedStand = "568"}, callsignIs("KLM1234")},
        {"the same stand name at another airport", "484f6d", member("EGLC_568"),
         {.airportCode = "EGLL", .reservedStand = "568"}, callsignIs("KLM1234")},
        {"an integer time is used as it is", "484f6d", integerTime, {}, callsignIs("KLM1234")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The asserts inside a check leave only that check, so a failed case does not stop the
        // ones after it. An exception from the parser would end the whole table.
        c.check(feed::processParkedLine(c.key, c.value, c.filter));
    }
}

// These members cannot be read at all, so the parser throws and leaves it to its caller to go on
// with the next one.
TEST_F(ParkedLine, BrokenMembersThrow) {
    json noPosition = member();
    // Latitude and longitude both zero mean no position. This is the only case here that pins the
    // exception's type; the others accept anything derived from std::exception.
    noPosition[0] = 0.0;
    noPosition[1] = 0.0;
    EXPECT_THROW(feed::processParkedLine("484f6d", noPosition, {}), nwk::SysErrorException);
    json textTime = member();
    textTime[5] = "yesterday";
    EXPECT_THROW(feed::processParkedLine("484f6d", textTime, {}), std::exception);
    json hugeTime = member();
    // The largest signed 64-bit value is about 9.22e18. Converting a larger double to that type is
    // undefined behaviour in C++, so the range has to be checked before the conversion.
    hugeTime[5] = 1.71716e19;  // no integer can hold it
    EXPECT_THROW(feed::processParkedLine("484f6d", hugeTime, {}), std::exception);
    EXPECT_THROW(feed::processParkedLine("484f6d", json::object(), {}), std::exception);
    // A short array reads null beyond its end: no time seen.
    EXPECT_THROW(feed::processParkedLine("484f6d", json::array({52.30812, 4.76247, "D7", "B738"}), {}),
                 std::exception);
}

// The unit in which ages and MAX_FIT are counted; 48 of them make a day, so 47 is the highest age
// within one.
constexpr std::int64_t kHalfHour_s = 1800;

// Seen that many half hours before the time (negative: after it).
ParkedTrafficRecord lf_seen(const std::string& stand, const std::string& callsign, std::int64_t halfHoursAgo,
                            std::int64_t from_s = static_cast<std::int64_t>(kMondayTen15)) {
    ParkedTrafficRecord r;
    r.stand = stand;
    r.callsign = callsign;
    // With 3 half hours before Monday 01:15 this gives Sunday 23:45, so that case crosses midnight
    // and the start of the week. With -1 the time lies 30 minutes after now.
    r.seen_s = from_s - halfHoursAgo * kHalfHour_s;
    return r;
}

// Puts stand and age into one text, so that a single comparison checks which records stayed, their
// order and their ages. An empty stand seen one half hour ago reads "/1".
std::vector<std::string> lf_standsOf(const std::vector<ParkedTrafficRecord>& records) {
    std::vector<std::string> stands;
    for (const auto& r : records) stands.push_back(r.stand + "/" + std::to_string(r.age));
    return stands;
}

TEST(ParkedAgeing, AgesOnTheWholeTimeFiltersSortsAndDeduplicates) {
    struct Case {
        const char* name;
        std::vector<ParkedTrafficRecord> records;
        std::time_t now;
        std::int32_t maxFit;
        bool ptOnly;
        std::vector<std::string> expected;  // stand/age, in order
    };
    const std::time_t now = static_cast<std::time_t>(kMondayTen15);  // slot 20
    const std::time_t mondayOne = now - 18 * kHalfHour_s;            // 01:15, slot 2
    // An age equal to the limit stays: with MAX_FIT 4, age 4 is kept and 5 goes. Parked traffic
    // only lifts the limit but caps the age, so 3 * 48 + 2 = 146 reads as 47. B still comes before
    // A there, although both show 47, because it was seen later. Records seen at the same moment
    // keep their given order, as A/0 and B/0 do.
    const std::vector<Case> cases{
        {"seen now is age 0; slot 47 yesterday at slot 2 is age 3",
         {lf_seen("A", "X1", 3, mondayOne), lf_seen("B", "X2", 0, mondayOne)}, mondayOne, 47, false, {"B/0", "A/3"}},
        {"the younger of two on one stand stays", {lf_seen("A", "X1", 2), lf_seen("A", "X2", 0)}, now, 47, false,
         {"A/0"}},
        {"one callsign on two stands: the younger stays", {lf_seen("A", "X1", 7), lf_seen("B", "X1", 1)}, now, 47,
         false, {"B/1"}},
        {"empty callsigns are no duplicates; empty stands are one stand",
         {lf_seen("A", "", 0), lf_seen("B", "", 0), lf_seen("", "", 1), lf_seen("", "Y", 2)}, now, 47, false,
         {"A/0", "B/0", "/1"}},
        {"MAX_FIT 4 drops 5 half hours", {lf_seen("A", "X1", 5), lf_seen("B", "X2", 4)}, now, 4, false, {"B/4"}},
        {"parked traffic only keeps them", {lf_seen("A", "X1", 5), lf_seen("B", "X2", 4)}, now, 4, true,
         {"B/4", "A/5"}},
        // The time of day alone would make these two an hour old.
        {"seen a day and an hour ago is too old for MAX_FIT 47", {lf_seen("A", "X1", 50), lf_seen("B", "X2", 2)}, now,
         47, false, {"B/2"}},
        {"seen three days ago, kept by parked traffic only, is as old as can be",
         {lf_seen("A", "X1", 3 * 48 + 2), lf_seen("B", "X2", 47)}, now, 47, true, {"B/47", "A/47"}},
        {"seen after now (the service's clock runs ahead) is age 0", {lf_seen("A", "X1", -1)}, now, 47,
         false, {"A/0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The ageing changes, sorts and shortens the list in place, so it works on a copy of the
        // constant case.
        std::vector<ParkedTrafficRecord> records = c.records;
        feed::lf_ageParkedRecords(records, c.now, c.maxFit, c.ptOnly);
        EXPECT_EQ(lf_standsOf(records), c.expected);
    }
}

TEST(ParkedBox, ThreeNauticalMilesAroundTheAirport) {
    const feed::ParkedBox box = feed::lf_parkedBox({52.3086, 4.7639});
    // Half the height is 3 nm * 1.852 km / 111.2 km per degree = 0.049964 degrees, the same
    // conversion as for the live query box.
    EXPECT_NEAR(box.top, 52.3086 + 0.04996402877697842, 1e-12);
    EXPECT_NEAR(box.bottom, 52.3086 - 0.04996402877697842, 1e-12);
    // 3 nm east and west at 52.3° are 3 / 60 / cos(52.3°) degrees of longitude.
    EXPECT_NEAR(box.right - 4.7639, 0.0818, 0.001);
    // The west side must lie as far out as the east one: 0.05 / cos(52.3°) is about 0.0818. The
    // tolerance is wider than for the latitude because this figure is rounded.
    EXPECT_NEAR(4.7639 - box.left, 0.0818, 0.001);
}

}  // namespace

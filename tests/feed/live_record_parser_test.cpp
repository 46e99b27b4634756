/*
 * Checks how one JSON array from the live service becomes a traffic record, is dropped, or ends in
 * an error. Most of the tests start from the same valid airborne record and filter, change a few
 * elements and pass both to processLine, which returns the record and reports side results in
 * LineEffects. A BlockState carries what is known about a blocked callsign from one call to the
 * next; run() uses a new one each time, so its cases do not influence each other. The last test
 * covers the parsing of addresses alone.
 */
#include "feed/live_record_parser.h"

#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/errors.h"

namespace {

using nlohmann::json;
using feed::LiveTrafficRecord;

// An airborne B738 10 nm west of the centre, as the service sends it.
json airborneRecord() {
    // The elements are addressed by position, counted from 0: address 0, latitude 1, longitude 2,
    // track 3, altitude 4, ground speed 5, type 8, registration 9, time 10, route 11 and 12,
    // callsign 13, vertical rate 15, source 17, fallback altitude 18, airspeed 20, bank 23,
    // heading 25 and emitter category 28. An element added or removed in the middle would shift
    // the ones that the cases below change.
    return json::parse(R"(["4ca7b4",52.3312,4.6021,271.0,3250,182.0,0,"","B738","EI-DYA",1717171717.25,"EIDW","EHAM",
        "RYR4TX",0,-750.0,0,"adsb_icao",3300,0,165.0,0,0,-2.5,0,270.9,0,0,"A3"])");
}

// Sets no park airport, park elevation or blocked callsign. Without a park airport records on the
// ground are dropped, so the ground cases have to add one.
feed::LiveFilter defaultFilter() {
    feed::LiveFilter filter;
    filter.rangeCentre = {52.3086, 4.7639};
    filter.range_nm = 40.0;
    // At 1013 the altitude correction is zero, so altitudes come out as they were sent.
    filter.qnh_hPa = 1013;
    return filter;
}

// Gathers what one call can produce, so that a check can tell a silently dropped record from an
// error: both leave the record empty, but only the error sets a code.
struct Outcome {
    std::optional<LiveTrafficRecord> record;
    feed::LineEffects effects;
    int errorCode = 0;  // 744 or 746 when a SysErrorException came
};

Outcome run(const json& value, const feed::LiveFilter& filter) {
    Outcome outcome;
    feed::BlockState block;
    try {
        outcome.record = feed::processLine(value, filter, block, outcome.effects);
    } catch (const nwk::SysErrorException& e) {
        // The number is read from behind the prefix of the message: "sys error 744" gives 744.
        // Exceptions of other types are not caught and fail the test.
        outcome.errorCode = std::stoi(std::string(e.what()).substr(std::string("sys error ").size()));
    }
    return outcome;
}

TEST(ProcessLine, KeepsAnAirborneRecordWithEveryField) {
    const Outcome out = run(airborneRecord(), defaultFilter());
    ASSERT_TRUE(out.record);
    const LiveTrafficRecord& r = *out.record;
    EXPECT_EQ(r.hexId, 0x4ca7b4U);
    EXPECT_DOUBLE_EQ(r.lat_deg, 52.3312);
    EXPECT_DOUBLE_EQ(r.lon_deg, 4.6021);
    // Comes from element 4; the 3300 in element 18 is used only when element 4 is no number.
    EXPECT_DOUBLE_EQ(r.alt_ft, 3250.0);
    EXPECT_TRUE(r.airborne);
    EXPECT_DOUBLE_EQ(r.groundSpeed_kt, 182.0);
    // Track and heading are separate values: 271.0 comes from element 3 and stays in degrees,
    // while the heading of 270.9 comes from element 25 and is stored in radians.
    EXPECT_DOUBLE_EQ(r.track_deg, 271.0);
    EXPECT_DOUBLE_EQ(r.verticalRate_fpm, -750.0);
    // The airspeed of element 20, not the ground speed of 182 in element 5.
    EXPECT_DOUBLE_EQ(r.airspeed_kt, 165.0);
    ASSERT_TRUE(r.bank_rad);
    EXPECT_NEAR(*r.bank_rad, 2.5 * 0.017453292519943295, 1e-12);  // stored negated
    ASSERT_TRUE(r.trueHeading_rad);
    EXPECT_NEAR(*r.trueHeading_rad, 270.9 * 0.017453292519943295, 1e-12);
    EXPECT_TRUE(r.headingGiven);
    EXPECT_DOUBLE_EQ(r.recordTime_s, 1717171717.25);
    // The parser leaves the airline empty, even though the callsign begins with three letters and
    // a digit.
    EXPECT_EQ(r.airline, "");
    EXPECT_EQ(r.model, "B738");
    EXPECT_EQ(r.origin, "EIDW");
    EXPECT_EQ(r.destination, "EHAM");
    EXPECT_EQ(r.callsign, "RYR4TX");
    EXPECT_EQ(r.registration, "EI-DYA");
    // This and the next three fields are not filled from the array; they must still have their
    // start values when the record is handed on.
    EXPECT_EQ(r.coupleFirst, "");
    EXPECT_FALSE(r.coupleSearched);
    EXPECT_EQ(r.dueTick, 0);
    EXPECT_FALSE(r.stationary);
    // The effects are filled beside the record. Reaching the collection step is reported
    // separately because a record can still be dropped after it.
    EXPECT_TRUE(out.effects.reachedCollection);
    EXPECT_EQ(out.effects.collectCallsign, "RYR4TX");
    EXPECT_EQ(out.effects.collectHexId, 0x4ca7b4U);
    EXPECT_EQ(out.effects.recordTime_s, 1717171717.25);
}

// One change to the airborne record and what must come of it.
struct Case {
    // The change may touch the record, the filter or both, since many rules depend on the two
    // together. The name is printed with each failure.
    const char* name;
    std::function<void(json&, feed::LiveFilter&)> change;
    std::function<void(const Outcome&)> check;
};

void kept(const Outcome& o) { ASSERT_TRUE(o.record); }
void dropped(const Outcome& o) {
    // Also demands that no error came, so that a case meant to be filtered out does not pass
    // because of a bad position or heading.
    EXPECT_FALSE(o.record);
    EXPECT_EQ(o.errorCode, 0);
}

TEST(ProcessLine, FiltersAndConversions) {
    // The boundaries are tested from both sides where they matter: 12 characters of registration
    // stay and 13 are emptied, address 2710 (10000) is dropped and 2711 is kept. Bad text in a
    // descriptive field such as type or callsign empties that field, while an impossible position
    // or a heading above 360 raises an error. The record lies about 6 nm from the range centre, so
    // a range of 5 drops it and the default of 40 keeps it.
    const Case cases[] = {
        // registration and the "F" flag
        {"registration 'null' is empty", [](json& j, auto&) { j[9] = "null"; },
         [](const Outcome& o) { ASSERT_TRUE(o.record); EXPECT_EQ(o.record->registration, ""); }},
        {"registration over 12 characters is empty", [](json& j, auto&) { j[9] = "ABCDEFGHIJKLM"; },
         [](const Outcome& o) { ASSERT_TRUE(o.record); EXPECT_EQ(o.record->registration, ""); }},
        {"registration of 12 characters stays", [](json& j, auto&) { j[9] = "ABCDEFGHIJKL"; },
         [](const Outcome& o) { ASSERT_TRUE(o.record); EXPECT_EQ(o.record->registration, "ABCDEFGHIJKL"); }},
        {"no registration and flag F drops", [](json& j, auto&) { j[9] = ""; j[7] = "F"; }, dropped},
        {"registration and flag F stays", [](json& j, auto&) { j[7] = "F"; }, kept},
        {"no registration and no callsign drops", [](json& j, auto&) { j[9] = "null"; j[13] = "null"; }, dropped},
        {"FLARM glider without registration drops",
         [](json& j, auto&) { j[7] = "T"; j[9] = "null"; j[8] = "ASW20"; j[17] = "T_flarm"; j[28] = "null"; }, dropped},
        {"FLARM source without prefix and no registration drops",
         [](json& j, auto&) { j[9] = ""; j[17] = "flarm"; }, dropped},
        {"FLARM aircraft with registration stays", [](json& j, auto&) { j[17] = "T_flarm"; j[8] = "DR40"; }, kept},
        {"no registration from ADS-B stays", [](json& j, auto&) { j[9] = "null"; j[17] = "X_adsb_icao"; }, kept},
        // type
        {"type ZZZZ is empty", [](json& j, auto&) { j[8] = "ZZZZ"; },
         [](const Outcome& o) { ASSERT_TRUE(o.record); EXPECT_EQ(o.record->model, ""); }},
        {"type 0 is empty", [](json& j, auto&) { j[8] = "0"; },
         [](const Outcome& o) { ASSERT_TRUE(o.record); EXPECT_EQ(o.record->model, ""); }},
        {"type not a text is empty", [](json& j, auto&) { j[8] = 738; },
         [](const Outcome& o) { ASSERT_TRUE(o.record); EXPECT_EQ(o.record->model, ""); }},
        {"glider type drops", [](json& j, auto&) { j[8] = "GLID"; }, dropped},
        {"ground vehicle type drops", [](json& j, auto&) { j[8] = "GRND"; }, dropped},
        {"emitter category B2 drops", [](json& j, auto&) { j[28] = "B2"; }, dropped},
        {"emitter category C1 drops", [](json& j, auto&) { j[28] = "C1"; }, dropped},
        {"emitter category A5 stays", [](json& j, auto&) { j[28] = "A5"; }, kept},
        // position
        {"latitude above 90 is error 744", [](json& j, auto&) { j[1] = 90.5; },
         [](const Outcome& o) { EXPECT_EQ(o.errorCode, 744); }},
        {"longitude below -180 is error 744", [](json& j, auto&) { j[2] = -180.5; },
         [](const Outcome& o) { EXPECT_EQ(o.errorCode, 744); }},
        {"no-position box is error 744", [](json& j, auto&) { j[1] = 0.0005; j[2] = 0.01; },
         [](const Outcome& o) { EXPECT_EQ(o.errorCode, 744); }},
        {"missing position is error 744", [](json& j, auto&) { j[1] = nullptr; j[2] = nullptr; },
         [](const Outcome& o) { EXPECT_EQ(o.errorCode, 744); }},
        {"integral coordinates count", [](json& j, auto& f) { j[1] = 52; j[2] = 5; f.rangeCentre = {52.0, 5.0}; },
         [](const Outcome& o) { ASSERT_TRUE(o.record); EXPECT_DOUBLE_EQ(o.record->lat_deg, 52.0); }},
        {"outside the range drops", [](json&, auto& f) { f.range_nm = 5.0; }, dropped},
        // heading
        {"heading 0 is 2 pi and track 0 becomes 360", [](json& j, auto&) { j[25] = 0; j[3] = 0; },
         [](const Outcome& o) {
             // North is stored as a full turn, not as 0. The track of 0 counts as missing and
             // takes over the heading, which makes it 360.
             ASSERT_TRUE(o.record);
             EXPECT_DOUBLE_EQ(*o.record->trueHeading_rad, 6.283185307179586);
             EXPECT_DOUBLE_EQ(o.record->track_deg, 360.0);
         }},
        // A missing heading is no north: moving, the aircraft faces along its track; standing, it
        // gets none and keeps its own. Element 25 gave none either way.
        {"heading null while moving is the track", [](json& j, auto&) { j[25] = nullptr; j[3] = 301.0; },
         [](const Outcome& o) {
             // At 182 kt the track stands in for the heading: 301 degrees become about 5.253 rad.
             // headingGiven stays false, so that users of the record can tell a derived heading
             // from a sent one.
             ASSERT_TRUE(o.record);
             ASSERT_TRUE(o.record->trueHeading_rad);
             EXPECT_NEAR(*o.record->trueHeading_rad, 301.0 * 0.017453292519943295, 1e-12);
             EXPECT_DOUBLE_EQ(o.record->track_deg, 301.0);
             EXPECT_FALSE(o.record->headingGiven);
         }},
        {"heading not a number while moving is the track", [](json& j, auto&) { j[25] = "x"; },
         [](const Outcome& o) {
             // A text in element 25 is treated like null, not as an error, and the unchanged track
             // of 271 is used.
             ASSERT_TRUE(o.record);
             ASSERT_TRUE(o.record->trueHeading_rad);
             EXPECT_NEAR(*o.record->trueHeading_rad, 271.0 * 0.017453292519943295, 1e-12);
         }},
        {"heading missing at the end of a short record is the track", [](json& j, auto&) { j.erase(j.begin() + 25, j.end()); },
         [](const Outcome& o) {
             // Elements 25 to 28 are gone, so the emitter category is missing as well. The source
             // in element 17 is still there, and that is what allows the track to be used.
             ASSERT_TRUE(o.record);
             ASSERT_TRUE(o.record->trueHeading_rad);
             EXPECT_NEAR(*o.record->trueHeading_rad, 271.0 * 0.017453292519943295, 1e-12);
         }},
        {"heading null taxiing at 3.8 kt is the track",
         [](json& j, auto& f) { j[25] = nullptr; j[4] = 0; j[5] = 3.8; j[3] = 242.0; f.parkAirport = core::Position{52.3312, 4.6021}; },
         [](const Outcome& o) {
             // The park airport is put at the record's own position; without it this ground record
             // would be dropped before its heading could be checked. 3.8 kt is enough to count as
             // moving.
             ASSERT_TRUE(o.record);
             EXPECT_FALSE(o.record->airborne);
             ASSERT_TRUE(o.record->trueHeading_rad);
             EXPECT_NEAR(*o.record->trueHeading_rad, 242.0 * 0.017453292519943295, 1e-12);
         }},
        {"heading null standing gives none",
         [](json& j, auto& f) { j[25] = nullptr; j[4] = 0; j[5] = 0.0; j[3] = 242.0; f.parkAirport = core::Position{52.3312, 4.6021}; },
         [](const Outcome& o) {
             // At 0 kt the track says nothing about where the nose points, so no heading is
             // derived, though the track itself is kept.
             ASSERT_TRUE(o.record);
             EXPECT_FALSE(o.record->trueHeading_rad);
             EXPECT_FALSE(o.record->headingGiven);
             EXPECT_DOUBLE_EQ(o.record->track_deg, 242.0);
         }},
        {"heading null and track 0 gives none", [](json& j, auto&) { j[25] = nullptr; j[3] = 0.0; },
         [](const Outcome& o) {
             // A track of 0 counts as no track, so there is nothing to derive a heading from, even
             // at 182 kt.
             ASSERT_TRUE(o.record);
             EXPECT_FALSE(o.record->trueHeading_rad);
             EXPECT_DOUBLE_EQ(o.record->track_deg, 0.0);
         }},
        {"track 0 with a heading is the heading", [](json& j, auto&) { j[25] = 337.5; j[3] = 0.0; },
         [](const Outcome& o) {
             // The reverse of the fallback: a sent heading replaces a track of 0, and headingGiven
             // is true because element 25 held the value.
             ASSERT_TRUE(o.record);
             EXPECT_NEAR(o.record->track_deg, 337.5, 1e-9);
             EXPECT_TRUE(o.record->headingGiven);
         }},
        {"heading 360 is kept", [](json& j, auto&) { j[25] = 360.0; },
         [](const Outcome& o) { ASSERT_TRUE(o.record); EXPECT_NEAR(*o.record->trueHeading_rad, 6.283185307179586, 1e-12); }},
        {"heading above 360 is error 746", [](json& j, auto&) { j[25] = 360.5; },
         [](const Outcome& o) { EXPECT_EQ(o.errorCode, 746); }},
        {"negative heading gives none", [](json& j, auto&) { j[25] = -1.0; },
         [](const Outcome& o) { ASSERT_TRUE(o.record); EXPECT_FALSE(o.record->trueHeading_rad); EXPECT_FALSE(o.record->headingGiven); }},
        {"heading ignored without adsb_icao", [](json& j, auto&) { j[17] = "mlat"; j[25] = 999.0; },
         [](const Outcome& o) { ASSERT_TRUE(o.record); EXPECT_FALSE(o.record->trueHeading_rad); }},
        {"heading from a prefixed adsb_icao source", [](json& j, auto&) { j[17] = "X_adsb_icao"; },
         [](const Outcome& o) {
             // One letter and an underscore may stand before adsb_icao. The cases below show the
             // limits: two letters, a digit, or another source behind the prefix give no heading.
             // With such a source the value is not even checked, so 999 raises no error.
             ASSERT_TRUE(o.record);
             ASSERT_TRUE(o.record->trueHeading_rad);
             EXPECT_NEAR(*o.record->trueHeading_rad, 270.9 * 0.017453292519943295, 1e-12);
             EXPECT_TRUE(o.record->headingGiven);
         }},
        {"heading ignored from prefixed mlat", [](json& j, auto&) { j[17] = "X_mlat"; j[25] = 999.0; },
         [](const Outcome& o) { ASSERT_TRUE(o.record); EXPECT_FALSE(o.record->trueHeading_rad); }},
        {"heading ignored from T_adsb", [](json& j, auto&) { j[17] = "T_adsb"; },
         [](const Outcome& o) { ASSERT_TRUE(o.record); EXPECT_FALSE(o.record->trueHeading_rad); }},
        {"heading ignored behind a longer prefix", [](json& j, auto&) { j[17] = "XY_adsb_icao"; },
         [](const Outcome& o) { ASSERT_TRUE(o.record); EXPECT_FALSE(o.record->trueHeading_rad); }},
        {"heading ignored behind a prefix that is no letter", [](json& j, auto&) { j[17] = "1_adsb_icao"; },
         [](const Outcome& o) { ASSERT_TRUE(o.record); EXPECT_FALSE(o.record->trueHeading_rad); }},
        // address
        {"address 2710 (10000) drops", [](json& j, auto&) { j[0] = "2710"; }, dropped},
        {"address 2711 stays", [](json& j, auto&) { j[0] = "2711"; },
         [](const Outcome& o) { ASSERT_TRUE(o.record); EXPECT_EQ(o.record->hexId, 10001U); }},
        {"address not hexadecimal drops", [](json& j, auto&) { j[0] = "xyz"; }, dropped},
        {"address too long for 32 bits drops", [](json& j, auto&) { j[0] = "123456789"; }, dropped},
        {"empty address drops", [](json& j, auto&) { j[0] = ""; }, dropped},
        // callsign
        {"callsign with @ is emptied and kept", [](json& j, auto&) { j[13] = "RYR@4"; },
         [](const Outcome& o) { ASSERT_TRUE(o.record); EXPECT_EQ(o.record->callsign, ""); }},
        {"callsign null is emptied", [](json& j, auto&) { j[13] = "null"; },
         [](const Outcome& o) { ASSERT_TRUE(o.record); EXPECT_EQ(o.record->callsign, ""); }},
        {"tow vehicle drops", [](json& j, auto&) { j[13] = "TOW 12"; }, dropped},
        {"ERARMTR0 drops", [](json& j, auto&) { j[13] = "ERARMTR0"; }, dropped},
        {"blocked callsign drops", [](json&, auto& f) { f.blockCallsign = "RYR4TX"; },
         [](const Outcome& o) {
             // The drop is reported with the address and a status line, so that the caller can act
             // on the aircraft and tell the user.
             EXPECT_FALSE(o.record);
             EXPECT_EQ(o.effects.blockedHexId, 0x4ca7b4U);
             EXPECT_EQ(o.effects.statusLine, "Reader: Live aircraft RYR4TX blocked");
         }},
        // altitude
        {"QNH 1023 adds 300 ft", [](json&, auto& f) { f.qnh_hPa = 1023; },
         [](const Outcome& o) { ASSERT_TRUE(o.record); EXPECT_DOUBLE_EQ(o.record->alt_ft, 3550.0); }},
        // A field below sea level on a high-pressure day: the pressure altitude of an aircraft
        // on short final is below 0, and corrected it is the aircraft's height, not the ground.
        {"QNH 1023 lifts a pressure altitude of -100 ft to 200 ft",
         [](json& j, auto& f) { j[4] = -100; j[5] = 140.0; f.qnh_hPa = 1023; f.parkElevation_ft = -11.0; },
         [](const Outcome& o) {
             // Each hPa above 1013 adds 30 ft: 10 hPa give 300 ft, and -100 becomes 200. That is
             // 211 ft above the field at -11 ft, so at 140 kt the aircraft is flying. Testing the
             // uncorrected altitude for being below 0 would put it on the ground.
             ASSERT_TRUE(o.record);
             EXPECT_DOUBLE_EQ(o.record->alt_ft, 200.0);
             EXPECT_TRUE(o.record->airborne);
         }},
        {"QNH 1013 leaves a pressure altitude of -100 ft on the ground",
         [](json& j, auto& f) { j[4] = -100; j[5] = 30.0; j[1] = 52.31; j[2] = 4.76;
                               // Here nothing is added, so the altitude stays below 0 and is
                               // stored as 0. The position is about 0.2 nm from the park airport,
                               // which keeps the ground record from being dropped.
                               f.parkAirport = core::Position{52.3086, 4.7639}; },
         [](const Outcome& o) { ASSERT_TRUE(o.record); EXPECT_DOUBLE_EQ(o.record->alt_ft, 0.0); }},
        {"fallback altitude when element 4 is no number", [](json& j, auto&) { j[4] = nullptr; },
         [](const Outcome& o) { ASSERT_TRUE(o.record); EXPECT_DOUBLE_EQ(o.record->alt_ft, 3300.0); }},
        {"30 kt airborne is on the ground and dropped without park airport",
         [](json& j, auto&) { j[5] = 30.0; }, dropped},
        {"ground record near the park airport stays",
         [](json& j, auto& f) { j[5] = 30.0; j[1] = 52.31; j[2] = 4.76; f.parkAirport = core::Position{52.3086, 4.7639}; },
         [](const Outcome& o) {
             // 30 kt is too slow to fly, so the sent 3250 ft is replaced by 0 and the bank of
             // element 23 is discarded. In the next case 0.1 degree of latitude puts the record 6
             // nm from the park airport: it is dropped, but only after the collection step.
             ASSERT_TRUE(o.record);
             EXPECT_DOUBLE_EQ(o.record->alt_ft, 0.0);
             EXPECT_FALSE(o.record->airborne);
             EXPECT_FALSE(o.record->bank_rad);
         }},
        {"ground record 6 nm from the park airport drops",
         [](json& j, auto& f) { j[5] = 0.0; j[4] = 0; j[1] = 52.4086; j[2] = 4.7639; f.parkAirport = core::Position{52.3086, 4.7639}; },
         [](const Outcome& o) { EXPECT_FALSE(o.record); EXPECT_TRUE(o.effects.reachedCollection); }},
        {"40 ft above the park airport at 100 kt is on the ground",
         [](json& j, auto& f) { j[4] = 540; j[5] = 100.0; j[1] = 52.31; j[2] = 4.76;
                               // 540 ft is 40 ft above the field at 500 ft, which counts as on the
                               // ground even at 100 kt. At 600 ft, 100 ft above the field, the
                               // same speed counts as flying, so height decides between these two
                               // cases.
                               f.parkAirport = core::Position{52.3086, 4.7639}; f.parkElevation_ft = 500.0; },
         [](const Outcome& o) { ASSERT_TRUE(o.record); EXPECT_DOUBLE_EQ(o.record->alt_ft, 0.0); }},
        {"100 ft above the park airport at 100 kt flies",
         [](json& j, auto& f) { j[4] = 600; j[5] = 100.0; f.parkElevation_ft = 500.0; },
         [](const Outcome& o) { ASSERT_TRUE(o.record); EXPECT_DOUBLE_EQ(o.record->alt_ft, 600.0); }},
        {"without an elevation 100 ft at 100 kt flies (h is alt + 1000)",
         [](json& j, auto&) { j[4] = 100; j[5] = 100.0; },
         [](const Outcome& o) { ASSERT_TRUE(o.record); EXPECT_TRUE(o.record->airborne); }},
        // airspeed bands
        {"no airspeed at 2000 ft is 180", [](json& j, auto&) { j[20] = nullptr; j[4] = 2000; },
         [](const Outcome& o) { ASSERT_TRUE(o.record); EXPECT_DOUBLE_EQ(o.record->airspeed_kt, 180.0); }},
        {"no airspeed at 2001 ft is 220", [](json& j, auto&) { j[20] = nullptr; j[4] = 2001; },
         [](const Outcome& o) { ASSERT_TRUE(o.record); EXPECT_DOUBLE_EQ(o.record->airspeed_kt, 220.0); }},
        {"no airspeed at 20001 ft is 430", [](json& j, auto&) { j[20] = nullptr; j[4] = 20001; },
         [](const Outcome& o) { ASSERT_TRUE(o.record); EXPECT_DOUBLE_EQ(o.record->airspeed_kt, 430.0); }},
        // bank
        {"bank -1 gives none", [](json& j, auto&) { j[23] = -1; },
         [](const Outcome& o) { ASSERT_TRUE(o.record); EXPECT_FALSE(o.record->bank_rad); }},
        {"bank 0 gives none", [](json& j, auto&) { j[23] = 0; },
         [](const Outcome& o) { ASSERT_TRUE(o.record); EXPECT_FALSE(o.record->bank_rad); }},
        // route and time
        {"route null is empty", [](json& j, auto&) { j[11] = "null"; j[12] = nullptr; },
         [](const Outcome& o) { ASSERT_TRUE(o.record); EXPECT_EQ(o.record->origin, ""); EXPECT_EQ(o.record->destination, ""); }},
        {"integral time counts", [](json& j, auto&) { j[10] = 1717171717; },
         [](const Outcome& o) { ASSERT_TRUE(o.record); EXPECT_DOUBLE_EQ(o.record->recordTime_s, 1717171717.0); }},
        {"short array reads null past its end", [](json& j, auto&) { j.erase(j.begin() + 17, j.end()); },
         [](const Outcome& o) {
             // Everything from element 17 on is missing. Without a source even the track does not
             // stand in for the heading, unlike in the case that cuts the array at 25. The missing
             // airspeed is filled in by altitude: 3250 ft lies in the band above 2000 ft, which
             // gives 220.
             ASSERT_TRUE(o.record);
             EXPECT_FALSE(o.record->trueHeading_rad);  // no source: no heading
             EXPECT_DOUBLE_EQ(o.record->airspeed_kt, 220.0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Record and filter are made anew for each case, so a change cannot leak into the next
        // one.
        json value = airborneRecord();
        feed::LiveFilter filter = defaultFilter();
        c.change(value, filter);
        // A failed ASSERT inside a check leaves only that function, so the remaining cases still
        // run.
        c.check(run(value, filter));
    }
}

// The time is noted before the type filter drops the record, so the feed's time moves on even when
// no aircraft of a block is kept. The collection step comes after that filter and is not reached.
TEST(ProcessLine, DroppedRecordStillGivesTheFeedTime) {
    json value = airborneRecord();
    value[8] = "BALL";
    const Outcome out = run(value, defaultFilter());
    EXPECT_FALSE(out.record);
    EXPECT_EQ(out.effects.recordTime_s, 1717171717.25);
    EXPECT_FALSE(out.effects.reachedCollection);
}

// An object and a plain number are both refused with std::invalid_argument, not with the numbered
// error used for bad positions, so a caller has to be ready for both kinds. The braces in the
// first call make an object, because the inner list is a pair that starts with a text.
TEST(ProcessLine, ValueThatIsNoArrayThrowsAStandardException) {
    feed::BlockState block;
    feed::LineEffects effects;
    EXPECT_THROW(feed::processLine(json{{"a", 1}}, defaultFilter(), block, effects), std::invalid_argument);
    EXPECT_THROW(feed::processLine(json(17), defaultFilter(), block, effects), std::invalid_argument);
}

// One BlockState is shared by all passes, unlike in run(), because the test is about what it
// remembers between records.
TEST(ProcessLine, BlockedCallsignIsAnnouncedOnceThenReleasedWhenTheSettingChanges) {
    feed::BlockState block;
    feed::LiveFilter filter = defaultFilter();
    filter.blockCallsign = "RYR4TX";
    const auto pass = [&](const char* callsign) {
        json value = airborneRecord();
        value[13] = callsign;
        feed::LineEffects effects;
        // Each pass gets new effects, so an empty status line means that this very call reported
        // nothing.
        const bool keptRecord = feed::processLine(value, filter, block, effects).has_value();
        return std::make_tuple(keptRecord, effects.statusLine, effects.blockedHexId.has_value());
    };

    EXPECT_EQ(pass("RYR4TX"), std::make_tuple(false, std::string("Reader: Live aircraft RYR4TX blocked"), true));
    EXPECT_EQ(pass("RYR4TX"), std::make_tuple(false, std::string(), false));  // once only
    // Another callsign passes while the block is in force and does not end it; no release is
    // announced.
    EXPECT_EQ(pass("KLM641"), std::make_tuple(true, std::string(), false));

    filter.blockCallsign = "KLM641";
    // A call reports at most one status line here. The release of the old callsign comes first,
    // though the record of the new one is already dropped; its own announcement and address follow
    // with the next record.
    EXPECT_EQ(pass("KLM641"), std::make_tuple(false, std::string("Reader: Live aircraft RYR4TX no longer blocked"), false));
    EXPECT_EQ(pass("KLM641"), std::make_tuple(false, std::string("Reader: Live aircraft KLM641 blocked"), true));
}

// 0 is the answer for anything that cannot be read, and processLine drops it with the other
// addresses up to 10000. ffffffff is the largest value that fits in 32 bits; one more gives 0
// because it is refused, not cut down. A sign is refused too, so "-1" does not turn into a large
// address.
TEST(ParseHexId, ReadsHexadecimalAndRejectsTheRest) {
    EXPECT_EQ(feed::lf_parseHexId("4ca7b4"), 0x4ca7b4U);
    EXPECT_EQ(feed::lf_parseHexId("4CA7B4"), 0x4ca7b4U);
    EXPECT_EQ(feed::lf_parseHexId("ffffffff"), 0xffffffffU);
    EXPECT_EQ(feed::lf_parseHexId("100000000"), 0U);
    EXPECT_EQ(feed::lf_parseHexId("-1"), 0U);
    EXPECT_EQ(feed::lf_parseHexId(""), 0U);
}

}  // namespace

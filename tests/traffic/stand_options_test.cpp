// The learned stand options: numbering, the half hours added, the gaps filled between two
// sightings (also over midnight and from Sunday to Monday) and the pair of callsigns kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "airports/park_airport.h"
#include "core/main_window.h"
#include "traffic/stand_options.h"
#include "removal_fixture.h"

namespace traffictest {
namespace {

using traffic::OptionGap;

// Fixture with a single stand, D7, which the calls address as number 1. The tests feed sightings
// to the option functions and read the stored half hours back by option number.
class StandOptions : public RemovalRules {
protected:
    void SetUp() override {
        RemovalRules::SetUp();
        addStand("D7", {kLat, kLon});
        // The counter is global; it starts from zero here because a test below expects an exact
        // count.
        airports::g_parkAirportUpdateCount.store(0);
        aircraft.airline = "KLM";
        aircraft.model = "B738";
        aircraft.callsign = "KLM1234";
        aircraft.registration = "PH-BXA";
        // The key under which realOptions and softOptions keep this aircraft's last visit.
        aircraft.hexId = 0x484f6d;
    }
    airports::Stand& stand() { return airports::g_stands[0]; }
    // Lists the half hours set in the options with this number, in ascending order within an
    // option. The weekday is ignored, and an unknown number gives an empty list.
    std::vector<int> slotsOf(std::uint32_t number) {
        std::vector<int> slots;
        for (const auto& o : stand().options)
            if (o.number == number)
                for (int s = 0; s < 48; ++s)
                    if (o.hours.test(s)) slots.push_back(s);
        return slots;
    }
    core::InjectedAircraft aircraft;
};

TEST_F(StandOptions, ANewOptionDropsInactiveOnesAtTheEndAndNumbersOnFromTheLast) {
    // Number 0 marks an inactive option. The two at the end are dropped and the new one takes 2 +
    // 1 = 3, leaving three options instead of five.
    for (std::uint32_t n : {1U, 2U, 0U, 0U}) {
        airports::StandOption o;
        o.number = n;
        stand().options.push_back(o);
    }
    const std::uint32_t number = traffic::newStandOption(stand(), aircraft, false, {1, 20}, "KLM1234_", "PH-BXA");
    EXPECT_EQ(number, 3U);
    ASSERT_EQ(stand().options.size(), 3U);
    const auto& o = stand().options.back();
    EXPECT_EQ(o.callsign, "KLM1234");  // a trailing "_" is never stored
    EXPECT_EQ(o.day, 1U);
    EXPECT_TRUE(o.open);
    EXPECT_FALSE(o.soft);
    EXPECT_EQ(slotsOf(3), std::vector<int>{20});
}

TEST_F(StandOptions, TheDatabaseGivesTheOptionItsOperatorAndType) {
    // The record must be in place before the option is made: its type B73H and operator TRA then
    // replace the aircraft's own B738 and KLM.
    catalogue::g_dbaseRegistrations["PH-BXA"] = {"KLM", "B73H", "TRA", false};
    traffic::newStandOption(stand(), aircraft, true, {3, 5}, "KLM1234", "PH-BXA");
    EXPECT_EQ(stand().options.back().airline, "TRA");
    EXPECT_EQ(stand().options.back().type, "B73H");
    EXPECT_TRUE(stand().options.back().soft);
}

TEST_F(StandOptions, GapSearch) {
    struct Case {
        const char* name;
        core::WeekSlot visit;
        core::WeekSlot now;
        OptionGap::Kind kind;
        // Half hours from the visit to now: 23 - 20 = 3 on one day, 48 - 46 + 1 = 3 over midnight.
        // Five still count as a gap, six no longer do, and None goes with 0.
        std::int32_t halfHours;
    };
    const std::vector<Case> cases{
        {"the same half hour", {1, 20}, {1, 20}, OptionGap::None, 0},
        {"10:00 and 11:30", {1, 20}, {1, 23}, OptionGap::SameDay, 3},
        {"2.5 hours", {1, 20}, {1, 25}, OptionGap::SameDay, 5},
        {"3 hours are no gap", {1, 20}, {1, 26}, OptionGap::None, 0},
        {"Sunday 23:00 and Monday 00:30", {7, 46}, {1, 1}, OptionGap::OverMidnight, 3},
        {"Tuesday 23:30 and Wednesday 00:00", {2, 47}, {3, 0}, OptionGap::OverMidnight, 1},
        {"a week ago late in the day is no same-day gap", {1, 46}, {1, 0}, OptionGap::None, 0},
        {"two days apart", {1, 46}, {3, 1}, OptionGap::None, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OptionGap gap = traffic::lf_findOptionGap(c.visit, c.now);
        EXPECT_EQ(gap.kind, c.kind);
        EXPECT_EQ(gap.halfHours, c.halfHours);
    }
}

TEST_F(StandOptions, SightingsAtTenAndHalfPastElevenFillTheHoursBetween) {
    ASSERT_TRUE(traffic::lf_addRealOption(1, aircraft, false, {2, 20}, false));
    // Slot 23 is three half hours after slot 20, so the same option also receives 21 and 22.
    ASSERT_TRUE(traffic::lf_addRealOption(1, aircraft, true, {2, 23}, false));
    EXPECT_EQ(slotsOf(1), (std::vector<int>{20, 21, 22, 23}));
    // The visit moves on to the latest sighting, so the next gap is measured from there.
    EXPECT_EQ(stand().realOptions.at(aircraft.hexId).slot, (core::WeekSlot{2, 23}));
    // One update for each successful call; the two filled half hours add none of their own.
    EXPECT_EQ(airports::g_parkAirportUpdateCount.load(), 2);
    EXPECT_EQ(core::g_mainWindow.parkingUpdates.load(), 2);
}

TEST_F(StandOptions, AThreeHourGapIsNotFilled) {
    traffic::lf_addRealOption(1, aircraft, false, {2, 20}, false);
    // 26 - 20 = 6 half hours is too long to fill. The new sighting still joins option 1, but 21 to
    // 25 stay empty.
    traffic::lf_addRealOption(1, aircraft, true, {2, 26}, false);
    EXPECT_EQ(slotsOf(1), (std::vector<int>{20, 26}));
}

TEST_F(StandOptions, FromSundayNightToMondayMorningTheHoursGoIntoTwoOptions) {
    const std::uint32_t sunday = traffic::newStandOption(stand(), aircraft, false, {7, 46}, "KLM1234", "PH-BXA");
    const std::uint32_t monday = traffic::newStandOption(stand(), aircraft, false, {1, 1}, "", "PH-BXA");
    // From slot 46 to slot 1 of the next day are three half hours. Slot 47 goes to the Sunday
    // option and slot 0 to the Monday one, as an option holds a single weekday.
    traffic::lf_fillOptionGapOverMidnight({1, 1}, aircraft, true, monday, 3, 1, sunday);
    EXPECT_EQ(slotsOf(sunday), (std::vector<int>{46, 47}));
    EXPECT_EQ(slotsOf(monday), (std::vector<int>{0, 1}));
    // The Monday option was made with an empty callsign, which the filling completes.
    EXPECT_EQ(stand().options[1].callsign, "KLM1234");
}

TEST_F(StandOptions, TheGapSearchOverMidnightPointsTheVisitToTheNewDay) {
    // Seen on Sunday at 23:00 (a soft option), then on Monday at 00:30 with a Monday option.
    ASSERT_TRUE(traffic::lf_addSoftOption(1, aircraft, true, {7, 46}));
    // Holds only 00:00 so far; the sighting at 00:30 must find this option and add to it.
    traffic::newStandOption(stand(), aircraft, true, {1, 0}, "KLM1234", "PH-BXA");
    ASSERT_TRUE(traffic::lf_addSoftOption(1, aircraft, true, {1, 1}));
    const airports::StandVisit visit = stand().softOptions.at(aircraft.hexId);
    EXPECT_EQ(visit.slot, (core::WeekSlot{1, 1}));
    EXPECT_EQ(slotsOf(1), (std::vector<int>{46, 47}));
    // The option number is read from the visit itself: had it still pointed to the Sunday option,
    // this would give 46 and 47.
    EXPECT_EQ(slotsOf(visit.option), (std::vector<int>{0, 1}));
}

TEST_F(StandOptions, TheFirstCallsignStaysAndTheCoupleFollowsTheLatestOther) {
    const std::uint32_t n = traffic::newStandOption(stand(), aircraft, false, {1, 10}, "A", "PH-BXA");
    // The reference stays valid because the updates below change this option in place and add none
    // to the list.
    const auto& o = stand().options.back();
    ASSERT_TRUE(traffic::updateStandOption(stand(), {1, 11}, n, "B_"));
    EXPECT_EQ(o.coupleCallsign, "B");
    traffic::updateStandOption(stand(), {1, 12}, n, "C");
    EXPECT_EQ(o.coupleCallsign, "C");
    // Seeing the first callsign again must not overwrite the couple, so C stays.
    traffic::updateStandOption(stand(), {1, 13}, n, "A");
    EXPECT_EQ(o.callsign, "A");
    EXPECT_EQ(o.coupleCallsign, "C");
    // No option has number 9, so nothing can be updated.
    EXPECT_FALSE(traffic::updateStandOption(stand(), {1, 13}, 9, "A"));
    // Slots end at 47, so 48 is refused with false.
    EXPECT_FALSE(traffic::updateStandOption(stand(), {1, 48}, n, "A"));  // logged, never thrown
}

TEST_F(StandOptions, RealOptionRules) {
    // Each copy lacks just one field, so each refusal below has a single cause; the complete
    // aircraft is then accepted on the same stand and half hour.
    core::InjectedAircraft noRegistration = aircraft;
    noRegistration.registration.clear();
    core::InjectedAircraft noCallsign = aircraft;
    noCallsign.callsign.clear();
    EXPECT_FALSE(traffic::lf_addRealOption(1, noRegistration, false, {1, 10}, false));
    EXPECT_FALSE(traffic::lf_addRealOption(1, noCallsign, false, {1, 10}, false));
    EXPECT_FALSE(traffic::lf_addRealOption(2, aircraft, false, {1, 10}, false));  // no such stand
    EXPECT_TRUE(traffic::lf_addRealOption(1, aircraft, false, {1, 10}, false));
    // Leaving in the same half hour: nothing new, the visit is forgotten.
    EXPECT_FALSE(traffic::lf_addRealOption(1, aircraft, true, {1, 10}, true));
    // The last argument true above ends the stay, which removes the aircraft's entry although the
    // call returns false.
    EXPECT_FALSE(stand().realOptions.contains(aircraft.hexId));
    // A closed option takes no further half hours.
    stand().options.back().open = false;
    EXPECT_FALSE(traffic::lf_addRealOption(1, aircraft, false, {1, 11}, false));
    // The refusal must not open a second option in place of the closed one.
    EXPECT_EQ(stand().options.size(), 1U);
}

}  // namespace
}  // namespace traffictest

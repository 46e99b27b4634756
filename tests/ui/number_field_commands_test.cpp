/*
 * Enters text into the number fields of a headless main window and follows what comes of it: the
 * parameter's value, the text the field shows afterwards, the status line, the log and the stored
 * setting. Further tests check what a changed field sets off elsewhere, such as a new feed range
 * or a request to adjust the parking. The last group covers the time shift, where three fields
 * together give one offset in minutes for the traffic and weather clients, and where traffic of
 * the old time has to leave.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "airports/park_airport.h"
#include "core/control_groups.h"
#include "core/log.h"
#include "core/parameter_registry.h"
#include "core/week_slot.h"
#include "feed/rt_client.h"
#include "simlink/sim_queues.h"
#include "traffic/traffic_state.h"
#include "ui/application.h"
#include "window_fixture.h"

namespace {

using testsupport::contains;

// The flags and offsets put back here are globals that the field commands or the tests set. They
// are restored before the base fixture closes down, so that no test starts with an active park
// airport or a time shift from the one before.
class NumberFields : public testsupport::MainWindowTest {
protected:
    void TearDown() override {
        airports::g_parkAirportActive.store(false);
        airports::g_parkAirportSettingsChanged.store(false);
        core::g_timeShiftActive.store(false);
        feed::g_rtWeatherClient.timeOffset_min.store(0);
        feed::g_rtTrafficClient.timeOffset_min.store(0);
        MainWindowTest::TearDown();
    }
};

TEST_F(NumberFields, EnterTakesTheNumberClampsItAndSavesIt) {
    struct Case {
        core::IntFieldParameter* field;
        int before;
        const char* typed;
        int after;
        const char* shown;
        const char* status;
        bool saved;
    } const cases[] = {
        {&core::LATERAL_RANGE, 40, "500", 100, "100", "The new LATERAL_RANGE is 100", true},
        {&core::LATERAL_RANGE, 40, "1", 2, "2", "The new LATERAL_RANGE is 2", true},
        {&core::LATERAL_RANGE, 40, "  25nm", 25, "25", "The new LATERAL_RANGE is 25", true},
        {&core::LATERAL_RANGE, 25, "", 40, "40", "The new LATERAL_RANGE is 40", true},
        {&core::LATERAL_RANGE, 40, "40", 40, "40", "Same LATERAL_RANGE value 40, no changes made", false},
        {&core::MATCHING_DEPTH, 4, "0", 1, "1", "The new MATCHING_DEPTH is 1", true},
        {&core::MATCHING_DEPTH, 1, "9", 4, "4", "The new MATCHING_DEPTH is 4", true},
        {&core::MAX_LIVE, 300, "5", 6, "6", "The new MAX_LIVE is 6", true},
        {&core::MAX_LIVE, 120, "300", 300, "", "The new MAX_LIVE is 300", true},  // the default shows empty
        {&core::MAX_LIVE, 120, "", 300, "", "The new MAX_LIVE is 300", true},
        {&core::AIRPORT_RANGE, 20, "7", 8, "8", "The new AIRPORT_RANGE is 8", true},
        {&core::AIRPORT_RANGE, 20, "31", 30, "30", "The new AIRPORT_RANGE is 30", true},
        {&core::AIRPORT_HEIGHT, 18000, "50000", 45000, "45000", "The new AIRPORT_HEIGHT is 45000", true},
        {&core::AIRPORT_HEIGHT, 18000, "1999", 2000, "2000", "The new AIRPORT_HEIGHT is 2000", true},
        // No park airport: the parking's delay notice has nothing to announce and clears the line.
        {&core::parking_percentage, 30, "150", 100, "100", "", false},
        {&core::parking_percentage, 30, "", 0, "0", "", false},
    };
    for (const Case& c : cases) {
        testsupport::resetAllParametersToDefaults();
        // The starting value is set and saved before anything is typed, so the settings hold a
        // known number to compare with.
        c.field->setValue(c.before);
        c.field->save();
        core::g_logger.flush();
        // Marks the end of the log, after a flush, so that the check below sees only the lines
        // this case wrote and not an equal line of an earlier one.
        const std::size_t logBefore = log.text().size();
        enter(*c.field, c.typed);
        const std::string logged = log.text().substr(logBefore);
        EXPECT_EQ(c.field->value(), c.after) << c.field->name << " " << c.typed;
        EXPECT_EQ(fieldText(*c.field), c.shown) << c.field->name << " " << c.typed;
        EXPECT_EQ(core::g_mainWindow.statusText(), c.status) << c.field->name << " " << c.typed;
        // The setting matches the new value if it was saved now, or if it never changed and still
        // holds what was saved above. For parking_percentage going from 30 to 100 neither is true:
        // the value changes in memory while the settings keep 30.
        EXPECT_EQ(stored(c.field->name, std::to_string(c.after)), c.saved || c.after == c.before)
            << c.field->name << " " << c.typed;
        EXPECT_EQ(contains(logged, c.field->name + "=" + std::to_string(c.after) + "\n"), c.saved)
            << c.field->name << " " << c.typed;
    }
}

// A number too large for an int is refused, not clamped: 99999999999 leaves 40 in place, while 500
// in the test above became 100. It also gets a message of its own.
TEST_F(NumberFields, BadTextKeepsTheStoredValueAndSaysWhy) {
    struct Case {
        const char* typed;
        const char* status;
        const char* logged;
    } const cases[] = {
        {"abc", "invalid input: abc", "invalid input: abc\n"},
        {"nan", "invalid input: nan", "invalid input: nan\n"},
        {"inf", "invalid input: inf", "invalid input: inf\n"},
        {"+-5", "invalid input: +-5", "invalid input: +-5\n"},
        {"99999999999", "number out of range: 99999999999",
         "===> procesTbInt exception number out of range, h=99999999999 \n"},
    };
    for (const Case& c : cases) {
        // Clears the message of the case before, so that it cannot be taken for the answer to this
        // one.
        core::g_mainWindow.clearStatusLine();
        enter(core::LATERAL_RANGE, c.typed);
        EXPECT_EQ(core::LATERAL_RANGE.value(), 40) << c.typed;
        EXPECT_EQ(fieldText(core::LATERAL_RANGE), "40") << c.typed;  // the stored value again
        EXPECT_EQ(core::g_mainWindow.statusText(), c.status) << c.typed;
        EXPECT_TRUE(contains(log.text(), c.logged)) << c.typed;
    }
    EXPECT_FALSE(contains(log.text(), "LATERAL_RANGE=")) << "nothing was saved";
}

TEST_F(NumberFields, FollowUpsOfChangedFields) {
    enter(core::LATERAL_RANGE, "500");
    EXPECT_EQ(core::g_rtRangeNm.load(), 100.0);
    // 100 nm are 185,200 m, so the range in metres is expected to be 10,000 m wider than the one
    // in nautical miles. Both follow the clamped 100 and not the 500 that was typed.
    EXPECT_EQ(core::g_rtRangeMetres.load(), 195200);
    EXPECT_TRUE(airports::g_parkAirportSettingsChanged.load());

    // Set directly and not through the field, so no follow-up runs here. The entries then go from
    // 2 down to 1 and from 1 up to 3, and only the second may raise the request.
    core::MATCHING_DEPTH.setValue(2);
    enter(core::MATCHING_DEPTH, "1");  // shallower: the unmatched stay unmatched
    EXPECT_FALSE(core::g_noMatchClearRequested.load());
    enter(core::MATCHING_DEPTH, "3");  // deeper: try them again
    EXPECT_TRUE(core::g_noMatchClearRequested.load());

    airports::g_parkAirportActive.store(true);
    // Lowered first, so that the flag found below can come only from the new percentage.
    core::g_parkingAdjustRequested.store(false);
    enter(core::parking_percentage, "45");
    EXPECT_TRUE(core::g_parkingAdjustRequested.load());
}

TEST_F(NumberFields, EnterIsSwallowedAndOtherKeysReachTheField) {
    platform::gui::enableWindow(core::AIRPORT_RANGE.hwnd.load(), true);
    recorder.type(core::AIRPORT_RANGE.controlId, "12");
    EXPECT_EQ(core::AIRPORT_RANGE.value(), 20);  // typing alone changes nothing
    recorder.pressEnter(core::AIRPORT_RANGE.controlId);
    EXPECT_EQ(core::AIRPORT_RANGE.value(), 12);
    EXPECT_EQ(fieldText(core::AIRPORT_RANGE), "12");  // no line break was typed into it

    // A disabled field takes nothing.
    platform::gui::enableWindow(core::AIRPORT_RANGE.hwnd.load(), false);
    // 25 lies within the field's range of 8 to 30, so it would be taken if the field were enabled.
    // That the value stays 12 is due to the disabled state alone.
    recorder.type(core::AIRPORT_RANGE.controlId, "25");
    recorder.pressEnter(core::AIRPORT_RANGE.controlId);
    EXPECT_EQ(core::AIRPORT_RANGE.value(), 12);
}

TEST_F(NumberFields, MaxFitTakesWholeHalfHoursWhileAParkAirportIsActive) {
    airports::g_parkAirportActive.store(true);
    core::INITIAL_LOAD_ONLY.setValue(true);  // no delay notice over the new value
    struct Case {
        const char* typed;
        int maxFit;
        float hours;
        const char* shown;
        const char* status;
    } const cases[] = {
        {"3", 5, 3.0F, "3", "The new MAX_FIT_FL is 3.0"},
        {"3.2", 5, 3.0F, "3", "The new MAX_FIT_FL is 3.0"},
        {"3.3", 6, 3.5F, "3.5", "The new MAX_FIT_FL is 3.5"},
        {"0.1", 0, 0.5F, "0.5", "The new MAX_FIT_FL is 0.5"},
        {"99", 47, 24.0F, "24", "The new MAX_FIT_FL is 24.0"},
        {"3.5", 6, 3.5F, "3.5", "The new MAX_FIT_FL is 3.5"},
        {"", 47, 24.0F, "24", "The new MAX_FIT_FL is 24.0"},
    };
    for (const Case& c : cases) {
        // Both parameters start from a matching pair, 10 hours and 19, which no row leads to. Each
        // row is therefore a real change and gets the message for a new value.
        core::MAX_FIT_FL.setValue(10.0F);
        core::MAX_FIT.setValue(19);
        enter(core::MAX_FIT_FL, c.typed);
        EXPECT_EQ(core::MAX_FIT.value(), c.maxFit) << c.typed;
        EXPECT_FLOAT_EQ(core::MAX_FIT_FL.value(), c.hours) << c.typed;
        EXPECT_EQ(fieldText(core::MAX_FIT_FL), c.shown) << c.typed;
        EXPECT_EQ(core::g_mainWindow.statusText(), c.status) << c.typed;
        EXPECT_TRUE(stored("MAX_FIT", std::to_string(c.maxFit))) << c.typed;
    }
    // The last row left 24 hours in place, so typing 24 changes nothing.
    enter(core::MAX_FIT_FL, "24");
    EXPECT_EQ(core::g_mainWindow.statusText(), "Same MAX_FIT_FL value 24, no changes made");
}

TEST_F(NumberFields, MaxFitRefusesTextThatIsNoFiniteNumber) {
    airports::g_parkAirportActive.store(true);
    core::MAX_FIT_FL.setValue(3.5F);
    core::MAX_FIT.setValue(6);
    // 1e99 is more than a float can hold. Unlike an integer that is too large, it gets the same
    // status text as the other refused inputs.
    for (const char* typed : {"nan", "inf", "-inf", "1e99", "abc"}) {
        enter(core::MAX_FIT_FL, typed);
        EXPECT_EQ(core::MAX_FIT.value(), 6) << typed;
        EXPECT_FLOAT_EQ(core::MAX_FIT_FL.value(), 3.5F) << typed;
        EXPECT_EQ(fieldText(core::MAX_FIT_FL), "3.5") << typed;
        EXPECT_EQ(core::g_mainWindow.statusText(), std::string("invalid input: ") + typed);
        EXPECT_TRUE(contains(log.text(), std::string(", h=") + typed + " \n")) << typed;
    }
    EXPECT_TRUE(contains(log.text(), "procesTbFloat exception not a finite number, h=nan \n"));
    EXPECT_FALSE(contains(log.text(), "MAX_FIT=")) << "nothing was saved";

    airports::g_parkAirportActive.store(false);  // no park airport: the field keeps the stored value
    enter(core::MAX_FIT_FL, "5");
    EXPECT_EQ(core::MAX_FIT.value(), 6);
    EXPECT_EQ(fieldText(core::MAX_FIT_FL), "3.5");
}

// --- the time shift

struct ShiftCase {
    // The first three texts are typed into the fields, shift_min is the total that must reach both
    // clients, and the last three are what the fields show afterwards. Those can differ from the
    // typed ones when the shift is cut to four weeks.
    const char* days;
    const char* hours;
    const char* minutes;
    int shift_min;
    const char* shownDays;
    const char* shownHours;
    const char* shownMinutes;
};

TEST_F(NumberFields, TimeShiftFieldsSetTheShiftOfBothServiceClients) {
    // The total is days × 1440 + hours × 60 + minutes. 27 days, 23 hours and 59 minutes give 38880
    // + 1380 + 59 = 40319, one minute below the limit of 40320, so that row stays as typed.
    const ShiftCase cases[] = {
        {"28", "23", "59", 40320, "28", "0", "0"},  // 41759 minutes: four weeks at most
        {"27", "23", "59", 40319, "27", "23", "59"},
        {"30", "0", "0", 40320, "28", "0", "0"},  // 30 days: clamped to 28
        {"0", "0", "1", 1, "0", "0", "1"},
    };
    for (const ShiftCase& c : cases) {
        core::g_logger.flush();
        const std::size_t logBefore = log.text().size();
        // Each entry applies the shift at once, together with what the other two fields hold at
        // that moment. In the third row the days are entered while 23 and 59 are still there from
        // the second, so 28 days already exceed the limit and the hours and minutes fall to 0.
        enter(core::TIME_SHIFT_DAYS, c.days);
        enter(core::TIME_SHIFT_HOURS, c.hours);
        enter(core::TIME_SHIFT_MINS, c.minutes);
        const std::string logged = log.text().substr(logBefore);
        EXPECT_EQ(feed::g_rtTrafficClient.timeOffset_min.load(), c.shift_min) << c.days;
        EXPECT_EQ(feed::g_rtWeatherClient.timeOffset_min.load(), c.shift_min) << c.days;
        EXPECT_TRUE(core::g_timeShiftActive.load());
        EXPECT_EQ(fieldText(core::TIME_SHIFT_DAYS), c.shownDays) << c.days;
        EXPECT_EQ(fieldText(core::TIME_SHIFT_HOURS), c.shownHours) << c.days;
        EXPECT_EQ(fieldText(core::TIME_SHIFT_MINS), c.shownMinutes) << c.days;
        EXPECT_TRUE(stored("TIME_SHIFT_DAYS", c.shownDays)) << c.days;
        EXPECT_EQ(contains(logged, "Time shifting is limited to 4 weeks\n"), c.shift_min == 40320) << c.days;
        EXPECT_TRUE(contains(logged, "Time shifted " + std::to_string(c.shift_min) +
                                         (c.shift_min > 1 ? " minutes\n" : " minute\n")))
            << c.days;
    }
    EXPECT_EQ(core::g_mainWindow.statusText(), "Time shifted 1 minute");

    // Days and hours are still 0 from the last row, so this entry brings the total to 0.
    enter(core::TIME_SHIFT_MINS, "0");  // no shift any more: the fields are emptied
    EXPECT_EQ(core::g_mainWindow.statusText(), "No time shift");
    EXPECT_FALSE(core::g_timeShiftActive.load());
    EXPECT_EQ(feed::g_rtTrafficClient.timeOffset_min.load(), 0);
    EXPECT_EQ(fieldText(core::TIME_SHIFT_DAYS), "");
    EXPECT_EQ(fieldText(core::TIME_SHIFT_MINS), "");
}

TEST_F(NumberFields, ATimeShiftTakesTheTrafficOfTheOldTimeOutOfTheSimulator) {
    // Builds a live aircraft with just the fields that decide how it is taken out: its ids, its
    // state and its callsign.
    auto aircraft = [](std::uint32_t hexId, std::uint32_t objectId, std::uint32_t state, const char* callsign) {
        core::InjectedAircraft head;
        head.callsign = callsign;
        head.hexId = hexId;
        traffic::SimAircraft a(traffic::TrackSample{}, head, 0.0);
        a.objectId = objectId;
        a.state = state;
        return a;
    };
    {
        std::lock_guard lock(traffic::g_trafficMutex);
        traffic::g_liveAircraft = {aircraft(0x100001, 31, traffic::StateInSim, "KLM11"),
                                   aircraft(0x100002, 0, traffic::StateCreateRequested, "KLM12"),  // still queued
                                   aircraft(0x100003, 0, traffic::StateCreateRequested, "KLM13")};  // already sent
        // Only KLM12 has a request in the queue, under the same id as its hexId. KLM13 is in the
        // same state but has none, and this is how the two can be told apart.
        simlink::CreateRequest queued;
        queued.tailNumber = "KLM12";
        queued.id = 0x100002;
        traffic::g_liveCreateQueue = {queued};
        traffic::g_removeQueue.clear();
    }
    enter(core::TIME_SHIFT_HOURS, "2");
    {
        std::lock_guard lock(traffic::g_trafficMutex);
        EXPECT_EQ(traffic::g_liveAircraft[0].state, traffic::StateRemoving);
        // Only KLM11 is in the simulator and has an object to remove, so there is one entry.
        EXPECT_EQ(traffic::g_removeQueue.size(), 1u);
        EXPECT_TRUE(traffic::g_liveCreateQueue.empty());
        // The request of KLM12 was dropped before it was sent, so the aircraft will not appear and
        // can be erased at once. KLM13 may still be created, so it is marked to be removed when
        // that happens.
        EXPECT_TRUE(traffic::g_liveAircraft[1].erase);
        EXPECT_FALSE(traffic::g_liveAircraft[1].removeWhenCreated);
        EXPECT_TRUE(traffic::g_liveAircraft[2].removeWhenCreated);
        traffic::g_liveAircraft.clear();
        traffic::g_removeQueue.clear();
    }
    EXPECT_TRUE(core::g_parkingAdjustRequested.load());
    EXPECT_EQ(feed::g_rtTrafficClient.timeOffset_min.load(), 120);
}

TEST_F(NumberFields, AStoredTimeShiftIsAppliedQuietlyAtStartUp) {
    ui::gf_installWindowCommands();
    // Put into the parameters without any entry in a field, as values from an earlier run would
    // be. Enabling the control groups must then apply them: 2 × 60 + 5 = 125 minutes.
    core::TIME_SHIFT_HOURS.setValue(2);
    core::TIME_SHIFT_MINS.setValue(5);
    // Lowered first, so that the check below shows that applying the shift did not raise it.
    core::g_parkingAdjustRequested.store(false);
    core::gf_enableControlGroups();
    EXPECT_EQ(feed::g_rtTrafficClient.timeOffset_min.load(), 125);
    EXPECT_EQ(feed::g_rtWeatherClient.timeOffset_min.load(), 125);
    EXPECT_TRUE(core::g_timeShiftActive.load());
    EXPECT_EQ(fieldText(core::TIME_SHIFT_HOURS), "2");
    EXPECT_EQ(fieldText(core::TIME_SHIFT_MINS), "5");
    EXPECT_EQ(core::g_mainWindow.statusText(), "");      // not announced
    EXPECT_FALSE(core::g_parkingAdjustRequested.load());  // and no traffic to rebuild yet
    // Leaves no time shift commands set for the tests that run after this one.
    core::gf_setTimeShiftCommands({});
}

}  // namespace

/*
 * Checks the fixed catalogue of parameters: control ids, number ranges, and the lists of the
 * registry that start-up works through. The catalogue objects are globals, and the registry only
 * points to them, so the tests compare the objects themselves with hand-kept lists and counts.
 * Adding or removing a parameter means changing those lists here too.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/parameter_catalogue.h"
#include "core/parameter_registry.h"

namespace {

// Kept by hand: a new control has to be added here, or its id is not checked at all.
std::vector<const core::WindowControl*> allControls() {
    using namespace core;
    return {&MSFS_2020, &SCAN_LIVERIES, &LIG_AUTOMATIC, &LIG_PRIORITIZE, &SUPPRESS_STUB, &LOG, &ALWAYS_ON_TOP,
            &SCAN_AIRPORTS, &AFG_AUTOMATIC, &NAV_LIGHTS_WHILE_PARKED, &LEARN_SOFT, &LIGHT_AIRCRAFT, &HELICOPTERS,
            &HIGH_PERF_AIRCRAFT, &GUID_CHANGES, &AUTO_RANGE, &SIM_TIME, &COLLISION_USER_GND, &COLLISION_USER_AIR,
            &COLLISION_LIVE_PARKED_GND, &KEEP_SIM_TIME_PAR, &PARK_FAKE, &WEEK, &PARK_SOFT, &INITIAL_LOAD_ONLY,
            &RT_PARKTRAFFIC_ONLY, &MATCHING_DEPTH, &LATERAL_RANGE, &MAX_LIVE, &TIME_SHIFT_HOURS, &TIME_SHIFT_DAYS,
            &AIRPORT_RANGE, &AIRPORT_HEIGHT, &TIME_SHIFT_MINS, &parking_percentage, &MAX_FIT, &MAX_FIT_FL,
            &MSFS_INSTALL_PATH, &MSFS_2024_INSTALL_PATH, &BLOCK_CALLSIGN, &CALLSIGN_2_OBJECTID,
            &CHECK_VERSION_BUTTON, &UNBLOCK_BUTTON, &FLUSH_STATIC_BUTTON, &REREAD_BUTTON};
}

TEST(ParameterCatalogue, ControlIdsAreUniqueAndExactlyTheIdsInUse) {
    std::set<unsigned> ids;
    for (const core::WindowControl* c : allControls()) {
        // insert reports false in second when the id is already in the set, which catches two
        // controls sharing one id.
        EXPECT_TRUE(ids.insert(c->controlId).second) << "id used twice: " << c->controlId;
        // No window has been created at this point, so no control may hold a handle yet.
        EXPECT_EQ(c->hwnd.load(), platform::gui::kNoWindow);
    }
    // Comparing whole sets fails for an id that is new as well as for one that has gone.
    std::set<unsigned> inUse = {32771, 32773, 32774, 32788, 32789, 32790, 32802, 32803, 32828, 32829};
    for (unsigned id : {32777u, 32778u, 32779u, 32780u, 32797u, 32798u, 32799u, 32800u}) inUse.insert(id);
    for (unsigned id = 32808; id <= 32811; ++id) inUse.insert(id);
    for (unsigned id = 32818; id <= 32820; ++id) inUse.insert(id);
    for (unsigned id = 32833; id <= 32835; ++id) inUse.insert(id);
    for (unsigned id = 32838; id <= 32840; ++id) inUse.insert(id);
    for (unsigned id = 32848; id <= 32856; ++id) inUse.insert(id);
    for (unsigned id = 32858; id <= 32862; ++id) inUse.insert(id);
    EXPECT_EQ(ids, inUse);
}

TEST(ParameterCatalogue, NumbersStartInsideTheirRanges) {
    const core::ParameterRegistry r = core::gf_makeParameterRegistry();
    std::vector<const core::IntParameter*> ints(r.plainIntegers.begin(), r.plainIntegers.end());
    ints.insert(ints.end(), r.integerFields.begin(), r.integerFields.end());
    // The registry does not list this one, so it is added by hand to get the same range check.
    ints.push_back(&core::parking_percentage);
    for (const core::IntParameter* p : ints) {
        EXPECT_LE(p->minValue, p->defaultValue) << p->name;
        EXPECT_LE(p->defaultValue, p->maxValue) << p->name;
        EXPECT_EQ(p->value(), p->defaultValue) << p->name;
    }
    EXPECT_EQ(core::MAX_FIT.maxValue, 47);
    // Both limits follow from MAX_FIT as half the value plus a half: 47 gives 47 * 0.5 + 0.5 = 24.
    EXPECT_EQ(core::MAX_FIT_FL.minValue, core::MAX_FIT.minValue * 0.5F + 0.5F);
    EXPECT_EQ(core::MAX_FIT_FL.maxValue, core::MAX_FIT.maxValue * 0.5F + 0.5F);
    EXPECT_EQ(core::CUSTOM_PARKING_PERCENTAGE.clamp(-1), -1);  // -1 = no custom percentage, a valid value
}

TEST(ParameterCatalogue, RegistryListsHoldWhatStartUpReads) {
    const core::ParameterRegistry r = core::gf_makeParameterRegistry();
    EXPECT_EQ(r.checkBoxes.size(), 26u);
    EXPECT_EQ(r.plainIntegers.size(), 4u);
    EXPECT_EQ(r.integerFields.size(), 9u);
    EXPECT_EQ(r.texts.size(), 26u);
    EXPECT_EQ(r.textFields.size(), 3u);
    std::set<std::string> keys;
    for (auto* p : r.checkBoxes) keys.insert(p->name);
    for (auto* p : r.plainIntegers) keys.insert(p->name);
    for (auto* p : r.integerFields) keys.insert(p->name);
    for (auto* p : r.texts) keys.insert(p->name);
    for (auto* p : r.textFields) keys.insert(p->name);
    // The five lists add up to 26 + 4 + 9 + 26 + 3 = 68, so 68 distinct names mean that no key is
    // listed twice.
    EXPECT_EQ(keys.size(), 68u);
    for (const char* never : {"parking_percentage", "MAX_FIT_FL", "CALLSIGN_2_OBJECTID", "Check version"})
        EXPECT_EQ(keys.count(never), 0u) << never;
}

// A text has no range, so the limits merely repeat the default.
TEST(ParameterClasses, TextParameterHoldsItsDefaultFourTimes) {
    const core::StringParameter p("COPY", "abc");
    EXPECT_EQ(p.value(), "abc");
    EXPECT_EQ(p.minValue, "abc");
    EXPECT_EQ(p.maxValue, "abc");
    EXPECT_EQ(p.defaultValue, "abc");
}

}  // namespace

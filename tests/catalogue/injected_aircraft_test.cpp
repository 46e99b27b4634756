/*
 * Builds injected aircraft from a small set of type tables and checks the category, timing, pitch
 * and size they receive. Each test starts from tables filled in SetUp, passes a traffic record
 * through make and reads the fields of the result. The tables are global, so they are cleared
 * before and after.
 */
#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "catalogue/aircraft_types.h"
#include "catalogue/dbase.h"
#include "core/thread_random.h"
#include "core/traffic_record.h"

namespace {

using namespace catalogue;

class InjectedAircraftTest : public ::testing::Test {
protected:
    void SetUp() override {
        gf_clearDbase();
        g_validModels = {"B744", "A320", "C172"};
        g_heavyTypes = {"B744"};
        g_largeTypes = {"A320"};
        g_wingspans = {{"B744", 64.44 * 0.5 / 1852}, {"A320", 35.8 * 0.5 / 1852}};
        // Derives the category sizes from the tables above, so it must come last.
        lf_computeCategoryWingspans();
    }
    void TearDown() override { gf_clearDbase(); }

    static core::InjectedAircraft make(const char* model) {
        core::TrafficRecord r;
        r.model = model;
        r.callsign = "TST1";
        return core::InjectedAircraft(r);
    }
};

TEST_F(InjectedAircraftTest, HeavyGetsOneOfTwoPitchesAndCategoryStaysLarge) {
    std::set<double> rotation, climb;
    // A fixed seed makes the 64 draws repeatable, so both pitches turn up on each run.
    core::gf_threadRandomEngine().seed(11);
    for (int i = 0; i < 64; ++i) {
        const auto a = make("B744");
        EXPECT_EQ(a.category, Large);
        EXPECT_EQ(a.callsign, "TST1");
        EXPECT_EQ(a.pitchChangeTicks, 450u);
        EXPECT_EQ(a.landedTicks, 450u);
        EXPECT_EQ(a.rotationTicks, 250u);
        EXPECT_EQ(a.climbPitchTicks, 400u);
        EXPECT_DOUBLE_EQ(a.size, 64.44 * 0.5 / 1852);
        EXPECT_TRUE(a.liveryTitle.empty());
        // Rounding to three decimals removes conversion noise that would give equal pitches
        // separate set entries.
        rotation.insert(std::round(a.rotationPitch / core::kRadiansPerDegree * 1000) / 1000);
        climb.insert(std::round(a.climbPitch / core::kRadiansPerDegree * 1000) / 1000);
    }
    EXPECT_EQ(rotation, (std::set<double>{-5.125, -4.875}));
    EXPECT_EQ(climb, (std::set<double>{-13.125, -11.875}));
}

TEST_F(InjectedAircraftTest, UnknownTypeIsLightWithItsCategorySize) {
    const auto a = make("ZZZZ");
    EXPECT_EQ(a.category, Large);  // the creator stores the real category
    EXPECT_EQ(gf_typeCategory("ZZZZ"), Light);
    EXPECT_EQ(a.pitchChangeTicks, 250u);
    EXPECT_GT(a.size, 0.0);
    // An unlisted type has no wingspan, so the size comes from its category.
    EXPECT_DOUBLE_EQ(a.size, g_categoryHalfSpans[Light]);
}

}  // namespace

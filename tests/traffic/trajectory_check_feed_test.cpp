// trajectory-check --feed: a track log held to the tracks the traffic service's stand-in served
// (tests/fixtures/trajectory-check: two taxiing aircraft the program created, KLM1 along its
// served line, KLM2 moved 20° off its own; one served aircraft never created; one without a
// callsign).
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "check_run.h"
#include "feed_tracks.h"
#include "replay.h"
#include "support/sim_histories.h"

namespace {

const std::string kCheckFeedFixtures = std::string(VURN_FIXTURES) + "/trajectory-check";
constexpr double kCheckFeedGround_ft = -11.0;

struct FeedCheckRun {
    int exitCode = -1;
    std::string text;
};

FeedCheckRun lf_runFeedCheck(const standin::ReplayDay* served) {
    std::ifstream log(kCheckFeedFixtures + "/track_log.txt");
    EXPECT_TRUE(log.good());
    std::ostringstream out;
    FeedCheckRun run;
    run.exitCode = trajectorycheck::gf_checkTrackLog(log, kCheckFeedGround_ft, served, out);
    run.text = out.str();
    return run;
}

TEST(TrajectoryCheckFeed, TheServedRecordsFindTheAircraftTheProgramNamedByCallsign) {
    const standin::ReplayDay served = standin::gf_loadReplay(kCheckFeedFixtures + "/served.csv");
    ASSERT_EQ(served.rejected, 0u) << served.firstRejection;
    std::ifstream log(kCheckFeedFixtures + "/track_log.txt");
    const trajectorycheck::FeedTracks tracks =
        trajectorycheck::gf_feedTracks(served, testsupport::gf_readTrackLog(log));
    EXPECT_EQ(tracks.servedAircraft, 4u);
    ASSERT_EQ(tracks.byAtcId.size(), 2u);
    EXPECT_EQ(tracks.byAtcId.at("KLM1").size(), 31u);
    EXPECT_EQ(tracks.byAtcId.at("KLM2").size(), 31u);
    EXPECT_EQ(tracks.byAtcId.at("KLM2").front().due_us, -1);  // when it was due is not known outside the program
    EXPECT_EQ(tracks.notCreated, 1u);       // DLH5
    EXPECT_EQ(tracks.withoutCallsign, 1u);  // 4ca000
    EXPECT_EQ(trajectorycheck::gf_feedTracksText(tracks),
              "feed: 4 aircraft served, 2 held to their served track, 1 never created, 1 without a callsign");
}

// The served vertical rate of an airborne record goes with it (the approach descent compares
// with it); a record on the ground gives none.
TEST(TrajectoryCheckFeed, AnAirborneRecordKeepsItsServedVerticalRate) {
    standin::ReplayDay served;
    standin::ReplayRecord onFinal;
    onFinal.hexId = "484d1e";
    onFinal.callsign = "KLM3";
    onFinal.verticalRate_fpm = -800.0;
    standin::ReplayRecord landed = onFinal;
    landed.onGround = true;
    landed.verticalRate_fpm = -64.0;
    served.tracks[onFinal.hexId] = {onFinal, landed};
    testsupport::ObjectHistory created;
    created.atcId = "KLM3";
    const trajectorycheck::FeedTracks tracks = trajectorycheck::gf_feedTracks(served, {created});
    const auto& track = tracks.byAtcId.at("KLM3");
    ASSERT_EQ(track.size(), 2u);
    EXPECT_EQ(track[0].verticalRate_fpm, -800.0);
    EXPECT_FALSE(track[1].verticalRate_fpm);
}

// Without the feed both taxis pass; with it, the one that leaves its served track breaks the
// track rule in one stretch, and the one that follows its track passes.
TEST(TrajectoryCheckFeed, AnAircraftLeavingItsServedTrackBreaksTheTrackRule) {
    const FeedCheckRun alone = lf_runFeedCheck(nullptr);
    EXPECT_EQ(alone.exitCode, 0) << alone.text;
    EXPECT_NE(alone.text.find("2 aircraft checked, 0 broken-rule stretch"), std::string::npos) << alone.text;

    const standin::ReplayDay served = standin::gf_loadReplay(kCheckFeedFixtures + "/served.csv");
    const FeedCheckRun held = lf_runFeedCheck(&served);
    EXPECT_EQ(held.exitCode, 1) << held.text;
    EXPECT_EQ(held.text.rfind("feed: 4 aircraft served, 2 held to their served track", 0), 0u) << held.text;
    EXPECT_NE(held.text.find("(KLM2) at "), std::string::npos) << held.text;
    EXPECT_NE(held.text.find(": track: "), std::string::npos) << held.text;
    EXPECT_EQ(held.text.find("(KLM1)"), std::string::npos) << held.text;
    EXPECT_NE(held.text.find("2 aircraft checked, 1 broken-rule stretch"), std::string::npos) << held.text;
}

}  // namespace

/*
 * Reads the track log into histories once and runs every check over them, collecting the findings
 * in one report. Served tracks must reach the checker before it reports, and the pass violations
 * must join report.broken before the lines and the exit code are made from it.
 */
#include "check_run.h"

#include "feed_tracks.h"
#include "recreations.h"
#include "support/sim_histories.h"
#include "support/trajectory_checker.h"

namespace trajectorycheck {

int gf_checkTrackLog(std::istream& trackLog, double ground_ft, const standin::ReplayDay* served, std::ostream& out,
                     const PassInputs* passes, std::istream* programLog) {
    const auto histories = testsupport::gf_readTrackLog(trackLog);
    // Flat ground: the checker gets ground_ft for whatever position it asks about.
    testsupport::TrajectoryChecker checker([ground_ft](double, double) { return ground_ft; });
    if (served != nullptr) {
        FeedTracks tracks = gf_feedTracks(*served, histories);
        // Written before the loop below, which moves the tracks out of the map.
        out << gf_feedTracksText(tracks) << '\n';
        for (auto& [atcId, track] : tracks.byAtcId) checker.setReportedTrack(atcId, std::move(track));
    }
    testsupport::CheckReport report = checker.report(histories);
    // A pass below its limit is a broken rule as any other (the checker's closest pass).
    if (passes != nullptr) {
        const auto tooClose = gf_closePassViolations(histories, passes->objects, passes->spans, ground_ft);
        report.broken.insert(report.broken.end(), tooClose.begin(), tooClose.end());
        const auto liveTooClose = gf_liveGroundPassViolations(histories, passes->objects, passes->spans, ground_ft);
        report.broken.insert(report.broken.end(), liveTooClose.begin(), liveTooClose.end());
    }
    out << testsupport::gf_stretchText(testsupport::gf_brokenStretches(report.broken));
    // Catch-ups are printed but stay out of report.broken, so they alone leave the exit code at 0.
    out << testsupport::gf_violationText(report.catchUps);
    if (passes != nullptr)
        out << gf_closestPassText(gf_closestPass(histories, passes->objects, passes->spans, ground_ft)) << '\n';
    if (programLog != nullptr)
        out << gf_recreationsText(testsupport::gf_recreations(histories), gf_removalLines(*programLog)) << '\n';
    out << testsupport::gf_reportSummary(histories.size(), report) << '\n';
    return report.broken.empty() ? 0 : 1;
}

}  // namespace trajectorycheck

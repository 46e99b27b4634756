#include "feed_tracks.h"

#include <set>

#include <fmt/format.h>

namespace trajectorycheck {

namespace {

testsupport::ReportedPoint reportedPoint(const standin::ReplayRecord& record) {
    testsupport::ReportedPoint point;
    point.lat_deg = record.lat_deg;
    point.lon_deg = record.lon_deg;
    point.groundSpeed_kt = record.groundSpeed_kt;
    point.airborne = !record.onGround;
    point.track_deg = record.track_deg;
    if (!record.onGround) point.verticalRate_fpm = record.verticalRate_fpm;
    // The gaps in the records, and the corners a taxi turned at across them, read from their times.
    point.recordTime_s = record.time_s;
    return point;  // due_us stays unknown
}

// The hex ids served under each callsign.
std::map<std::string, std::set<std::string>> hexIdsByCallsign(const standin::ReplayDay& served) {
    std::map<std::string, std::set<std::string>> byCallsign;
    for (const auto& [hex, track] : served.tracks)
        for (const standin::ReplayRecord& record : track)
            if (!record.callsign.empty()) byCallsign[record.callsign].insert(hex);
    return byCallsign;
}

}  // namespace

FeedTracks gf_feedTracks(const standin::ReplayDay& served, const std::vector<testsupport::ObjectHistory>& histories) {
    std::set<std::string> created;
    for (const testsupport::ObjectHistory& history : histories) created.insert(history.atcId);
    const auto byCallsign = hexIdsByCallsign(served);
    FeedTracks tracks;
    tracks.servedAircraft = served.tracks.size();
    for (const auto& [hex, track] : served.tracks) {
        // A callsign may change along a track (a new flight of the same aircraft): each record
        // goes to the object named by its own.
        bool used = false, unnamed = false, shared = false;
        for (const standin::ReplayRecord& record : track) {
            if (record.callsign.empty()) {
                unnamed = true;
                continue;
            }
            if (byCallsign.at(record.callsign).size() > 1) {
                shared = true;
                continue;
            }
            if (!created.contains(record.callsign)) continue;
            tracks.byAtcId[record.callsign].push_back(reportedPoint(record));
            used = true;
        }
        if (used) continue;
        if (shared) ++tracks.sharedCallsign;
        else if (unnamed) ++tracks.withoutCallsign;
        else ++tracks.notCreated;
    }
    return tracks;  // each hex id's track is in time order, and a callsign has one hex id
}

std::string gf_feedTracksText(const FeedTracks& tracks) {
    std::string text = fmt::format("feed: {} aircraft served, {} held to their served track, {} never created",
                                   tracks.servedAircraft, tracks.byAtcId.size(), tracks.notCreated);
    if (tracks.withoutCallsign > 0) text += fmt::format(", {} without a callsign", tracks.withoutCallsign);
    if (tracks.sharedCallsign > 0)
        text += fmt::format(", {} under a callsign served for another aircraft too", tracks.sharedCallsign);
    return text;
}

}  // namespace trajectorycheck

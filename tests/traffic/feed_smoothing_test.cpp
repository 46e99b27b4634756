// The scatter of the feed's positions taken out in the air where the records' track angles are
// another receiver's: the blended positions stay on the way their records go. Moved on along a
// run of tracks 14° off, they drifted 11, 36 and 60 m to its side, and the aircraft flying
// through them bent back onto its records in an S of 25° within 2 s.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "core/geo.h"
#include "traffic/feed_smoothing.h"
#include "traffic/sim_aircraft.h"

namespace traffictest {
namespace {

constexpr double kCourse_deg = 216.0;
constexpr double kRecordEvery_s = 2.0;
constexpr std::size_t kRecords = 12;

// A record of a straight flight that is off: its track angle, its position stamped back along
// the way (a time stamp a receiver put late), or to the side of the way.
struct OddRecord {
    std::size_t index = 0;
    double trackOff_deg = 0.0;
    double stampedBack_s = 0.0;
    double aside_m = 0.0;
};

struct SmoothingCase {
    const char* name;
    double speed_kt;
    std::vector<OddRecord> odd;
    double atMostAside_m;  // the blended positions from the way
};

std::ostream& operator<<(std::ostream& out, const SmoothingCase& c) { return out << c.name; }

// The records of a straight flight on 216°, every 2 s on its way, smoothed one by one as they
// come: the farthest to the side of the way any blended position lies.
double lf_farthestAside_m(const SmoothingCase& c) {
    const core::Position start{50.06, 8.47};
    traffic::TrackSample first;
    first.lat_deg = start.lat_deg;
    first.lon_deg = start.lon_deg;
    traffic::SimAircraft aircraft(first, core::InjectedAircraft{}, 1000.0);
    aircraft.phase = traffic::PhaseAirborne;
    double farthest_m = 0.0;
    for (std::size_t i = 0; i < kRecords; ++i) {
        double along_s = kRecordEvery_s * static_cast<double>(i);
        double track_deg = kCourse_deg;
        double aside_m = 0.0;
        for (const OddRecord& o : c.odd) {
            if (o.index != i) continue;
            along_s -= o.stampedBack_s;
            track_deg += o.trackOff_deg;
            aside_m += o.aside_m;
        }
        const double along_ft = c.speed_kt * core::kFeetPerNm / 3600.0 * along_s;
        const core::Position onWay = core::gf_destinationPoint(start, kCourse_deg * core::kRadiansPerDegree, along_ft);
        const core::Position at = core::gf_destinationPoint(onWay, (kCourse_deg + 90.0) * core::kRadiansPerDegree,
                                                            aside_m / 0.3048);
        traffic::TrackSample s;
        s.lat_deg = at.lat_deg;
        s.lon_deg = at.lon_deg;
        s.groundSpeed_kt = c.speed_kt;
        s.track_deg = track_deg;
        s.airborne = true;
        s.recordTime_s = 1000.0 + kRecordEvery_s * static_cast<double>(i);
        traffic::gf_smoothFeedPosition(aircraft, s);
        if (i == 0) continue;
        const double dist_m = core::gf_distanceNm(start, s.position()) * core::kMetresPerNm;
        const double off_rad = core::gf_angleDifference(kCourse_deg * core::kRadiansPerDegree,
                                                        core::gf_initialBearing(start, s.position()));
        farthest_m = std::max(farthest_m, std::fabs(dist_m * std::sin(off_rad)));
    }
    return farthest_m;
}

class FeedSmoothingInTheAir : public ::testing::TestWithParam<SmoothingCase> {};

TEST_P(FeedSmoothingInTheAir, KeepsThePositionsOnTheWayOfTheirRecords) {
    EXPECT_LE(lf_farthestAside_m(GetParam()), GetParam().atMostAside_m);
}

INSTANTIATE_TEST_SUITE_P(
    Records, FeedSmoothingInTheAir,
    ::testing::Values(
        // Three records in a row from another receiver, their tracks 14° left of the course.
        SmoothingCase{"ARunOfTracks14DegreesOff", 190.0, {{4, -14.0}, {5, -14.0}, {6, -14.0}}, 12.0},
        // Four in a row, 8° right: within what the way lets a track be off.
        SmoothingCase{"ARunOfTracks8DegreesOff", 190.0, {{4, 8.0}, {5, 8.0}, {6, 8.0}, {7, 8.0}}, 12.0},
        // A single record of mixed receivers, its time stamp half a second late (its position
        // 41 m back along the way) and its track 24° off.
        SmoothingCase{"ARecordStampedBackWithItsTrack24DegreesOff", 160.0, {{5, 24.0, 0.5}}, 5.0},
        // The positions' own scatter is still taken out: a record 10 m to the side with the
        // right track lands within 4 m of the way.
        SmoothingCase{"ARecord10mAsideWithTheRightTrack", 190.0, {{5, 0.0, 0.0, 10.0}}, 4.0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace traffictest

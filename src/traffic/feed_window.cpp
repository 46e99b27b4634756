#include "traffic/feed_window.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "core/geo.h"
#include "traffic/motion_math.h"

namespace traffic {

namespace {

// The records within 10 s either side: five or more at the service's cadence of one every 2 s,
// so that a run of up to four from another receiver stays the smaller part.
constexpr double kWindowHalf_s = 10.0;
// The chords whose bearings tell the course: 4-12 s of way, long enough that the positions'
// 10 m of scatter turns them by a few degrees at most, short enough to follow a turn.
constexpr double kChordShortest_s = 3.5;
constexpr double kChordLongest_s = 12.5;
constexpr double kChordShortest_m = 100.0;
// The course at the sample comes from the chords about it, the turn rate from all of them: a
// turn that starts at once is not smeared over the whole window.
constexpr double kCourseNear_s = 5.0;
// Two observations this far apart in time give a slope; nearer ones give mostly their scatter.
constexpr double kSlopeApart_s = 2.0;
// The turn rate from bearings at least this far apart: a chord's bearing scatters by a degree or
// two, which over 2 s would be a turn of a degree a second.
constexpr double kTurnApart_s = 6.0;
// Tracks scatter by a degree or two and come in whole degrees, and the line lies within a few
// degrees of the course where a turn starts or ends; another receiver's lay 8-25° off.
constexpr double kTrackOff_rad = 6.0 * core::kRadiansPerDegree;
// Within an airliner's turn rate the line through the bearings lies within a few degrees of the
// course where a turn starts or ends; a glider circling at 10°/s rolled out 13° behind its
// records when the line's course at the roll-out replaced their tracks. Beyond it the course
// is the records' own.
constexpr double kMendingTurn_radps = 3.5 * core::kRadiansPerDegree;
// Altitudes come in 25 ft steps; another receiver's lay 100-250 ft off.
constexpr double kAltitudeOff_ft = 75.0;
// The feed's vertical rates agree across receivers; they are held to the records about the sample.
constexpr double kRateNear_s = 4.0;
constexpr double kRateAgrees_fpm = 1000.0;  // the feed's rate against the slope of the altitudes
// A record's position farther than this from where its neighbours put it is noise: beyond the
// chord of a turn (68 m at 3°/s and 250 kt over 9 s) and the scatter of several receivers' time
// stamps (half a second, 64 m at 250 kt).
constexpr double kPositionOff_m = 120.0;
constexpr double kNeighboursAgree = 0.3;  // the way between them within this share of their speed
constexpr std::size_t kFewestMembers = 3;  // the sample and one record either side, or two on one side

struct Observation {
    double time_s = 0.0;
    double value = 0.0;
};

double lf_median(std::vector<double> values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    if (values.size() % 2 == 1) return *middle;
    return (*middle + *std::max_element(values.begin(), middle)) / 2.0;
}

// The median of the slopes between observations far enough apart in time: a run of outliers
// smaller than half the observations does not move it. None with fewer than three slopes.
std::optional<double> lf_medianSlope(const std::vector<Observation>& observations, double apart_s = kSlopeApart_s) {
    std::vector<double> slopes;
    for (std::size_t k = 0; k < observations.size(); ++k)
        for (std::size_t l = k + 1; l < observations.size(); ++l) {
            const double between_s = observations[l].time_s - observations[k].time_s;
            if (std::fabs(between_s) >= apart_s) slopes.push_back((observations[l].value - observations[k].value) / between_s);
        }
    if (slopes.size() < 3) return std::nullopt;
    return lf_median(std::move(slopes));
}

// Where the line of that slope through the observations (within `near_s` of the time, or all of
// them when none are) lies at the time: the median of their values carried along the slope.
double lf_medianValueAt(const std::vector<Observation>& observations, double slope, double at_s, double near_s) {
    std::vector<double> near;
    std::vector<double> all;
    for (const Observation& o : observations) {
        const double carried = o.value + slope * (at_s - o.time_s);
        all.push_back(carried);
        if (std::fabs(o.time_s - at_s) <= near_s) near.push_back(carried);
    }
    return lf_median(near.empty() ? std::move(all) : std::move(near));
}

// The queued airborne records within the window about sample i, in the air all along (the
// window ends at a touchdown or a lift-off).
std::vector<std::size_t> lf_windowMembers(const std::deque<TrackSample>& samples, std::size_t i) {
    const auto member = [&](std::size_t j) {
        const TrackSample& s = samples[j];
        return s.airborne && !s.stationary && std::fabs(s.recordTime_s - samples[i].recordTime_s) <= kWindowHalf_s;
    };
    std::size_t first = i;
    while (first > 0 && member(first - 1)) --first;
    std::size_t last = i;
    while (last + 1 < samples.size() && member(last + 1)) ++last;
    std::vector<std::size_t> members;
    for (std::size_t j = first; j <= last; ++j) members.push_back(j);
    return members;
}

// The bearings of the chords between the members' own positions (the smoothing moved them along
// their track angles, another receiver's among them), each at its middle time, in the order of
// those times and unwound from one to the next (a glider circles through 200° within the window).
std::vector<Observation> lf_chordBearings(const std::deque<TrackSample>& samples, const std::vector<std::size_t>& members) {
    const auto at = [&](std::size_t j) { return samples[j].recordPosition.value_or(samples[j].position()); };
    std::vector<Observation> out;
    for (std::size_t k = 0; k < members.size(); ++k)
        for (std::size_t l = k + 1; l < members.size(); ++l) {
            const double from_s = samples[members[k]].recordTime_s;
            const double to_s = samples[members[l]].recordTime_s;
            if (to_s - from_s < kChordShortest_s || to_s - from_s > kChordLongest_s) continue;
            const core::Position a = at(members[k]);
            const core::Position b = at(members[l]);
            if (core::gf_distanceNm(a, b) * core::kMetresPerNm < kChordShortest_m) continue;
            out.push_back({(from_s + to_s) / 2.0, core::gf_initialBearing(a, b)});
        }
    std::stable_sort(out.begin(), out.end(), [](const Observation& x, const Observation& y) { return x.time_s < y.time_s; });
    for (std::size_t k = 1; k < out.size(); ++k)
        out[k].value = out[k - 1].value + core::gf_angleDifference(out[k - 1].value, out[k].value);
    return out;
}

// The course and turn rate the positions give at the sample; a track angle more than the
// tracks' scatter off that course is another receiver's. Records of a straight flight come
// farther apart (the hand-over skips those that repeat the track angle), and the last ones of a
// flight have few after them: too few bearings far enough apart for the bank's turn rate still
// give the course, along a rougher rate from nearer ones, or as of a straight line through them.
void lf_readCourse(std::deque<TrackSample>& samples, std::size_t i, const std::vector<std::size_t>& members) {
    const std::vector<Observation> bearings = lf_chordBearings(samples, members);
    if (bearings.empty()) return;
    const std::optional<double> turn_radps = lf_medianSlope(bearings, kTurnApart_s);
    const std::optional<double> roughTurn_radps = turn_radps ? turn_radps : lf_medianSlope(bearings);
    TrackSample& s = samples[i];
    const double course =
        lf_wrapHeading(lf_medianValueAt(bearings, roughTurn_radps.value_or(0.0), s.recordTime_s, kCourseNear_s));
    // Too few bearings for the bank's turn rate (the last records of a flight have few after
    // them): the rate read before goes on, or the bank planned leg by leg rocked the wings there.
    s.windowTurn_radps = turn_radps ? turn_radps : samples[i - 1].windowTurn_radps;
    if (std::fabs(roughTurn_radps.value_or(0.0)) > kMendingTurn_radps) return;
    s.windowCourse_rad = course;
    if (std::fabs(core::gf_angleDifference(course, s.track_deg * core::kRadiansPerDegree)) > kTrackOff_rad)
        s.track_deg = course * core::kDegreesPerRadian;
}

// Whether the feed's own vertical rates about the sample agree with the slope of the altitudes
// (they agree across receivers; a feed that gives none, or rates its altitudes contradict, does not).
bool lf_feedRatesHold(const std::deque<TrackSample>& samples, std::size_t i, const std::vector<std::size_t>& members,
                      double slope_fpm) {
    std::vector<double> rates;
    for (const std::size_t j : members)
        if (std::fabs(samples[j].recordTime_s - samples[i].recordTime_s) <= kRateNear_s)
            rates.push_back(samples[j].verticalRate_fpm);
    return std::fabs(slope_fpm - lf_median(std::move(rates))) <= kRateAgrees_fpm;
}

// Where each member's altitude puts the aircraft at the sample's time: carried along the feed's
// own rates (their mean between the two records), which follow a flare or a level-off between
// them, or where those do not hold along the slope of the altitudes. Carried along one slope,
// the altitudes of a final descent put the last record before the flare 58 ft high, and the
// aircraft dived 73 ft within 2 s to the next.
std::vector<double> lf_carriedAltitudes(const std::deque<TrackSample>& samples, std::size_t i,
                                        const std::vector<std::size_t>& members, std::optional<double> slope_fpm) {
    const TrackSample& s = samples[i];
    std::vector<double> out;
    for (const std::size_t j : members) {
        const TrackSample& m = samples[j];
        const double rate_fpm = slope_fpm.value_or((m.verticalRate_fpm + s.verticalRate_fpm) / 2.0);
        out.push_back(m.alt_ft + rate_fpm * (s.recordTime_s - m.recordTime_s) / 60.0);
    }
    return out;
}

// An altitude more than the feed's rounding off where its neighbours put it is another
// receiver's, and takes theirs (the median of them).
void lf_readAltitude(std::deque<TrackSample>& samples, std::size_t i, const std::vector<std::size_t>& members) {
    std::vector<Observation> altitudes;
    for (const std::size_t j : members) altitudes.push_back({samples[j].recordTime_s, samples[j].alt_ft});
    const std::optional<double> slope_ftps = lf_medianSlope(altitudes);
    if (!slope_ftps) return;
    const bool feedRates = lf_feedRatesHold(samples, i, members, *slope_ftps * 60.0);
    const double between_ft = lf_median(
        lf_carriedAltitudes(samples, i, members, feedRates ? std::nullopt : std::optional<double>(*slope_ftps * 60.0)));
    TrackSample& s = samples[i];
    if (std::fabs(s.alt_ft - between_ft) > kAltitudeOff_ft) s.alt_ft = between_ft;
}

// Where the records either side of sample i, agreeing with each other (the way between them fits
// their speeds), put the aircraft at its time, and how far from there it lies.
struct NeighboursPlace {
    core::Position at;
    double off_m = 0.0;
};
std::optional<NeighboursPlace> lf_placeByNeighbours(const std::deque<TrackSample>& samples, std::size_t i) {
    if (i == 0 || i + 1 >= samples.size()) return std::nullopt;
    const TrackSample& before = samples[i - 1];
    const TrackSample& s = samples[i];
    const TrackSample& after = samples[i + 1];
    if (!before.airborne || !s.airborne || !after.airborne || before.stationary || after.stationary)
        return std::nullopt;
    const double span_s = after.recordTime_s - before.recordTime_s;
    const double speed_kt = (before.groundSpeed_kt + after.groundSpeed_kt) / 2.0;
    if (span_s <= 0.0 || span_s > 2.0 * kWindowHalf_s || speed_kt <= 0.0) return std::nullopt;
    const double pace_kt = core::gf_distanceNm(before.position(), after.position()) / span_s * 3600.0;
    if (std::fabs(pace_kt - speed_kt) > kNeighboursAgree * speed_kt) return std::nullopt;
    const double f = std::clamp((s.recordTime_s - before.recordTime_s) / span_s, 0.0, 1.0);
    const core::Position at{before.lat_deg + f * (after.lat_deg - before.lat_deg),
                            lf_wrapLongitude(before.lon_deg + f * lf_wrapLongitude(after.lon_deg - before.lon_deg))};
    return NeighboursPlace{at, core::gf_distanceNm(at, s.position()) * core::kMetresPerNm};
}

// A position its neighbours contradict is noise and moves nothing: it lies farther off where
// they put it than a turn's chord and the receivers' scatter, and takes that place. Unless a
// record beside it is farther off its own neighbours: that one is the noise. A record ahead of
// the one being read, with none after it to tell, is noise only where it puts the one before it
// off too (the one before agreeing with its own neighbours, it is the record's way on). A real descent
// slid 36° off its nose for 6 s toward a record whose latitude lay 279 m off, and went from 214
// to 196 to 229 kt.
void lf_readPosition(std::deque<TrackSample>& samples, std::size_t i, bool ahead) {
    const std::optional<NeighboursPlace> place = lf_placeByNeighbours(samples, i);
    if (!place || place->off_m <= kPositionOff_m) return;
    const std::optional<NeighboursPlace> before = lf_placeByNeighbours(samples, i - 1);
    const std::optional<NeighboursPlace> next = lf_placeByNeighbours(samples, i + 1);
    if ((before && before->off_m > place->off_m) || (next && next->off_m > place->off_m)) return;
    if (ahead && !next && !(before && before->off_m > kPositionOff_m)) return;
    TrackSample& s = samples[i];
    s.lat_deg = place->at.lat_deg;
    s.lon_deg = place->at.lon_deg;
    s.recordPosition = place->at;
}

}  // namespace

namespace {

void lf_readSample(std::deque<TrackSample>& samples, std::size_t i) {
    samples[i].windowRead = true;
    const std::vector<std::size_t> members = lf_windowMembers(samples, i);
    // The positions first, the window's ahead of it included: the chords through a glitched
    // record ahead turned the course read here by 8°.
    for (const std::size_t j : members)
        if (j >= i) lf_readPosition(samples, j, j > i);
    if (members.size() < kFewestMembers) return;
    lf_readCourse(samples, i, members);
    lf_readAltitude(samples, i, members);
}

bool lf_waitsForReading(const TrackSample& s) { return !s.windowRead && s.airborne && !s.stationary; }

}  // namespace

void gf_readFeedWindow(std::deque<TrackSample>& samples) {
    const TrackSample& newest = samples.back();
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (!lf_waitsForReading(samples[i])) continue;
        // Read once the window after it has come, three records at least (whether a record, or the
        // one after it, is noise is told by the records beside each), or the flight in the air
        // has ended.
        if (newest.airborne && (newest.recordTime_s < samples[i].recordTime_s + kWindowHalf_s || i + 3 >= samples.size()))
            break;
        lf_readSample(samples, i);
    }
}

void gf_readNextSample(std::deque<TrackSample>& samples) {
    if (samples.size() >= 2 && lf_waitsForReading(samples[1])) lf_readSample(samples, 1);
}

}  // namespace traffic

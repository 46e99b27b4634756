// The air step: each sample step in the air, where the aircraft must be at the next sample and
// how it flies there (its schedule against the feed's, the climb toward the next altitude, the
// turn and its bank, the pitch), and the set-ups its height asks for.
#include <algorithm>
#include <cmath>
#include <optional>

#include "core/aircraft_category.h"
#include "core/geo.h"
#include "traffic/feed_window.h"
#include "traffic/motion_math.h"
#include "traffic/motion_steps.h"
#include "traffic/traffic_state.h"

namespace traffic {

namespace {

constexpr double kCruiseSetUp_ft = 10000.0;
constexpr double kApproachLarge_ft = 2050.0;
constexpr double kApproachOther_ft = 625.0;
constexpr double kMaxBank_rad = 25.0 * core::kRadiansPerDegree;
constexpr double kGravity_ktps = 19.06;  // 9.81 m/s² in knots per second
constexpr std::int32_t kAttitudeTicks = 100;
// Turns slower than half a degree a second (a straight flight's wavering track) fly wings level.
constexpr double kStraightTurn_radPerTick = 0.005 * core::kRadiansPerDegree;
constexpr double kFeedAltitudeStep_ft = 25.0;  // the resolution of the feed's altitudes
constexpr double kScheduleNudge = 0.15;      // how much faster or slower than its own speed it may fly
constexpr std::int32_t kScheduleSteps = 4;   // sample steps over which it takes up the gap
constexpr double kClearRate_fpm = 300.0;     // a vertical rate beyond the feed's noise
constexpr double kClearChange_ft = 100.0;    // an altitude change beyond the feed's rounding
constexpr double kMaxDescent_fpm = 3500.0;
constexpr double kAirSpeedChange_ktps = 4.0;  // per second of a leg, up or down
// How fast the speed flown changes within a leg: an airliner gains or loses 1-3 kt a second, a
// little more where the leg asks for it (lf_airSpeedRamp_ktps).
constexpr double kAirSpeedRamp_ktps = 3.0;
constexpr double kAirSpeedRampAtMost_ktps = 3.3;
// A go-around reverses a 700 ft/min descent into a 2,000 ft/min climb within about 4 s.
constexpr double kGoAroundClimbChange_fpmps = 1000.0;
constexpr double kClimbCatchUp_s = 5.0;       // a gap to the feed's altitude is taken up over this
constexpr double kFeedRateAgrees_fpm = 1000.0;  // the feed's rate against the slope of its altitudes
constexpr double kRateSpan_s = 20.0;            // the records whose altitudes the rate is held to
// The last feet of an approach follow the records' altitudes leg by leg, as the flare's stages
// below them do: taken up over 5 s at 400 ft/min per second, the flattening of the final
// descent at 50 ft left arrivals 5 ft low and touching down 0.6 s earlier.
constexpr double kFinalFeet_ft = 200.0;

// The altitude the next sample asks for: a ground sample means the ground under the aircraft.
double lf_targetAltitude(const SimAircraft& aircraft, const TrackSample& next) {
    return next.airborne ? next.alt_ft : lf_groundAltitude(aircraft);
}
void lf_cruiseSetUp(SimAircraft& aircraft) {
    aircraft.motion.cruiseSetUp = true;
    aircraft.motion.approachSetUp = false;
    aircraft.motion.descentSetUp = false;
    lf_sendLights(aircraft, {1, 1, 0, 0, 1, 0, 1});
    lf_sendThrottle(aircraft, 3);
    lf_sendGear(aircraft, false);
    lf_sendFlaps(aircraft, 0);
}

void lf_descentSetUp(SimAircraft& aircraft) {
    aircraft.motion.descentSetUp = true;
    aircraft.motion.cruiseSetUp = false;
    lf_sendThrottle(aircraft, 2);
    lf_sendFlaps(aircraft, aircraft.motion.heightAboveGround_ft < 5000.0 ? 1 : 0);
    lf_sendLights(aircraft, {1, 1, 1, 0, 1, 1, 1});
}

void lf_approachSetUp(SimAircraft& aircraft) {
    if (!aircraft.motion.approach) g_identityCheckList.push_back(aircraft.hexId);  // it begins its approach
    aircraft.motion.approach = true;
    aircraft.motion.approachSetUp = true;
    lf_sendThrottle(aircraft, 2);
    lf_sendFlaps(aircraft, aircraft.motion.lastFlapsStep < 3 ? aircraft.motion.lastFlapsStep + 1 : 3);
    lf_sendGear(aircraft, true);
}
}  // namespace

double lf_bankFor(double speed_kt, double turnPerTick_rad) {
    const double rate_radps = turnPerTick_rad * 100.0;
    return std::clamp(-std::atan(speed_kt * rate_radps / kGravity_ktps), -kMaxBank_rad, kMaxBank_rad);
}

// Stepped to its targets within a second, the attitude changed as no airliner's does: climb-outs
// pitched at 5.5-9.1°/s at the end of their climb-out and of their records, and a departure
// rolled into its turn at 18-22°/s (0 to 21.9° of bank within a second). Light aircraft, gliders,
// fast jets and helicopters keep their categories' quicker steps: a circling glider reversing
// its turn rolls through 40° within a few seconds.
double lf_attitudeStep_rad(const SimAircraft& aircraft, double from_rad, double to_rad, double ticks,
                           double maxPerTick_rad) {
    const double step = (to_rad - from_rad) / std::max(ticks, 1.0);
    const bool airliner = aircraft.category >= core::Buzjets && aircraft.category <= core::Heavy;
    return airliner ? std::clamp(step, -maxPerTick_rad, maxPerTick_rad) : step;
}

// Planned from its own speed alone, an aircraft in the air keeps whatever delay it has (it
// starts moving 2 s after its creation): 115 m behind on a whole approach, it caught up on the
// runway at 176 kt after the touchdown. It flies up to 15 % faster (or slower) toward the feed's
// due tick, never past it: allowed 5 %, a departure that lifted off 4 s late behind a roll of
// 5 kt per second was still 400 m behind its records 45 s into the climb.
std::int32_t lf_keepToFeedSchedule(std::int32_t planned, std::int32_t tick, double dist_nm, double speed_kt,
                                   std::int32_t feedDue) {
    if (planned == feedDue) return planned;
    // A quarter of the gap per sample step: the speed settles, it does not swing round the feed's.
    const std::int32_t wanted = planned + (feedDue - planned) / kScheduleSteps;
    const auto ticksAt = [&](double factor) {
        return tick + static_cast<std::int32_t>(std::lround(dist_nm * kTicksPerHour / std::max(speed_kt * factor, 1.0)));
    };
    const std::int32_t nudged = std::clamp(wanted, std::max(ticksAt(1.0 + kScheduleNudge), tick + kMinLegTicks),
                                           std::max(ticksAt(1.0 - kScheduleNudge), tick + kMinLegTicks));
    return planned > feedDue ? std::clamp(nudged, feedDue, planned) : std::clamp(nudged, planned, feedDue);
}

namespace {

// How much a leg's even speed may differ from the speed flown: what an airliner gains or loses
// over the leg, and never more than over one interval of the service's records, since the leg
// takes its speed at once. Scaled by a long leg's whole time, the leg that bridged an outage
// of the service (the aircraft behind or ahead of its records after the silent track it flew
// on) changed speed by 40-77 kt at once: cruises gained or lost 8 kt/s over 5 s.
double lf_airSpeedChangeOverLeg_kt(double leg_s) {
    constexpr double kAirSpeedChangeLeg_s = 4.0;  // two of the service's intervals of 2 s: a late answer's leg
    return kAirSpeedChange_ktps * std::min(leg_s, kAirSpeedChangeLeg_s);
}

// A leg's even speed lies within what an airliner gains or loses over the leg from the speed it
// flies: taking up a gap to the feed's schedule at up to 15 % at once, a cruise at 420 kt flew one
// leg at 357 kt and the next at 420 kt again (13 kt/s). The leg becomes due later or sooner.
std::int32_t lf_limitAirSpeedChange(const SimAircraft& aircraft, std::int32_t tick, double dist_nm, std::int32_t planned) {
    const double pace_kt = aircraft.motion.pace_nm * kTicksPerHour;
    if (pace_kt <= 0.0 || dist_nm <= 0.0 || planned <= tick) return planned;
    const double leg_s = (planned - tick) / 100.0;
    const double speed_kt = dist_nm * 3600.0 / leg_s;
    const double change_kt = lf_airSpeedChangeOverLeg_kt(leg_s);
    const double limited_kt = std::clamp(speed_kt, std::max(pace_kt - change_kt, 1.0), pace_kt + change_kt);
    if (limited_kt == speed_kt) return planned;
    return tick + std::max(kMinLegTicks, static_cast<std::int32_t>(std::lround(dist_nm * kTicksPerHour / limited_kt)));
}

// The steps of a leg from the first share of it, growing by a gain for the ramp's ticks, then
// held, so that the leg's ticks cover it exactly.
void lf_setRampedSteps(MotionState& motion, double dLat, double dLon, double firstShare, std::int32_t rampTicks,
                       std::int32_t ticks) {
    const double n = rampTicks;
    const double ramped = n * (n + 1.0) / 2.0 + n * (ticks - 1.0 - n);  // the gains the leg's ticks carry
    const double gainShare = ramped > 0.0 ? (1.0 - ticks * firstShare) / ramped : 0.0;
    motion.latStep_deg = dLat * firstShare;
    motion.lonStep_deg = dLon * firstShare;
    motion.latStepGain_deg = dLat * gainShare;
    motion.lonStepGain_deg = dLon * gainShare;
    motion.stepGainTicks = rampTicks;
}

// The whole ticks of a leg that changes its speed all along: rounded the way that asks less of
// the ramp, fewer ticks where it loses speed, more where it gains. Rounded to the nearest, a
// leg 183.6 ticks long at 3.5 kt/s took 184 and lost 4.03 kt/s: airliners descending in a
// level turn and climbing out stepped 4.0-4.2 kt within a second at every such leg.
std::int32_t lf_rampedLegTicks(double ticks, double change) {
    return static_cast<std::int32_t>(change < 0.0 ? std::floor(ticks + 1e-9) : std::ceil(ticks - 1e-9));
}

double lf_feedCourseAtNext(const SimAircraft& aircraft);

// A leg bends no more than this off its chord at either end; beyond, the chord is flown (a jump
// of the records, a turn round).
constexpr double kBendAtMost_rad = 30.0 * core::kRadiansPerDegree;
constexpr std::int32_t kBendLegTicks = 50;  // shorter legs fly their chords

double lf_offChord_rad(double chord_rad, double way_rad) { return std::remainder(way_rad - chord_rad, core::kTwoPi); }

// The bend of a leg in the air: how far its way lies off its chord over the leg's share u,
// e0 + a·u + b·u², from the way the aircraft moves at its start to the feed's course at its
// end, lying off the chord as much to one side as to the other so that it ends at the chord's
// end; the path's length against the chord's.
struct LegBend {
    double e0 = 0.0;
    double a = 0.0;
    double b = 0.0;
    double lengthFactor = 1.0;
    double at(double u) const { return e0 + (a + b * u) * u; }
};

// Flown along their chords, the legs met at corners: a level turn whose records came from two
// receivers turned its way by 22° within a tick where two legs met, and over such a corner the
// aircraft's speed read 4-4.5 kt lower within a second (a pilot sees it slew). The leg bends
// from the way it moves onto the feed's course at its end instead; none standing, and none
// off the chord by more than 30° (the way the aircraft goes then is the chord's).
std::optional<LegBend> lf_legBend(const SimAircraft& aircraft, double chord_rad, std::int32_t ticks) {
    const MotionState& motion = aircraft.motion;
    if (motion.pace_nm <= 0.0 || ticks < kBendLegTicks || aircraft.samples.size() < 2) return std::nullopt;
    const double e0 = lf_offChord_rad(chord_rad, motion.paceBearing_rad);
    if (std::fabs(e0) > kBendAtMost_rad) return std::nullopt;
    const double e1 =
        std::clamp(lf_offChord_rad(chord_rad, lf_feedCourseAtNext(aircraft)), -kBendAtMost_rad, kBendAtMost_rad);
    LegBend bend{e0, -4.0 * e0 - 2.0 * e1, 3.0 * (e0 + e1)};
    constexpr int kParts = 32;
    double along = 0.0;  // the share of the path along the chord
    for (int k = 0; k < kParts; ++k) along += std::cos(bend.at((k + 0.5) / kParts)) / kParts;
    bend.lengthFactor = 1.0 / along;
    return bend;
}

// A step (or its gain) of (dLat, dLon) at the latitude turned by the angle, clockwise.
void lf_turnStep(double lat_deg, double& dLat, double& dLon, double turn_rad) {
    const double lonScale = std::cos(lat_deg * core::kRadiansPerDegree);
    const double north = dLat;
    const double east = dLon * lonScale;
    dLat = north * std::cos(turn_rad) - east * std::sin(turn_rad);
    dLon = (east * std::cos(turn_rad) + north * std::sin(turn_rad)) / lonScale;
}

// The leg's steps, set along its chord, turned onto the bend at the first tick's middle, and
// turning on from tick to tick (lf_turnSteps).
void lf_bendSteps(SimAircraft& aircraft, const LegBend& bend, std::int32_t ticks) {
    MotionState& motion = aircraft.motion;
    const double n = ticks;
    const double first = bend.at(0.5 / n);
    lf_turnStep(aircraft.lat_deg, motion.latStep_deg, motion.lonStep_deg, first);
    lf_turnStep(aircraft.lat_deg, motion.latStepGain_deg, motion.lonStepGain_deg, first);
    motion.stepTurn_rad = bend.a / n + 2.0 * bend.b / (n * n);
    motion.stepTurnGain_rad = 2.0 * bend.b / (n * n);
    motion.stepTurnTicks = ticks - 1;
}

}  // namespace

double lf_stepBearing_rad(const SimAircraft& aircraft) {
    const MotionState& motion = aircraft.motion;
    return std::atan2(motion.lonStep_deg * std::cos(aircraft.lat_deg * core::kRadiansPerDegree), motion.latStep_deg);
}

void lf_turnSteps(SimAircraft& aircraft) {
    MotionState& motion = aircraft.motion;
    if (motion.stepTurnTicks <= 0 || aircraft.onGround) return;
    lf_turnStep(aircraft.lat_deg, motion.latStep_deg, motion.lonStep_deg, motion.stepTurn_rad);
    lf_turnStep(aircraft.lat_deg, motion.latStepGain_deg, motion.lonStepGain_deg, motion.stepTurn_rad);
    motion.stepTurn_rad += motion.stepTurnGain_rad;
    --motion.stepTurnTicks;
}

// The rate the speed flown changes at over a leg: an airliner's 3 kt/s where that takes the leg
// up within its ticks, else 3.3 kt/s (a departure whose records gain 3.44 kt/s in its climb ran
// a median 21 m from them at 3 kt/s, 12 m at 3.3). Changing at 3.4-3.5 kt/s, the speed read over
// a second where a leg bends (a climb-out in the demo's sweep) changed by 4-4.1 kt.
double lf_airSpeedRamp_ktps(double extra_nm, double ticks) {
    const double g = kAirSpeedRamp_ktps / 100.0 / kTicksPerHour;
    return std::fabs(extra_nm) <= g * ticks * ticks / 2.0 ? kAirSpeedRamp_ktps : kAirSpeedRampAtMost_ktps;
}

// Each leg flown at one speed, the speed stepped at every record: a climb-out gained 5 kt at
// once from one leg to the next, +13 kt within a second after a roll cut by an outage, and a
// departure caught up with its records from 158 to 194 kt within 6 s. From the speed flown the
// leg's speed changes at an airliner's rate (a ramp, then held), ending the leg at its due tick;
// one that rate cannot cover in its ticks is due as soon (or as late) as the rate allows, and
// the feed's schedule takes the difference up over the next legs.
std::int32_t lf_changeAirSpeedGradually(SimAircraft& aircraft, std::int32_t tick, std::int32_t ticks) {
    MotionState& motion = aircraft.motion;
    auto& samples = aircraft.samples;
    const double p0 = motion.pace_nm;  // per tick
    const core::Position here = aircraft.position();
    if (p0 <= 0.0 || lf_isRotorcraft(aircraft)) return ticks;
    // Along the leg's path: its chord, or the bend onto the feed's course.
    const std::optional<LegBend> bend = lf_legBend(aircraft, lf_stepBearing_rad(aircraft), ticks);
    const double pathFactor = bend ? bend->lengthFactor : 1.0;
    const double dLat = motion.latStep_deg * ticks * pathFactor;
    const double dLon = motion.lonStep_deg * ticks * pathFactor;
    const double length = core::gf_distanceNm(here, {here.lat_deg + dLat, here.lon_deg + dLon});
    if (length <= 0.0) return ticks;
    double n = ticks;
    const double extra = length - n * p0;  // beyond holding the speed flown
    const double g = lf_airSpeedRamp_ktps(extra, n) / 100.0 / kTicksPerHour;  // the pace's change per tick
    double change = 0.0;                   // of the pace, at the ramp's end
    if (std::fabs(extra) <= g * n * n / 2.0) {
        change = std::copysign(g * n * (1.0 - std::sqrt(1.0 - 2.0 * std::fabs(extra) / (g * n * n))), extra);
    } else if (extra > 0.0) {
        n = (-p0 + std::sqrt(p0 * p0 + 2.0 * g * length)) / g;  // gaining all along, due later
        change = g * n;
    } else if (p0 * p0 >= 2.0 * g * length) {
        n = (p0 - std::sqrt(p0 * p0 - 2.0 * g * length)) / g;  // losing all along, due sooner
        change = -g * n;
    } else {
        return ticks;
    }
    const auto legTicks = std::max(kMinLegTicks, lf_rampedLegTicks(n, change));
    if (legTicks != ticks) {
        samples[1].dueTick = tick + legTicks;
        lf_keepOrder(samples);
    }
    const auto rampTicks = std::clamp(static_cast<std::int32_t>(std::lround(std::fabs(change) / g)), 1, legTicks - 1);
    lf_setRampedSteps(motion, dLat, dLon, p0 / length, rampTicks, legTicks);
    if (bend) lf_bendSteps(aircraft, *bend, legTicks);
    return legTicks;
}

void lf_planAirStep(SimAircraft& aircraft, std::int32_t tick) {
    auto& samples = aircraft.samples;
    gf_readNextSample(samples);
    TrackSample& next = samples[1];
    if (next.stationary && !lf_isRotorcraft(aircraft)) return;
    const double dist_nm = core::gf_distanceNm(aircraft.position(), next.position());
    double speed_kt = 0.0;
    if (aircraft.motion.approach && !next.airborne) {
        speed_kt = samples[0].groundSpeed_kt > 0.0 ? samples[0].groundSpeed_kt : 100.0;
    } else {
        const std::int32_t between = next.dueTick - samples[0].dueTick;
        speed_kt = lf_trackSpeed(samples[0].groundSpeed_kt, next.groundSpeed_kt,
                                 core::gf_distanceNm(samples[0].position(), next.position()), between);
    }
    if (aircraft.motion.curveRunning) return;
    const std::int32_t planned = lf_keepToFeedSchedule(
        lf_planAirDueTick(tick, dist_nm, speed_kt, next.dueTick, aircraft.motion.slackEarly, aircraft.motion.slackLate),
        tick, dist_nm, speed_kt, next.dueTick);
    // Later samples keep their order.
    next.dueTick = lf_limitAirSpeedChange(aircraft, tick, dist_nm, planned);
    lf_keepOrder(samples);
}

namespace {

// Where the nose points when the aircraft reaches its next sample: the feed's track there. The
// bearing between two records 2 s apart swings with their ±10 m of noise (by up to 25° on a
// glider's 46 m legs), and the turn and bank planned from it rocked the wings from side to side
// in every turning climb-out, the go-around, the helicopter and the glider.
double lf_feedCourseAtNext(const SimAircraft& aircraft) {
    const TrackSample& from = aircraft.samples[0];
    const TrackSample& next = aircraft.samples[1];
    const double legBearing_rad = core::gf_initialBearing(from.position(), next.position());
    return lf_feedTrack_rad(next.track_deg, legBearing_rad).value_or(legBearing_rad);
}

// The turn per tick the bank is planned for: the leg's turn over the feed's time for the leg. A
// real aircraft's bank follows its turn rate; the leg's own ticks vary with the distance the
// noise gives it (by half on a glider's 46 m legs), and a bank planned from them swung by 6° on
// a steady circle. The turn is the aircraft's own, so the bank stays on the side it turns to.
double lf_legTurnPerTick_rad(const SimAircraft& aircraft, double turn_rad, double rate_rad) {
    const double between_s = aircraft.samples[1].recordTime_s - aircraft.samples[0].recordTime_s;
    if (between_s <= 0.0) return rate_rad;
    return std::clamp(turn_rad / (between_s * 100.0), -aircraft.angleStep, aircraft.angleStep);
}

// The window's turn rate at the next sample, averaged with those read at the samples either side
// of it: each is read from positions that scatter by 10 m, and on a steady turn of 1.5°/s one
// alone still varied by a quarter of that from one record to the next (the bank by 4°).
double lf_windowTurnAbout_radps(const SimAircraft& aircraft) {
    const auto& samples = aircraft.samples;
    double sum = 0.0;
    int count = 0;
    for (std::size_t i = 0; i < std::min<std::size_t>(samples.size(), 3); ++i) {
        if (!samples[i].windowTurn_radps) continue;
        sum += *samples[i].windowTurn_radps;
        ++count;
    }
    return sum / count;  // the next sample's at least
}

// The turn per tick the bank is planned for: the turn rate read over the window of records about
// the next sample, where it was read. A turn reported in whole degrees of track, or in whole
// seconds of time, turns by 4 or 5° between records 1 to 3 s apart, and a bank planned from each
// leg swung between 15° and 25° where the real one held 24°. Never against a clear turn of the
// leg's own (a degree a second): the wings do not bank away from the way the nose turns.
double lf_bankTurnPerTick_rad(const SimAircraft& aircraft, double turn_rad, double rate_rad) {
    const double leg = lf_legTurnPerTick_rad(aircraft, turn_rad, rate_rad);
    const std::optional<double> window_radps = aircraft.samples[1].windowTurn_radps;
    if (!window_radps) return leg;
    const double window = std::clamp(lf_windowTurnAbout_radps(aircraft) / 100.0, -aircraft.angleStep, aircraft.angleStep);
    constexpr double kClearTurn_radPerTick = 0.01 * core::kRadiansPerDegree;  // a degree a second
    return window * leg < 0.0 && std::fabs(leg) >= kClearTurn_radPerTick ? 0.0 : window;
}

// The bank of a turn, wings level below half a degree a second: a straight flight whose track
// wavers by a degree does not rock its wings.
double lf_bankBeyondDeadBand(double speed_kt, double turnPerTick_rad) {
    return std::fabs(turnPerTick_rad) < kStraightTurn_radPerTick ? 0.0 : lf_bankFor(speed_kt, turnPerTick_rad);
}

// The vertical rate the pitch is set for: the feed's own rate where the climb the aircraft
// aims at over the leg matches it within the feed's 25 ft altitude steps, else that climb
// (catching up, levelling off). The altitudes come in 25 ft steps, so a glider climbing at
// 300 ft/min climbed 0 or 25 ft a leg, and a pitch set from each leg's climb nodded by 3° every
// few seconds.
double lf_pitchRate_fpm(const SimAircraft& aircraft, std::int32_t ticks) {
    const TrackSample& next = aircraft.samples[1];
    const double own_fpm = aircraft.motion.climbTarget_ft * 6000.0;
    if (!next.airborne) return own_fpm;
    const double rounding_fpm = kFeedAltitudeStep_ft * 6000.0 / std::max(ticks, kMinLegTicks);
    return std::fabs(own_fpm - next.verticalRate_fpm) <= rounding_fpm ? next.verticalRate_fpm : own_fpm;
}

// The heading turns evenly over the leg to the feed's track at the next sample, banked for that
// turn all along: the bank follows the turn rate, which follows the feed's tracks, not noise.
void lf_planAirTurn(SimAircraft& aircraft, std::int32_t ticks) {
    MotionState& motion = aircraft.motion;
    const TrackSample& next = aircraft.samples[1];
    motion.targetHeading_rad = lf_feedCourseAtNext(aircraft);
    const double turn = core::gf_angleDifference(aircraft.heading_rad, motion.targetHeading_rad);
    const double rate = std::clamp(turn / ticks, -aircraft.angleStep, aircraft.angleStep);
    motion.headingRate_rad = std::fabs(rate);
    motion.bankTarget_rad = lf_bankBeyondDeadBand(next.groundSpeed_kt, lf_bankTurnPerTick_rad(aircraft, turn, rate));
    motion.bankStep_rad =
        lf_attitudeStep_rad(aircraft, aircraft.bank_rad, motion.bankTarget_rad, kAttitudeTicks, kRollRate_rad);
}

// A departure turns soon after lift-off (a real one 47° right, a probe to 090° ten seconds
// after lift-off): the climb-out turns toward the feed's track as the air step does. Without a
// heading rate the take-off phase kept the runway heading for 91 s, flying 48° sideways. The
// pitch stays with the climb-out; the bank settles toward the turn's bank once rotated.
void lf_planClimbOutTurn(SimAircraft& aircraft, std::int32_t ticks) {
    lf_planAirTurn(aircraft, ticks);
    if (aircraft.motion.takeOffCounter >= 1) aircraft.motion.bankTarget_rad = 0.0;  // rotating wings level
}

// Whether the feed shows the aircraft going down: a ground sample next, the next sample's
// vertical rate, or without a clear rate the altitudes the feed reports ahead. Not the
// aircraft's own altitude against the next sample: a departure whose own climb ran slightly
// ahead of the feed (1,328 ft against a next record of 1,275 ft) was taken for an arrival below
// 2,050 ft and flown by the approach rules (speed capped, the records of its turn dropped) to
// 9.4 km from the feed.
bool lf_feedDescends(const SimAircraft& aircraft) {
    const auto& samples = aircraft.samples;
    const TrackSample& next = samples[1];
    if (!next.airborne) return true;
    if (next.verticalRate_fpm <= -kClearRate_fpm) return true;
    if (next.verticalRate_fpm >= kClearRate_fpm) return false;
    for (std::size_t i = 2; i < samples.size(); ++i) {
        if (!samples[i].airborne) return true;
        if (samples[i].alt_ft <= samples[0].alt_ft - kClearChange_ft) return true;
    }
    return false;
}

// A go-around (or an approach flag that a level-off set): the feed climbs clearly, with no
// ground sample ahead. The approach ends, so that its rules (the speed cap on the runway, the
// dropped records of a turn) no longer apply.
void lf_goAroundEndsApproach(SimAircraft& aircraft) {
    MotionState& motion = aircraft.motion;
    if (!motion.approach) return;
    const auto& samples = aircraft.samples;
    const TrackSample& next = samples[1];
    if (!next.airborne || next.verticalRate_fpm < kClearRate_fpm) return;
    double highest_ft = next.alt_ft;
    for (std::size_t i = 2; i < samples.size(); ++i) {
        if (!samples[i].airborne) return;
        highest_ft = std::max(highest_ft, samples[i].alt_ft);
    }
    if (highest_ft < samples[0].alt_ft + kClearChange_ft) return;
    motion.climbChange_ft = kGoAroundClimbChange_fpmps / 6000.0 / 100.0;
    motion.approach = false;
    motion.approachSetUp = false;
    motion.descentSetUp = false;
}

// The time between two records: their record times, or where those are not told apart the
// ticks they are due at.
double lf_recordsApart_s(const TrackSample& from, const TrackSample& to) {
    const double apart_s = to.recordTime_s - from.recordTime_s;
    return apart_s > 0.0 ? apart_s : (to.dueTick - from.dueTick) / 100.0;
}

// The feed's own vertical rate where the slope of its altitudes ahead agrees with it: records
// of several receivers disagree in altitude, their rates agree. Where the feed gives no rate,
// or one its altitudes contradict, that slope. None without records ahead apart in time.
std::optional<double> lf_feedClimbRate_fpm(const SimAircraft& aircraft) {
    const auto& samples = aircraft.samples;
    const TrackSample& from = samples[0];
    const TrackSample& next = samples[1];
    if (!from.airborne || !next.airborne) return std::nullopt;
    const TrackSample* last = &next;  // the farthest airborne record within the span: the longest slope
    for (std::size_t i = 2; i < samples.size() && samples[i].airborne &&
                            samples[i].recordTime_s - from.recordTime_s <= kRateSpan_s;
         ++i)
        last = &samples[i];
    const double span_s = lf_recordsApart_s(from, *last);
    if (span_s <= 0.0) return std::nullopt;
    const double slope_fpm = (last->alt_ft - from.alt_ft) / span_s * 60.0;
    return std::fabs(next.verticalRate_fpm - slope_fpm) <= kFeedRateAgrees_fpm ? next.verticalRate_fpm : slope_fpm;
}

// The vertical speed the leg aims at: the feed's own rate, plus the gap to the next sample's
// altitude at that rate taken up over a few seconds, not within the leg. Aimed at each
// record's altitude in turn, a real climb-out with records of two receivers mixed swung its
// target between -3,500 and +5,000 ft/min within 4 s, and its pitch with it. Down to a ground
// sample, and on the last feet of an approach, straight at the next altitude.
bool lf_onFinalFeet(const SimAircraft& aircraft) {
    return aircraft.motion.approach && lf_heightAboveGround(aircraft) < kFinalFeet_ft;
}

// Down to a ground sample after a gap in the records (an outage of the service), the descent
// keeps the feed's last vertical rate: spread over the gap, an arrival cut off 200 ft above the
// runway sank at a few hundred ft/min, touched down 9 s late past its records and rolled back
// to them. None where the records are not cut or the feed did not descend.
std::optional<double> lf_descentToCutGround_fpm(const SimAircraft& aircraft) {
    const TrackSample& from = aircraft.samples[0];
    const TrackSample& next = aircraft.samples[1];
    if (next.airborne || !from.airborne || next.recordTime_s - from.recordTime_s <= kCutRecordsGap_s ||
        from.verticalRate_fpm >= 0.0)
        return std::nullopt;
    return from.verticalRate_fpm;
}

double lf_legClimb_fpm(const SimAircraft& aircraft, std::int32_t ticks) {
    const TrackSample& next = aircraft.samples[1];
    const double target_ft = lf_targetAltitude(aircraft, next);
    const double leg_s = std::max(ticks, kMinLegTicks) / 100.0;
    const double straight_fpm = (target_ft - aircraft.alt_ft) / leg_s * 60.0;
    if (const std::optional<double> cut_fpm = lf_descentToCutGround_fpm(aircraft))
        return std::min(*cut_fpm, straight_fpm);
    const std::optional<double> rate_fpm = lf_feedClimbRate_fpm(aircraft);
    if (!rate_fpm || lf_onFinalFeet(aircraft)) return straight_fpm;
    const double gap_ft = target_ft - (aircraft.alt_ft + *rate_fpm * leg_s / 60.0);
    return *rate_fpm + gap_ft / std::max(leg_s, kClimbCatchUp_s) * 60.0;
}

// The climb step settles on the leg's aim at an airliner's pace (MotionState::climbTarget_ft);
// an aircraft that has not flown yet climbs at it from the start, and on the final feet of an
// approach it takes it at once, as before the flare.
void lf_aimClimb(SimAircraft& aircraft, double aim_fpm, double lowest_fpm) {
    MotionState& motion = aircraft.motion;
    motion.climbTarget_ft = std::clamp(aim_fpm, lowest_fpm, kMaxClimb_fpm) / 6000.0;
    motion.climbChange_ft = kClimbChange_fpmps / 6000.0 / 100.0;
    if (!motion.moving || lf_onFinalFeet(aircraft)) motion.climbStep_ft = motion.climbTarget_ft;
}

// The climb-out climbs toward each next sample as the air step does, never down: the climb
// step fixed at lift-off kept a real departure at the category's default until 800 ft above
// the ground, 1,548 ft below the feed.
void lf_climbOutFollowsFeed(SimAircraft& aircraft, std::int32_t ticks) {
    const TrackSample& next = aircraft.samples[1];
    if (!next.airborne) return;
    lf_aimClimb(aircraft, lf_legClimb_fpm(aircraft, ticks), 0.0);
}

}  // namespace

void lf_airConfiguration(SimAircraft& aircraft, std::int32_t ticks) {
    MotionState& motion = aircraft.motion;
    if (aircraft.phase != PhaseTakeOff && aircraft.phase != PhaseAirborne) aircraft.setPhase(PhaseAirborne);

    // Altitude toward the next sample, pitch from its vertical rate, bank from the turn.
    // Behind the feed's altitude (after the slow climb-out, say), the aircraft catches up at a
    // rate an airliner flies, not in one leg.
    if (aircraft.phase != PhaseTakeOff && motion.landingStage == 0) {
        lf_aimClimb(aircraft, lf_legClimb_fpm(aircraft, ticks), -kMaxDescent_fpm);
        motion.verticalSpeed_fpm = motion.climbStep_ft * 6000.0;  // the ticks carry it on
    } else if (aircraft.phase == PhaseTakeOff) {
        lf_climbOutFollowsFeed(aircraft, ticks);
    }
    if (aircraft.phase != PhaseTakeOff && motion.landingStage == 0) {
        // The attitude steps to its targets within a second, at an airliner's rates, and stays
        // there (the tick).
        motion.pitchTarget_rad = lf_airPitch(lf_pitchRate_fpm(aircraft, ticks));
        motion.pitchStep_rad =
            lf_attitudeStep_rad(aircraft, aircraft.pitch_rad, motion.pitchTarget_rad, kAttitudeTicks, kAirPitchRate_rad);
        lf_planAirTurn(aircraft, ticks);
    } else if (aircraft.phase == PhaseTakeOff) {
        lf_planClimbOutTurn(aircraft, ticks);
    }

    const double height = lf_heightAboveGround(aircraft);
    if (aircraft.alt_ft >= kCruiseSetUp_ft) {
        if (!motion.cruiseSetUp) lf_cruiseSetUp(aircraft);
        return;
    }
    motion.cruiseSetUp = false;
    if (aircraft.phase == PhaseTakeOff) return;
    lf_goAroundEndsApproach(aircraft);
    const bool descending = lf_feedDescends(aircraft);
    const std::uint32_t category = aircraft.category;
    const bool large = category >= core::Buzjets && category <= core::Heavy;
    const double switchAt = large ? kApproachLarge_ft : kApproachOther_ft;
    if (height <= switchAt && descending) {
        lf_approachSetUp(aircraft);
    } else if (height > switchAt && !motion.descentSetUp && descending) {
        lf_descentSetUp(aircraft);
    }
}

}  // namespace traffic

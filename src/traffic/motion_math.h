#pragma once
// The arithmetic of the motion of live aircraft, free of any aircraft list: headings and
// turns, the pitch of a vertical rate, throttle and speed bands, the plausibility of a new
// track sample, the departure test at a stand, the push-back track and the ground curves.
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "core/geo.h"

namespace traffic {

inline constexpr std::int32_t kMinLegTicks = 25;               // a sample is reached over 25 ticks at least
// An airliner's pace round a taxiway's corner, and the most a taxi whose records fell silent goes
// on at: at it the tightest turn a taxi makes, some 20°/s, is a 20-25 m radius at the main gear.
inline constexpr double kTaxiCornerPace_kt = 15.0;
inline constexpr double kTakeOffRollSpeed_kt = 43.0;           // both samples at this: the roll begins
inline constexpr double kStationaryNear_deg = 0.00015;         // closer than this repeats the position
inline constexpr double kMovingNear_kt = 3.0;                  // a near record this fast still moves,
inline constexpr double kMovingNearMax_kt = 25.0;              // up to a taxi's speed
inline constexpr double kDepartureLimit_nm = 0.0458963282937365;       // 85 m from the stand
inline constexpr double kDepartureStep_nm = 0.0016198704103671706;     // 3 m
inline constexpr double kStandRemoval_nm = 0.10799136069114472;        // 200 m
inline constexpr double kReturnToStop_nm = 0.011879049676025918;       // 22 m
inline constexpr double kWideTurnLeg_nm = 0.02699784017278618;         // 50 m
inline constexpr double kKeepTaxiing_nm = 0.018898488120950324;        // 35 m
inline constexpr double kStandSearch_nm = 0.010799136069114472;        // 20 m
inline constexpr double kStandSearchLanded_nm = 0.029697624190064796;  // 55 m
inline constexpr double kAtStand_nm = 0.0010799136069114472;           // 2 m
inline constexpr double kFlarePitch_rad = -0.06981317007977318;        // 4° nose up
inline constexpr double kTurnDeadBand_rad = 0.5 * core::kRadiansPerDegree;
inline constexpr double kTurningFlag_rad = 3.0 * core::kRadiansPerDegree;
inline constexpr double kPushBackSpeed_kt = 3.0;
inline constexpr std::int32_t kTicksPerHour = 360000;
// An airliner braking firmly after its landing roll, off the runway (the roll itself brakes up
// to 7 kt/s): 6 kt/s, as metres of pace lost per tick. Only from a roll's speed: a taxi's own
// changes of pace are left to its legs.
inline constexpr double kGroundBrakePerTick_m = 6.0 / 100.0 * core::kMetresPerNm / kTicksPerHour;
inline constexpr double kBrakeFromAbove_kt = 30.0;

// The feed's track in radians, where it has one. A track of 0 is also the feed's "none":
// believed only where the records' leg (the bearing between two of them) heads within 20° of
// north.
std::optional<double> lf_feedTrack_rad(double track_deg, double legBearing_rad);

// Heading within [0, 2π).
double lf_wrapHeading(double heading_rad);
// Longitude within [-180, 180].
double lf_wrapLongitude(double lon_deg);
// One tick's turn from heading toward target by at most step, the shorter way round; no turn
// within half a degree.
double lf_turnToward(double heading_rad, double target_rad, double step_rad);

// The pitch an airborne aircraft steers to for the vertical rate of its next sample:
// -3° minus v'/600 × 2.2°, v' a descent halved and not below -3000, a climb not above 2400
// (negative is nose up).
double lf_airPitch(double verticalRate_fpm);

// One tick of an attitude angle toward its target by the size of step, never past it: it
// settles at the target and stays there.
double lf_settleToward(double value_rad, double step_rad, double target_rad);
// The airspeed sent for an airborne aircraft: the record's airspeed, or its ground speed when
// the record gives none.
double lf_sentAirspeed_kt(double airspeed_kt, double groundSpeed_kt);

// Throttle step of the take-off roll from the speeds of the oldest and the next sample.
std::uint32_t lf_takeOffThrottle(double first_kt, double second_kt, bool rotorcraft);
// The speed all later samples must reach in the air before a slow climb counts as a take-off.
double lf_takeOffSpeed_kt(std::uint32_t category);

// A prolonged sample's speed (and vertical rate) while the track is silent.
struct ProlongedSpeed {
    double groundSpeed_kt = 0.0;
    double verticalRate_fpm = 0.0;
};
ProlongedSpeed lf_prolongTakeOffRoll(double speed_kt);
double lf_prolongLandingRoll(double speed_kt);
// A landing roll's prolonged speed `seconds` on: braking as an airliner's roll-out does (2 kt
// every second), not harder than the table above. Braked by the table alone (halved, or cut to
// its next step), the demo's SAS1468, its records stopped at 62 kt by an outage, stopped on the
// runway within 10 s (6-7 kt/s), 400 m short of the exit its records turned off at, and a
// departure's take-off roll passed it 11.2 m off.
double lf_rollOnInSilence_kt(double speed_kt, double seconds);
// In the air: 5 % less per prolonged sample, 10 % on approach, not below 1 kt.
double lf_prolongAir(double speed_kt, bool approach);

// The aircraft's own speed from its two oldest samples: their mean ground speed, or when both
// are 0 the distance over the ticks between them (25 at least), not below 1 kt.
double lf_trackSpeed(double firstSpeed_kt, double secondSpeed_kt, double dist_nm, std::int32_t ticks);

// The due tick of an airborne sample planned from the aircraft's own speed: n = distance ×
// 360000 / speed, 25 at least; T + n is kept no earlier than the feed's due tick less the
// early slack when it does not pass the feed's due tick plus the late slack, and never before T.
std::int32_t lf_planAirDueTick(std::int32_t tick, double dist_nm, double speed_kt, std::int32_t feedDue,
                               std::int32_t slackEarly, std::int32_t slackLate);

// What becomes of a new sample N after the newest queued sample M.
// StopsAhead: N is where the aircraft stops, a few metres on from M.
enum class SampleVerdict { Pass, Stationary, Refuse, StopsAhead };
struct SampleView {
    double lat_deg = 0.0;
    double lon_deg = 0.0;
    double groundSpeed_kt = 0.0;
    bool airborne = false;
};
struct SampleContext {
    bool rotorcraft = false;
    bool flyingInSim = false;  // in the simulator and not on the ground
    bool takeOffRoll = false;
    // The way the aircraft moved into the newest sample (radians); NaN when not known.
    double newestWay_rad = std::numeric_limits<double>::quiet_NaN();
};
SampleVerdict lf_checkSample(const SampleView& newest, const SampleView& candidate, const SampleContext& context);
// A near record whose reported speed says the aircraft moves.
bool lf_isSlowMove(const SampleView& candidate);
// A near record at a creep or a stop, ahead on the way a moving aircraft went: its last metres.
bool lf_creepsOnToItsStop(const SampleView& newest, const SampleView& candidate, double newestWay_rad);

// The departure test at a stand: records are watched moving away from the stand.
struct DepartureWatch {
    double firstDist_nm = -1.0;  // the first distance seen; -1: none yet
    double lastDist_nm = 0.0;
    std::uint32_t moves = 0;
};
enum class DepartureVerdict { Stays, Departs, TaxisAgain, Remove };
// dist_nm: the record's distance from the stand; size_nm: the aircraft's size.
DepartureVerdict lf_departureTest(DepartureWatch& watch, double dist_nm, double size_nm, bool goingToStand);

// Pull out forward when the first taxi position lies less than 90° off the stand heading.
bool lf_pullsOut(const core::Position& stand, double standHeading_rad, const core::Position& firstTaxi);

// The track of a push back: back from the stand along its heading plus π for 2.5 times the
// stand radius, then a quarter turn to the side over the aircraft's size; each point with
// its distance from the stand along the track.
struct PushBackPoint {
    core::Position position;
    double heading_rad = 0.0;  // the nose, pointing away from the motion
    double along_nm = 0.0;
};
std::vector<PushBackPoint> lf_pushBackTrack(const core::Position& stand, double standHeading_rad, double standRadius_nm,
                                            double size_nm, bool turnRight);
// Ticks to cover a distance at a speed, 1 at least.
std::int32_t lf_ticksFor(double dist_nm, double speed_kt);

// A ground turn at a corner: from the aircraft's position past the corner onto the next leg,
// with the corner as control point. The curve covers parameter 0 to 1.
struct TurnPlan {
    core::GroundCurve curve;
    double turn_rad = 0.0;    // signed turn between the legs
    double length_nm = 0.0;   // about the path's length
};
TurnPlan lf_planTurn(const core::Position& from, const core::Position& corner, const core::Position& after,
                     double speed_kt, double turnStep_rad);
// The curve from one point to another, leaving `from` toward `control`.
core::GroundCurve lf_curveThrough(const core::Position& from, const core::Position& control, const core::Position& to);
// The length of a ground curve in metres.
double lf_curveLength_m(const core::GroundCurve& curve);
// The curve's parameter after going on along it by dist_m metres from param: a curve run by
// equal parameter steps changes its speed along the way (from twice the first leg's pace to
// next to nothing where a small turn ends), an even distance per tick keeps it steady.
double lf_curveParamAfter(const core::GroundCurve& curve, double param, double dist_m);
// The signed turn between the legs a→b and b→c.
double lf_turnAngle(const core::Position& a, const core::Position& b, const core::Position& c);

// The flare stage a descending aircraft enters at its height over ground: 1 at CG + 30 ft,
// 2 at + 20, 3 at + 10, 4 at + 3 (2 and up only on approach); the sink per tick of a stage.
std::uint32_t lf_flareStage(double height_ft, double staticCg_ft, bool approach, std::uint32_t current);
double lf_flareSink_ft(std::uint32_t stage);
double lf_flareVerticalRate_fpm(std::uint32_t stage);

// The share of the climb step the climb-out takes at a take-off counter below 1: a tenth for
// the first 99 ticks, a fifth for the next 100, a half for the next 100, then all of it.
double lf_climbShare(std::int32_t takeOffCounter);

}  // namespace traffic

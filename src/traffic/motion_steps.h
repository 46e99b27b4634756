#pragma once
// The steps of the motion of live aircraft that the motion files share: the sample step and
// its ground and air halves, the ground driver, take-off, prolonging a silent track and the
// client events they send. With g_trafficMutex held (the tick).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/geo.h"
#include "traffic/sim_aircraft.h"

namespace traffic {

inline constexpr std::int32_t kCutSlackEarly = 3000;
inline constexpr std::int32_t kCutSlackLate = 3000;
inline constexpr std::int32_t kCutSlackLateInRoll = 5000;
inline constexpr std::int32_t kBaseSlack = 1000;
inline constexpr double kCutRecordsGap_s = 5.0;  // records further apart: some were cut between them
inline constexpr double kFeedScatter_nm = 30.0 / core::kMetresPerNm;  // three times the feed's scatter of some 10 m
inline constexpr double kMaxClimb_fpm = 5000.0;
// An airliner's vertical speed changes by a few hundred ft/min per second outside a flare or
// a go-around.
inline constexpr double kClimbChange_fpmps = 400.0;
// An airliner's attitude rates, per tick: it rotates at 2-3°/s, changes its pitch in flight
// more slowly still, and rolls into a turn at 3-5°/s.
inline constexpr double kRotationPitchRate_rad = 3.0 / 100.0 * core::kRadiansPerDegree;
inline constexpr double kAirPitchRate_rad = 1.5 / 100.0 * core::kRadiansPerDegree;
inline constexpr double kRollRate_rad = 4.0 / 100.0 * core::kRadiansPerDegree;

// A curve from the aircraft's position around a corner onto the next leg, followed by the
// given due tick.
void lf_startCurve(SimAircraft& aircraft, const core::GroundCurve& curve, std::int32_t ticks);
// Taxiing to the runway, its records turning onto it at once at a corner where the roll begins:
// the aircraft taxis on to where its curve begins and turns round the corner at a taxi's pace
// onto the runway's line, from where it rolls on (runway_turn_on.cpp). The motion stopped at the
// corner and turned there on the spot: the demo's departures stood 3 s 19 m down the runway and
// 5.6 m beside its line, set off crabbing 16° across it and rolled 100-230 m behind their
// records. True when planned.
bool lf_turnOntoTheRunwayAtTheCorner(SimAircraft& aircraft, std::int32_t tick);
// The lead before and after a corner of a taxi's curve that turns by `turn_rad` on an
// airliner's tightest taxi turn (some 25 m at its main gear), 45 m at most: runway_turn_on.cpp.
double lf_taxiCornerLead_m(double turn_rad);
// Taxiing toward the runway when the records stop, the next one rolling down it: the aircraft
// taxis on along its course, turns onto the runway where that record's way back meets it, on a
// taxi's corner, and sets off on its roll down the runway's line (runway_turn_across_gap.cpp).
// True when planned: a curve onto the runway, a sample where the roll begins.
bool lf_taxiOntoTheRunwayAcrossCutRecords(SimAircraft& aircraft, std::int32_t tick);
// The next queued record is a departure's last taxi record before such a gap: the turn onto the
// runway is planned there, where the taxi's course meets the runway
// (lf_taxiOntoTheRunwayAcrossCutRecords), and no ordinary corner curve rounds that record toward
// the roll's. Rounded there while the gap was still ahead in the queue, the demo's SAS706 (its
// taxi on 328 meeting the runway on 238 32 m past that record) left its taxiway 44 m short of
// the record and cut across the grass on 245°, 25.1 m inside the corner, joining the runway only
// at its roll's record 380 m on.
bool lf_turnWaitsForTheGapsRecord(const SimAircraft& aircraft);
// Where a course from `here` meets a record's way back along its track:
// here + ahead·course = record − back·track, in metres; none where the two run nearly alike.
struct CourseMeetsTrack {
    double ahead_m;
    double back_m;
};
std::optional<CourseMeetsTrack> lf_courseMeetsTrack(const core::Position& here, double course_rad,
                                                    const TrackSample& record);
// Not on its take-off roll yet, or flagged for it while it still taxis toward the runway: the
// roll's records, queued 30 s ahead, flag the roll as they come, and with an outage of the
// service shorter than that they came while the taxi's records before the gap were still ahead.
// The taxi's turn onto the runway across the gap is then still its to plan: rounded toward the
// roll's record instead, the demo's KLM1901 (its records stopped 46 m before the runway's corner
// and came back 22 s later at 63 kt 274 m down the runway) left its taxiway 42 m before its last
// record and rolled up beside the runway on the grass, 25 m off its records' way.
bool lf_taxiesToItsRunway(const SimAircraft& aircraft);
// Taxiing when its records stop, the next one coming back on another taxiway whose way back
// meets the last record's course at a corner ahead: the aircraft taxis on to that corner and
// turns there (a corner sample goes in, between the two records while the gap is still ahead in
// the queue, else from where the aircraft is), then follows the records (taxi_gap_corner.cpp).
// An arrival taxiing at 30 kt on 283°, its records back 32 s later on 38.6° past a corner 185 m
// on, held, then drove straight for the record across the corner, up to 103 m off its way.
// True when planned.
bool lf_taxiOnToTheCornerAcrossCutRecords(SimAircraft& aircraft, std::int32_t tick);
// The next sample is the corner put in across a gap (taxi_gap_corner.cpp).
bool lf_turnsAtAGapsCorner(const std::deque<TrackSample>& samples);
// Taxiing when its records come back after a gap on another way 45-135° off its nose with no
// corner ahead: a curve from along its nose toward the record on a junction's turn
// (taxi_gap_turn.cpp). True when planned.
bool lf_turnTowardTheRecordAcrossAGap(SimAircraft& aircraft, std::int32_t tick);
// Whether the records on both sides of a gap on the ground are a taxi's (taxi_gap_corner.cpp):
// neither 40 kt or faster, and the one after it slower than 30 kt or gaining no more than the
// feed's noise on the last record's own speed (not on the silence's run-on).
bool lf_recordsTaxiAcrossTheGap(const TrackSample& last, const TrackSample& record);

// The records came back after a silence of the feed standing at one place, where they stay,
// within a landed arrival's stand search of the aircraft: its stand is looked up at once, among
// those onto whose line it still gets, not only once it is near (stand_after_a_silence.cpp).
bool lf_backStandingAfterASilence(const SimAircraft& aircraft);

// The traffic clock's tick being run.
std::int32_t lf_currentTick();
// Removes an aircraft in the simulator, or drops one that is not created yet.
void lf_removeAircraft(SimAircraft& aircraft);
// Ends a running curve: the oldest sample is due on the next tick, the slack widens.
void lf_cutCurve(SimAircraft& aircraft);
// The step is planned again from where the aircraft is, on the next tick: a copy of its oldest
// sample there goes first, that sample staying its target. The copy, to be adjusted.
TrackSample& lf_planAgainFromHere(SimAircraft& aircraft);
// The slack after a departure or a cut curve.
void lf_widenSlack(SimAircraft& aircraft);
bool lf_isRotorcraft(const SimAircraft& aircraft);
// The height that the flare and the set-ups use: the smaller of the simulator's height above
// ground and the height above the reference ground.
double lf_heightAboveGround(const SimAircraft& aircraft);
// The altitude of the aircraft standing on the reference ground.
double lf_groundAltitude(const SimAircraft& aircraft);
// The elevation of the nearest of its own airports (destination, origin, the park airport)
// within reach, from the airport list; noted at each sample step.
std::optional<double> lf_ownAirportGround_ft(const SimAircraft& aircraft);
// The ground elevation under the aircraft: the simulator's where it told it, else its own
// airport's, else the one told with its creation.
double lf_groundElevation_ft(const SimAircraft& aircraft);

// Where the queue leads from a position: the first of the next moving samples that lies beyond
// the feed's scatter (its positions lie within some 10 m of the aircraft's, so the first
// records of a start, a metre or two apart, tell no direction); none within a few samples.
std::optional<core::Position> lf_firstBeyondScatter(const std::deque<TrackSample>& samples, const core::Position& from);
// Setting off, the next samples within the feed's scatter are put on the way from the position
// toward where the queue leads beyond it, as far along it as each lies (one behind stays at the
// position): taken as they were, the first record of a taxi, 16 m off to the side within the
// scatter, had it set off 42° off the way it then went, crabbing.
void lf_putScatterOnTheWay(std::deque<TrackSample>& samples, const core::Position& from, const core::Position& beyond);

// A landing roll's turn-off across cut records, at an airliner's braking (landing_exit_pace.cpp):
// the way from a speed to the exit's pace, the least time a way takes braking to it, and where
// the roll turns off for an exit (further on where it cannot slow by the exit).
double lf_exitBrakingWay_m(double from_kt, double exit_kt);
std::int32_t lf_exitBrakingTicks(double way_m, double from_kt, double exit_kt);
core::Position lf_exitWithinBraking(const SimAircraft& aircraft, const core::Position& exit, double exit_kt);

// Later samples keep their order after the due tick of samples[1] moved.
void lf_keepOrder(std::deque<TrackSample>& samples);
// samples[1] (or the sample at the index) becomes due later: the moving samples after it keep
// their legs' times, so that no leg is run faster; the next stop in the feed takes the delay up.
void lf_delayNextSample(std::deque<TrackSample>& samples, std::int32_t due, std::size_t index = 1);

// The sample step and its halves.
void lf_moveOnGround(SimAircraft& aircraft, std::int32_t tick);
void lf_groundStep(SimAircraft& aircraft);
// Steps changing evenly over a leg of (dLat, dLon) in the given ticks: the first step the given
// share of the leg, the sum the leg.
void lf_setEvenlyChangingSteps(MotionState& motion, double dLat, double dLon, double firstShare, std::int32_t ticks);
void lf_planAirStep(SimAircraft& aircraft, std::int32_t tick);
// The bearing of the aircraft's steps (the way it moves), radians.
double lf_stepBearing_rad(const SimAircraft& aircraft);
// Each tick of a bending leg in the air: the steps (and their gains) turn on.
void lf_turnSteps(SimAircraft& aircraft);
// The steps of a leg in the air (its ticks given) change the speed from the speed flown at an
// airliner's rate, then hold it; the leg becomes due sooner or later where that rate cannot cover
// it in its ticks. The leg's ticks.
std::int32_t lf_changeAirSpeedGradually(SimAircraft& aircraft, std::int32_t tick, std::int32_t ticks);
// The step per tick of an attitude angle toward its target over the ticks, never faster than
// the airliner's rate given (other categories' steps are their own).
double lf_attitudeStep_rad(const SimAircraft& aircraft, double from_rad, double to_rad, double ticks,
                           double maxPerTick_rad);
// The due tick of the next sample kept toward the feed's (a quarter of the gap per sample
// step, at most 15 % faster or slower than the speed given), never past it.
std::int32_t lf_keepToFeedSchedule(std::int32_t planned, std::int32_t tick, double dist_nm, double speed_kt,
                                   std::int32_t feedDue);
void lf_airConfiguration(SimAircraft& aircraft, std::int32_t ticks);
// False when the track cannot be prolonged.
bool lf_prolongTrack(SimAircraft& aircraft);
// Taxiing on in a silence toward its last queued sample, where the motion is then held: the
// metres beyond it the vehicle may roll out to a stop. None outside such a run-on.
std::optional<double> lf_runOnsRollOut_m(const SimAircraft& aircraft);
// How far a taxi's motion runs on past its last record if the feed falls silent there (the
// run-on of the sample the silence prolongs it with): none for a taxi that stops at its record.
double lf_taxiRunOnPastItsRecord_m(const TrackSample& last);
// Where a taxi's motion stands if no record comes after its queued ones: the metres beyond the
// last queued sample (taxi_silence_ahead.cpp). None where it would not stand there.
std::optional<double> lf_standsPastItsQueuedRecords_m(const SimAircraft& aircraft);
// The taxi's last queued record turns off the way it comes to it (a corner, or mid-turn): the
// taxi does not run on past it if the feed falls silent there (taxi_silence_ahead.cpp).
bool lf_silentWhereItsRecordsTurn(const SimAircraft& aircraft, const TrackSample& last);

// Taxiing toward its last queued samples while its records are silent (the last record before
// the silence, or the silence's run-on past it): the most it comes there at and runs on at, a
// corner's pace, whatever way the records come back on (taxi_silence_pace.cpp). None on a roll,
// standing at the end, or while records come.
std::optional<double> lf_paceIntoASilence_kt(const SimAircraft& aircraft);
// A record after a gap coming while the taxi runs on in its silence ends the run-on where the
// aircraft is, on the next tick, the way to the record planned from there (taxi_silence_pace.cpp).
void lf_endTaxiRunOnForARecordAfterAGap(SimAircraft& aircraft, const TrackSample& n);

// The run-on of a prolonged sample: the speed it ends at (knots) and the knot-seconds it covers.
struct RunOn {
    double speed_kt;
    double travel_kts;
};
// A landing roll whose records fell silent on the runway rolls out as they were rolling out:
// slowing at their rate (noted at its sample steps) to an airliner's exit pace, then on at it
// toward its exit. Prolonged as before (its speed halved each sample, its run-on at the new
// speed), a landing roll cut at 72 kt stood on the runway 11 s after, 470 m short of where its
// records came back off the runway 32 s later, until a departure rolled through it at 140 kt.
// None when the roll had already slowed below a runway's pace (its records turning off).
std::optional<RunOn> lf_rollOutInSilence(const SimAircraft& aircraft, const TrackSample& last, double seconds);
// At each sample step of a landing roll: the rate its queued records slow at, when they tell it.
void lf_noteRollOutRate(SimAircraft& aircraft);
// A landing roll whose next sample is its turn-off far down the runway, across records cut by a
// silence, runs on straight to where the turn begins (due in proportion to the way) and turns
// there, rather than one curve from where it rolls timed at the turn-off's taxi pace.
bool lf_runsOnToItsTurnOff(const SimAircraft& aircraft, double toTurnOff_nm);
// A landing roll whose records come back after a cut still on the runway but slower than a
// roll's record: the leg to that record is the roll's, braking evenly to its speed (see
// landing_roll_out.cpp).
bool lf_rollsOutToASlowRecordAcrossACut(const SimAircraft& aircraft);
// A landing roll passes a record of its roll on along the runway: no taxi's corner at it.
bool lf_passesARollRecordOnTheRunway(const SimAircraft& aircraft);

// A jump of the feed on the ground: the second sample lies farther from the first than a taxi
// goes in the time between their records.
bool lf_isFeedJump(const TrackSample& from, const TrackSample& to);
// At a jump of the feed the aircraft leaves the simulator and is created again at the next
// sample. True when it does.
bool lf_recreateAfterJump(SimAircraft& aircraft);

// A late aircraft on the ground (it turned where it stood, waited, or came down late from its
// approach) has less time to the next sample than the feed took for that leg; run at the feed's
// due tick, it would race to catch up. It takes the delay up at one and a half times the feed's
// pace instead, and the later samples keep their order.
void lf_limitGroundPace(SimAircraft& aircraft, std::int32_t tick);

// A take-off roll gains speed as an airliner does, from the speed it has: a leg whose even
// speed would jump by more than the roll gains over it becomes due later (the later samples
// keep their legs' times). An aircraft that stood at the runway was moved at 145-200 kt in the
// first step of its roll.
void lf_limitRollAcceleration(SimAircraft& aircraft, std::int32_t tick);

// In the take-off roll, once the feed's roll is under way and the aircraft is on the runway:
// the leg to the next sample runs along the runway's centre line at the feed's speed, gained
// evenly (the steps grow per tick), the next sample moved to where the leg ends and due when
// the feed is there. Standing off the runway's direction, the aircraft lines up first. False
// when the leg is left to the ground driver.
bool lf_planTakeOffRollLeg(SimAircraft& aircraft, std::int32_t tick);
// What a roll set off late across records cut by an outage gains each second from `from_kt`:
// see motion_roll.cpp.
double lf_rollGainAcrossCutRecords_ktps(double from_kt);
// Whether a departure whose records come back rolling down the runway after an outage, the
// next one `side_m` right of where it is, has no taxi's turn onto the runway left to make: see
// runway_turn_left.cpp.
bool lf_noTurnOntoTheRunwayLeft(const SimAircraft& aircraft, const TrackSample& record, double side_m);
// Whether the feed falling silent finds the aircraft on a departure's roll: see
// take_off_roll_silence.cpp.
bool lf_silentOnADeparturesRoll(const SimAircraft& aircraft, const TrackSample& last);
// Whether the queue runs on past its last record as a departure's roll: see
// take_off_roll_silence.cpp.
bool lf_runsOnAsADeparturesRoll(const SimAircraft& aircraft);
// The speed (and vertical rate) a take-off roll runs on at, `seconds` past its last record:
// `prolonged` (a copy of that record) gets them.
void lf_rollOnPastItsRecords(const SimAircraft& aircraft, TrackSample& prolonged, double seconds);
// On the landing roll, while the next record is a fast one on the runway: the leg runs along the
// centre line at the feed's speed, changing evenly within what the brakes do, as the take-off
// roll's legs do. Run at one speed per leg, the roll stepped its speed at every record: records
// handed unevenly had an arrival roll 10 s at 130 kt after its touchdown, then 89 kt at once.
// False when the leg is left to the ground driver (slow, or turning off the runway).
bool lf_planLandingRollLeg(SimAircraft& aircraft, std::int32_t tick);
// Standing on the runway with its take-off roll among the queued records, the aircraft turns
// onto the runway's direction while it waits (at its sample steps and as records arrive).
// Lined up only when the roll began, one that stopped 58° off after a noisy line-up turned for
// 8 s while its records rolled away, and ran 200 m behind them.
void lf_lineUpWhileWaiting(SimAircraft& aircraft);

// After its touchdown an aircraft never rolls faster than the slowest it rolled since then, or a
// taxi's pace when that is slower: the speed that caps its legs on the ground (knots; none
// before a touchdown and in a take-off roll).
std::optional<double> lf_landedPaceCap_kt(const SimAircraft& aircraft);
// At each sample step on the ground, with the pace it came with: the slowest since the touchdown.
void lf_noteSlowestSinceLanding(SimAircraft& aircraft);
// The next sample becomes due no sooner than the capped pace reaches it (the later ones keep
// their legs' times).
void lf_holdPaceAfterLanding(SimAircraft& aircraft, std::int32_t tick);

// The ground driver, each sample step on the ground; tick T.
void lf_groundDriver(SimAircraft& aircraft, std::int32_t tick);

void lf_startTakeOffRoll(SimAircraft& aircraft);
// The climb after lift-off toward the queued airborne samples from `from` on (the sample step
// leaves samples[0]; between steps samples[0] is the one run to).
double lf_liftOffClimbStep(const SimAircraft& aircraft, double categoryStep_ft, std::size_t from = 1);
// Where the rotation check says the aircraft lifts off: at once when it rolls at an airliner's
// lift-off speed, else once it reaches it (lf_rotateWhenFastEnough, each tick of the roll).
void lf_liftOffAtAnAirlinersSpeed(SimAircraft& aircraft, double climbStep_ft);
// Each tick of a take-off roll waiting for its lift-off speed: lifts off once it rolls at it.
void lf_rotateWhenFastEnough(SimAircraft& aircraft);
// At each sample step of a take-off roll: the ground record it leaves, noted in the roll's records.
void lf_noteRollRecord(SimAircraft& aircraft);
void lf_takeOff(SimAircraft& aircraft, double climbStep_ft);
void lf_landingRollStep(SimAircraft& aircraft);

// The bank of a coordinated turn at the speed and the signed turn rate (radians per tick, a
// right turn positive), within 25°: a right turn banks the right wing down, which is negative.
double lf_bankFor(double speed_kt, double turnPerTick_rad);

// Client events of an aircraft in the simulator; nothing goes out without an object id.
void lf_sendThrottle(SimAircraft& aircraft, std::uint32_t step);
void lf_sendFlaps(SimAircraft& aircraft, std::uint32_t step);
void lf_sendSpoilers(const SimAircraft& aircraft, bool on);
void lf_sendGear(const SimAircraft& aircraft, bool down);
void lf_sendEngines(const SimAircraft& aircraft, bool on);
// NAV, BEACON, LANDING, TAXI, STROBES, LOGO, CABIN.
void lf_sendLights(const SimAircraft& aircraft, const std::array<std::uint32_t, 7>& lights);
// Spoiler handle and both throttle levers in percent, written straight to the object.
void lf_setEngineLevers(const SimAircraft& aircraft, double spoilers_pct, double throttle_pct);

}  // namespace traffic

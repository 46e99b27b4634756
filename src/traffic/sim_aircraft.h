#pragma once
// A live aircraft of the feed as the traffic manager sees it, from its first usable record
// to its removal from the simulator: the injected-aircraft head, its simulator object, stand,
// state and phase, the attitude sent to the simulator, the queue of track samples that feeds
// its motion and the motion state.
#include <cstdint>
#include <deque>
#include <optional>

#include "core/geo.h"
#include "core/traffic_record.h"
#include "feed/live_traffic_record.h"

namespace traffic {

// One position of the feed, due on a tick of the traffic clock.
struct TrackSample {
    double lat_deg = 0.0;
    double lon_deg = 0.0;
    std::optional<double> bank_rad;
    std::optional<double> trueHeading_rad;
    double alt_ft = 0.0;
    double groundSpeed_kt = 0.0;
    double reportedSpeed_kt = 0.0;  // the record's ground speed, whatever the rules made of the one above
    double track_deg = 0.0;
    double verticalRate_fpm = 0.0;
    double airspeed_kt = 0.0;
    std::int32_t dueTick = 0;
    double recordTime_s = 0.0;  // the feed's time of the record: its pace, whatever the due ticks became
    bool airborne = false;
    bool stationary = false;  // repeats the previous position
    bool afterASilence = false;  // the first record after the motion ran on through a silence of the feed
    // Read over the records around it (feed_window.h): the course and turn rate its neighbours'
    // positions give, none where they tell none.
    bool windowRead = false;
    std::optional<core::Position> recordPosition;  // the record's own, before the smoothing moved it
    std::optional<double> windowCourse_rad;
    std::optional<double> windowTurn_radps;

    static TrackSample from(const feed::LiveTrafficRecord& record);
    core::Position position() const { return {lat_deg, lon_deg}; }
};

inline constexpr std::size_t kMaxTrackSamples = 200;

enum AircraftState : std::uint32_t {
    StateNew = 0,
    StateCreateRequested = 1,
    StateInSim = 2,
    StateLiveryChange = 3,
    StateRemoving = 4,
};

enum AircraftPhase : std::uint32_t {
    PhasePushBack = 0,
    PhasePushedBack = 1,
    PhaseTaxi = 2,
    PhaseTakeOff = 3,
    PhaseAirborne = 4,
    PhaseToStand = 5,
    PhaseAtStand = 6,
    PhaseNew = 7,
};

// What the motion code keeps per aircraft between ticks.
// What the smoothing of the feed's positions keeps of an aircraft's previous record.
struct FeedSmoothing {
    core::Position at;
    double time_s = -1.0;  // the record's time; negative: nothing kept
    double groundSpeed_kt = 0.0;
    double track_deg = 0.0;
};

// What the speed a take-off roll waits for to lift off was reckoned from: its first airborne
// record (it lifts off with its records from the airliners' floor on), airborne records after
// records cut by an outage of the service (where they left the ground), or a roll prolonged past
// its last record (an airliner's rotation speed; an airborne record queued later reckons again).
enum class LiftOffAim : std::uint8_t { None, WithRecords, AcrossCutRecords, PastRecords };

// The first and the latest ground record of a take-off roll the aircraft reached at 43 kt and
// more: their feed times (negative: none yet) and speeds, and the tick the aircraft reached the
// latest.
struct RollRecords {
    double firstTime_s = -1.0;
    double first_kt = 0.0;
    double lastTime_s = -1.0;
    double last_kt = 0.0;
    std::int32_t lastTick = 0;
};

struct MotionState {
    double latStep_deg = 0.0;  // per tick
    double lonStep_deg = 0.0;
    // A leg whose speed changes evenly (the take-off roll): the steps grow by these per tick,
    // for so many ticks.
    double latStepGain_deg = 0.0;
    double lonStepGain_deg = 0.0;
    std::int32_t stepGainTicks = 0;
    // A leg in the air bends from the way the aircraft moves onto the feed's course at its end:
    // the steps turn by this per tick, the turn changing by its gain per tick, for so many ticks.
    double stepTurn_rad = 0.0;
    double stepTurnGain_rad = 0.0;
    std::int32_t stepTurnTicks = 0;
    // The runway of the take-off roll, fitted to the feed's fast ground records: a point on its
    // centre line and its direction. None before the roll and after the lift-off.
    std::optional<core::Position> runwayPoint;
    double runwayHeading_rad = 0.0;
    // That line was drawn from the first record after records cut by an outage of the service:
    // the roll sets off late and gains within what the vehicle driving it can still catch up.
    bool runwayFromCutRecords = false;
    bool linesUp = false;  // standing, it turns onto the runway's direction (until its next sample step)
    double headingRate_rad = 0.0;
    double pitchStep_rad = 0.0;
    double bankStep_rad = 0.0;
    // In the air the attitude steps toward these and stays there (set per sample step).
    double pitchTarget_rad = 0.0;
    double bankTarget_rad = 0.0;
    double climbStep_ft = 0.0;
    // In the air the climb step changes toward this one (set per sample step) by at most
    // climbChange_ft per tick: an airliner's vertical speed changes gradually.
    double climbTarget_ft = 0.0;
    double climbChange_ft = 0.0;
    double targetHeading_rad = 0.0;
    double signedGroundSpeed_kt = 0.0;
    double verticalSpeed_fpm = 0.0;
    std::int32_t takeOffCounter = 0;
    // The rotation waits for this speed (knots; 0: not waiting), checked each tick of the roll:
    // records cut by an outage of the service may turn airborne while the aircraft rolls slowly.
    double liftOffAt_kt = 0.0;
    LiftOffAim liftOffAim = LiftOffAim::None;
    // The take-off roll's records as the aircraft reached them (their gain carries the roll on
    // across records cut by an outage of the service).
    RollRecords rollRecords;
    double staticCgHeight_ft = 0.0;
    double staticPitch_rad = 0.012217304763960306;  // 0.7°
    double heightAboveGround_ft = 2500.0;
    bool simGroundKnown = false;  // the simulator reported the ground under it (in range, low)
    bool restingAttitudeKnown = false;  // the simulator answered about its centre of gravity
    // Ticks its first update may still wait for that answer after the simulator's report.
    std::int32_t setOffWaitTicks = 10;
    std::optional<double> airportGround_ft;  // its own airport's elevation, when it is near it
    std::int32_t slackEarly = 1000;  // ticks
    std::int32_t slackLate = 1000;
    std::optional<double> fixedHeading_rad;
    bool takeOffRoll = false;
    bool landingRoll = false;
    bool approach = false;
    bool towed = false;
    bool departing = false;
    bool turning = false;
    std::uint32_t lastFlapsStep = 0;
    std::uint32_t lastThrottleStep = 0;
    // The ground curve being followed; curveRunning false: none.
    core::GroundCurve curve;
    double curveParam = 0.0;
    double curveStep = 0.0;
    // Metres along the curve per tick: the aircraft runs it at an even speed (0: by its parameter).
    double curvePace_m = 0.0;
    // Braking along the curve: the pace falls by this per tick (metres), down to curveEndPace_m.
    double curveBrake_m = 0.0;
    double curveEndPace_m = 0.0;
    bool curveRunning = false;
    // The curve is a stop: straight on, the speed falling evenly to 0 at its end. Samples that
    // arrive meanwhile never cut it; the heading follows the target, not the tangent.
    bool smoothStop = false;
    // The curve turns onto the runway to where the take-off roll begins: the records of the roll
    // that arrive meanwhile lie down the runway beyond its end and never cut it.
    bool curveOntoTheRunway = false;
    // Ticks the aircraft stands turning before it moves on along the leg (a reversal).
    std::int32_t holdTicks = 0;
    // The feed's time of the record the ground leg under way set off from (negative: none yet):
    // records cut by an outage are told by it once that record has left the queue.
    double legFromRecordTime_s = -1.0;
    double pace_nm = 0.0;  // per tick when the sample step began; 0 standing
    double paceBearing_rad = 0.0;  // the way it moved then (with a pace)
    double headingDiff_deg = 0.0;
    std::int32_t pushBackCountdown = 0;  // in sample steps
    bool pushBackTurnRight = false;     // the side the feed showed, noted at countdown 2
    double pushBackDist_nm = 0.0;       // how far the feed saw it from the stand in phase 1
    std::uint32_t landingStage = 0;     // 0 none, 1 to 4 flare stages
    bool landed = false;
    // The slowest it rolled on the ground since its touchdown (knots; set at each sample step).
    double slowestSinceLanding_kt = 1e9;
    double touchdownHeading_rad = 0.0;
    // How fast the records of its landing roll slowed (knots a second; 0: not told yet).
    double rollOutRate_ktps = 0.0;
    bool cruiseSetUp = false;    // the cruise set-up went out for this climb
    bool approachSetUp = false;
    bool descentSetUp = false;
    // The departure test at a stand.
    double departFirst_nm = -1.0;
    double departLast_nm = 0.0;
    std::uint32_t departMoves = 0;
    // Where the last stand search took place (once per stop position).
    core::Position lastStandSearch{1000.0, 1000.0};
    // The latest record when static parked aircraft in the way of the records last made place.
    core::Position lastPlaceMade{1000.0, 1000.0};
    bool moving = false;  // it has moved since its creation (its first climb step is taken at once)
    double topSpeedSinceStand_kt = 0.0;  // tells a tow from a taxi
    FeedSmoothing feedSmoothing;
};

// What the last stage of the ground motion keeps: the pose and speed sent on the ground (a
// vehicle following the motion's pose within an airliner's rates), and after the lift-off the
// offset from the motion's pose that fades out.
struct GroundVehicle {
    bool active = false;
    std::uint32_t objectId = 0;  // the object it drives: a new object starts where it is created
    double lat_deg = 0.0;
    double lon_deg = 0.0;
    double heading_rad = 0.0;
    double speed_mps = 0.0;  // along the nose; negative tail first
    // Turning round where the feed turned round on the spot: the stage (0 none; 1 away, 2 round,
    // 3 back onto the way), the side of the first stage (+1 right) and the turn left in the stage.
    std::int32_t turnRoundStage = 0;
    double turnRoundSide = 1.0;
    double turnRoundLeft_rad = 0.0;
    double turnRoundPace_mps = 0.0;  // the pace of the turn round (0: the turning speed)
    bool joiningTheWay = false;  // after a turn round where the records crept: closing on their way
    // Turning round once where the records came back reversed after a gap, and then closing on
    // their way from the side the turn ended on (ground_turn_round_once.h).
    bool turningRoundOnce = false;
    bool closingOnTheWay = false;
    double wayBackLat_deg = 0.0;  // the records' way back: through where they reversed, along it
    double wayBackLon_deg = 0.0;
    double wayBack_rad = 0.0;
    // Closing on that way ends once the target is this far beside it (its records left that way):
    // a turn round's target lies on it; one turning toward a record after a gap curves off it.
    double wayBackTargetWithin_m = 15.0;
    double wayBackClosingAtMost_rad = 35.0 * core::kRadiansPerDegree;  // the steepest it closes on that way at
    // The way ends at that point (the record after a gap), ahead: it closes no steeper than toward it.
    bool wayBackEndsThere = false;
    // The target's position a tick ago and its speed, smoothed over a few tenths of a second.
    double targetLat_deg = 0.0;
    double targetLon_deg = 0.0;
    double targetSpeed_mps = 0.0;
    // Handed back to the motion's pose (off the ground, in a roll): the offset from it, fading out.
    double offsetLat_deg = 0.0;
    double offsetLon_deg = 0.0;
    double offsetHeading_rad = 0.0;
    std::int32_t fadeTicks = 0;
    std::int32_t fadeFrom = 0;
    // The offset's way per tick when it was handed back (it fades out from there, in the air).
    double offsetRateLat_deg = 0.0;
    double offsetRateLon_deg = 0.0;
    // Driving on after the lift-off: the ticks since it and the vehicle's heading then less the
    // motion's (the heading sent merges into the motion's).
    std::int32_t airTicks = 0;
    double liftOffHeadingOffset_rad = 0.0;
    bool liftedOffARoll = false;  // a take-off roll's lift-off (the heading sent is the motion's)
    std::int32_t ticksSinceARoll = 1'000'000;  // since it last rolled at a runway roll's speed
    // How far it may go along its nose before it holds behind a live aircraft ahead on the ground
    // (ground_separation.h); very large when none is in its way.
    double roomAhead_m = 1e9;
    // Creeping onto its stand, whose lead-in line it cannot get onto on a taxi's turn (stand_creep.h).
    bool creepsOntoItsStand = false;
};

struct SimAircraft : core::InjectedAircraft {
    // A new aircraft (state 0, phase 7) with the record's position as its one sample.
    SimAircraft(const TrackSample& first, const core::InjectedAircraft& head, double recordTime_s);

    const TrackSample& oldest() const { return samples.front(); }
    void setPhase(std::uint32_t newPhase) {
        previousPhase = phase;
        phase = newPhase;
    }
    core::Position position() const { return {lat_deg, lon_deg}; }

    std::uint32_t objectId = 0;  // 0 until the simulator reports it; below 3 invalid
    // The tick its creation went out to the simulator, until it has set off from it (the first
    // tick it is moved after the simulator's report).
    std::optional<std::int32_t> creationTick;
    double standLat_deg = 0.0;
    double standLon_deg = 0.0;
    double standHeading_rad = 0.0;
    std::uint64_t parkedSince = 0;  // packed WeekSlot
    std::uint32_t standId = 0;      // 0: none
    std::uint32_t state = StateNew;
    std::uint32_t smallCounterA = 5;
    std::uint32_t smallCounterB = 4;
    bool cargoStand = false;
    bool addressKnown = false;
    bool removeWhenCreated = false;
    double lat_deg = 0.0;
    double lon_deg = 0.0;
    double pitch_rad = 0.0;  // negative is nose up
    double bank_rad = 0.0;
    double heading_rad = 0.0;
    double alt_ft = 0.0;
    double verticalSpeedToSend_fps = 0.0;
    double airspeedToSend_kt = 0.0;
    std::deque<TrackSample> samples;
    double lastUpdateTime_s = 0.0;
    core::Position lastCheckedPosition;
    std::int64_t arrivalTime = 0;  // steady-clock ticks
    std::int32_t curveCounter = 0;
    std::uint32_t phase = PhaseNew;
    std::uint32_t previousPhase = PhaseNew;
    bool erase = false;
    bool reportedAtStand = false;
    bool onGround = false;
    bool held = false;
    bool recreated = false;
    bool hasFlightPlan = false;
    MotionState motion;
    GroundVehicle vehicle;
};

// Copies the injected-aircraft head into a live or parked record.
void lf_copyInjectedAircraft(core::InjectedAircraft& target, const core::InjectedAircraft& source);

}  // namespace traffic

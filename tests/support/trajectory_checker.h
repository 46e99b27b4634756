#pragma once
// A property check of the motion the program gives its AI objects, over the positions the
// simulator received. It knows nothing of the program's phases: it tells ground from air by
// the height above the terrain, and takes the speed limits of a phase from the positions the
// feed reported for the aircraft (when the test gives them). A violation names the object,
// the simulator time and the rule; an empty list is a pass.
//
// Rules (numbered as the README lists them):
//  1 creation   the first update is within 1 m of the creation position, plus the motion at
//              the phase's speed over the time since the creation (one tick's at least)
//  2 speed      distance per update within the phase's speed over the time (one tick at
//              least) × 1.2 + 0.05 m; one stand snap of at most 2 m is allowed. A step that
//              breaks this or the turn rule but fits the program's ticks between the two
//              positions (more ticks than simulator time: ticks run back to back after a
//              late one) is a catch-up jump, reported apart and no broken rule
//  3 turn       heading change within the turn step per tick over the time
//  4 attitude   pitch in [-30°, +10°] (negative nose up), bank within 35° in the air and
//              about 0 on the ground
//  5 vertical   never below the terrain plus the static CG height; vertical speed in the air
//              within [-4000, +6000] ft/min; touchdown sink 300 ft/min at most; no lift-off
//              below the lift-off speed
//  6 heading    on the ground above 3 kt the heading lies within 30° of the direction of
//              motion, or of its reverse at push-back speed (6 kt at most)
//  7 track      cross-track distance to the reported track within 25 m on the ground and
//              0.3 nm in the air; past the last record the track goes on along its last course
//              for as long as the program flies a silent track on (a feed that loses the
//              aircraft for a moment: it is not removed at once); across ground records cut by an
//              outage (further apart than 5 s of their speed) it may also go on along the first
//              one's way and turn off toward the next one where its way out meets it, or abeam
//              it (the ways the records' positions went, else their tracks); from a landing
//              roll's record (40 kt or more, the next one slower) it may roll out along that way
//              as far as braking at 1.5 kt/s takes it down to 20 kt and turn off anywhere on it
//              (the triangle of the record, that end and the next record). Where the ground
//              records reverse on the spot (the way on turns more than 120° from the way in), the
//              turn round: within 50 m of that record, where a loop of an airliner's 15-20 m
//              turning radius reaches (2.7 radii beyond where it begins to turn), no airliner
//              reverses where it stands
//  8 bank       in the air, turning the same way for two windows of a second at 1°/s or more,
//              the bank is not on the other side of the turn, now and a window ago (a right
//              turn, heading growing, banks negative: right wing down), 2° of slack
//  9 rocking    in the air, pitch or bank reverses three times within 10 s after swings of
//              5° or more: the attitude must settle at its target, not swing around it
// 10 airspeed   (with the sent speeds) above 0 in the air, from the first update on
// 11 vertical   (with the sent speeds) 0 ft/s on the ground, after 3 s there at the latest
// 12 acceleration  the speed over five seconds changes by at most 8 kt/s from the five seconds
//              before: an airliner's take-off roll gains 3-5 kt/s, its hardest braking loses
//              about 0.4 g (7.6 kt/s); a standstill to 150 kt within moments is no airliner's.
//              Five seconds, the longest time between two records, so that the step of speed
//              where one record's leg meets the next passes as the even change it stands for
// 13 roll heading  on the ground above 40 kt (faster than any taxi) the heading lies within 5°
//              of the direction of motion over a second: a runway is rolled nose first
// 14 climb change  in the air the vertical speed over two seconds changes from the two seconds
//              before by at most 1,500 ft/min per second: an airliner's changes by a few
//              hundred (a go-around's by some 500, the flare's stages by less). A climb aimed
//              at each scattered record in turn swung between -3,500 and +5,000 ft/min within
//              4 s, and the pitch with it, which no aircraft flies
// With the feed's records and the simulator time each was due (the due time):
// 15 speed band in the air, where the records bracketing the time are airborne, the speed over
//              two seconds lies within ±15 % + 10 kt of the feed's speed at that time
// 16 position   within 30 m on the ground and 300 m in the air of the feed's path between the
//              due times 2 s before and after: no kilometres off, no lagging a taxi by 12 s.
//              On the ground only where the feed moves faster than 8 kt: at walking pace the
//              aircraft is being parked, and the stand, not the feed's position, is its goal
// 17 on ground  where the records have shown the aircraft on the ground for 5 s and still do,
//              it is on the ground (a landing touches down, a taxi does not hover)
// The ground rules of an airliner:
// 18 ground speed change  on the ground the speed (over a quarter of a second) changes within
//              any second by at most 4 kt, or 8 kt on a runway roll (the aircraft faster than
//              40 kt on the ground within 10 s): a taxi speeds up at 1-3 kt/s and brakes at up
//              to 3, a take-off roll gains 3-5 kt/s, the hardest braking loses about 7. A jump
//              from 0 to 25 kt within a frame, from 27 to 4.6 kt in 33 ms or a stop from 10.6 kt
//              in 0.8 s is no airliner's; the acceleration rule's five seconds hide them
// 19 nose    on the ground above 5 kt the direction of motion over a second lies within 10°
//              of the heading midway through it, or within 10° of its reverse at push-back
//              speed (6 kt at most): an airliner taxis nose first, or is pushed tail first;
//              the heading rule's 30° let a skid of 25° through
// 20 turn radius  on the ground the heading turns over a second by at most the way moved
//              over it on a 15 m radius, plus 1°: an airliner turns only while it moves, on a
//              turn of some 20 m radius at its main gear; a pivot where it stands breaks it.
//              Exempt: tail first at push-back speed, where a tug may swing it tighter (the
//              program's push back turns a quarter turn within the aircraft's half span)
// With the aircraft's parked neighbours (gf_closestPass of tools/trajectory-check):
// 21 closest pass  no moving aircraft on the ground or low over it comes nearer to a parked
//              one than half the sum of their wingspans (but its own stand's neighbours)
// With the feed's records:
// 22 approach descent  in the air below 1,500 ft above the ground, where the records around
//              its position descend (two airborne records in a row, each at 200 ft/min or more
//              down), the vertical speed over a second lies within 1,000 ft/min of the
//              records' vertical rate there: a hand-over on short final dived at -2,600 ft/min
//              where the feed said a steady -800
// Every rule judges the aircraft from its creation pose on: the simulator shows that pose until
// the first update, some 2 s later (gf_shownHistory holds it frame by frame), and shows no
// aircraft below its ground (a creation below it stands on it). A window of time never starts at
// the creation itself, but at a held frame after it: a first update that repeats the creation
// position, as the program's does, is no stand. Broken rules whose window reaches back before the
// first update are marked as at the creation (Violation::atCreation).
// The rates of an airliner:
// 23 pitch rate  the pitch changes within any second by at most 4°, a rotation included: an
//              airliner rotates at 2-3°/s and pitches more slowly still in flight; climb-outs
//              pitched at 5.5-9.1°/s
// 24 roll rate   the bank changes within any second by at most 7°: an airliner rolls into a
//              turn at 3-5°/s; one rolled from 0 to 21.9° within a second
// 25 air speed change  in the air the speed over a second changes from the second before by at
//              most 4 kt: an airliner gains or loses 1-3 kt/s; after a lift-off one gained 13 kt
//              within a second, a climb-out stepped 16 kt down where two legs met
// 26 take-off speed change  on a take-off roll (the ground run a lift-off ends) the speed
//              changes within any second by at most 5 kt: an airliner's roll gains 3-5 kt/s;
//              rolls catching up gained 7-7.7 kt/s. Read over the program's ticks, as the
//              speeds are: frames of 31-37 ms carrying 3-4 ticks made a roll gaining 5.00 kt per
//              second of ticks read 5.28 kt within 1.03 s
// 27 lift-off speed  an airliner lifts off at 120 kt at least, and, where the records show their
//              own lift-off, at three quarters of the first airborne record's speed at least
//              (both only where the records lift off at an airliner's speed: a helicopter or a
//              glider has its own); a roll cut by an outage lifted off at 69-107 kt
// With the feed's records (the served tracks):
// 28 turn round  on the ground the heading turns within any 60 s (either way summed) by at most
//              what the records near its way (100 m) turn between each other, plus one whole
//              circle: an airliner's turn round loops some 420-480° with the turns into it where
//              its records turn 180°; a creeping arrival turning round once was looped through
//              about 690° of heading
// With the other aircraft and their wingspans (gf_liveGroundPassViolations of tools/trajectory-check):
// 29 ground pass  no two live aircraft that move on the ground come nearer to each other than half
//              the sum of their wingspans (as 21 for a parked one): two arrivals were sent to one
//              point, and one drove through the other
// Counted apart, not a broken rule (gf_recreations):
// 30 created again  an aircraft removed and created again within 30 s under its tail number: a
//              pilot sees it vanish; the demo's summary names each with the reason its log gives
// Every broken rule is listed with the position it broke at; consecutive positions of one
// object that break one rule form one stretch (gf_brokenStretches): one incident, one count.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// One position the simulator received, stamped with the simulator's clock.
struct TrajectoryPoint {
    std::int64_t time_us = 0;
    double lat_deg = 0.0;
    double lon_deg = 0.0;
    double alt_ft = 0.0;
    double pitch_rad = 0.0;  // negative is nose up
    double bank_rad = 0.0;
    double heading_rad = 0.0;
    double verticalSpeed_fps = 0.0;  // sent with the position
    double airspeed_kt = 0.0;
    std::int64_t tick = -1;  // the program's tick it was computed for; -1: unknown
};

// An AI object from its creation (the first point is the creation position) to its removal.
struct ObjectHistory {
    std::uint32_t objectId = 0;
    std::string atcId;  // the tail number it was created with
    double staticCg_ft = 0.0;
    bool createdOnGround = false;  // created with the on-ground flag: its altitude is real
    bool speedsRecorded = false;    // the points carry the vertical speed and airspeed sent
    std::vector<TrajectoryPoint> points;
    // The index of the first update: the points before it are the creation and the frames the
    // simulator showed the creation pose in until then (gf_shownHistory).
    std::size_t firstUpdate = 1;
};

// The history as the simulator showed it: the creation pose held, frame by frame, until the
// first update (a creation waits for its first update some 2 s; the track records only the
// positions sent). The frames come at the pace of the updates after the first one.
ObjectHistory gf_shownHistory(const ObjectHistory& recorded);

// One position the feed reported for an aircraft.
struct ReportedPoint {
    double lat_deg = 0.0;
    double lon_deg = 0.0;
    double groundSpeed_kt = 0.0;
    bool airborne = false;
    std::int64_t due_us = -1;  // the simulator time the aircraft is due there; -1: not known
    double track_deg = 0.0;
    std::optional<double> verticalRate_fpm;  // in the air, where the record gives one
    // The record's own time, for a track whose due times are not known (a test that checks none):
    // the gaps in the records, and the corners across them on the ground, are read from it.
    std::optional<double> recordTime_s;
};

struct TrajectoryLimits {
    double tick_s = 0.01;
    double taxiSpeed_kt = 60.0;   // on the ground when the feed never reported more
    double rollSpeed_kt = 200.0;  // take-off and landing roll
    double airSpeed_kt = 650.0;   // in the air without a reported track
    double reportedSpeedFactor = 1.3;
    double speedFactor = 1.2;
    double speedMargin_m = 0.05;
    double snap_m = 2.0;  // the one jump allowed on the ground (arrival at a stand)
    double turnStep_rad = 0.2 * 0.017453292519943295;  // per tick, the largest category's
    double turnEpsilon_rad = 0.001;
    double pitchNoseUp_rad = -30.0 * 0.017453292519943295;
    double pitchNoseDown_rad = 10.0 * 0.017453292519943295;
    double airBank_rad = 35.0 * 0.017453292519943295;
    double groundBank_rad = 3.0 * 0.017453292519943295;  // what a touchdown may carry for a moment
    double groundTolerance_ft = 1.0;
    double climb_fpm = 6000.0;
    double descent_fpm = 4000.0;
    double touchdownSink_fpm = 300.0;
    double liftOff_kt = 43.0 * 0.8;  // the take-off rule's 43 kt, less the rate of a 1 s window
    double headingToCourse_rad = 30.0 * 0.017453292519943295;
    double movingSpeed_kt = 3.0;
    double pushBackSpeed_kt = 6.0;
    double groundCrossTrack_m = 25.0;
    double turnRoundReach_m = 50.0;  // from where the ground records reverse on the spot
    double airCrossTrack_nm = 0.3;
    double silentTrack_s = 70.0;  // how long a silent track is flown on (8 steps of 8 s), and a margin
    double window_s = 1.0;  // for the rates measured over time
    double turning_radps = 1.0 * 0.017453292519943295;
    double bankSlack_rad = 2.0 * 0.017453292519943295;
    double rockSwing_rad = 5.0 * 0.017453292519943295;
    int rockReversals = 3;
    double rockWindow_s = 10.0;
    double groundVerticalSpeed_s = 3.0;  // how long a touchdown may keep its sink rate
    // The acceleration, roll heading and climb change rules; off for the scenarios written
    // before them, which today's motion (a take-off roll from a standstill, hard braking after
    // touchdown) breaks.
    bool airlinerRules = true;
    double acceleration_ktps = 8.0;
    double accelerationWindow_s = 5.0;
    double rollHeadingSpeed_kt = 40.0;  // above it a ground roll is no taxi
    double rollHeading_rad = 5.0 * 0.017453292519943295;
    double climbChange_fpmps = 1500.0;
    double climbChangeWindow_s = 2.0;
    // The ground rules of an airliner (18-20) and the approach descent (22).
    bool groundRules = true;
    double speedSample_s = 0.25;        // the speed the ground speed change compares
    double taxiSpeedChange_kt = 4.0;    // within any second
    double rollSpeedChange_kt = 8.0;
    double rollWithin_s = 10.0;         // a runway roll: faster than rollHeadingSpeed_kt this near
    double noseSpeed_kt = 5.0;
    double nose_rad = 10.0 * 0.017453292519943295;
    double turnRadius_m = 15.0;
    double turnRadiusSlack_rad = 1.0 * 0.017453292519943295;
    double approachHeight_ft = 1500.0;
    double approachDescent_fpm = 200.0;  // a record descending at least this fast
    double approachRate_fpm = 1000.0;    // the vertical speed within this of the records'
    double approachNear_m = 500.0;       // the records around the position: this near their way
    double speedBand_s = 2.0;  // the time over which the air speed is measured
    double speedBandFactor = 0.15;
    double speedBandMargin_kt = 10.0;
    double groundFeedDistance_m = 30.0;
    double groundFeedSpeed_kt = 8.0;  // the ground's distance rule holds above it
    double airFeedDistance_m = 300.0;
    double feedTimeSlack_s = 2.0;
    double groundAfter_s = 5.0;  // how soon the aircraft is down once the records show it down
    // The rates of an airliner (23-27).
    bool envelopeRules = true;
    double pitchRate_rad = 4.0 * 0.017453292519943295;  // within any second
    double rollRate_rad = 7.0 * 0.017453292519943295;
    double airSpeedChange_kt = 4.0;                     // within any second
    double airSpeedSample_s = 1.0;                      // the speed it compares
    double takeOffSpeedChange_kt = 5.0;
    double airlinerLiftOff_kt = 120.0;
    double recordsLiftOffShare = 0.75;
    double turnRoundWindow_s = 60.0;
    double turnRoundMargin_rad = 360.0 * 0.017453292519943295;
    double turnRoundNear_m = 100.0;
};

struct Violation {
    std::uint32_t objectId = 0;
    std::string atcId;
    std::int64_t time_us = 0;
    std::string rule;
    std::string detail;
    std::int64_t point = -1;  // the index of the position in its history; -1: none
    // A catch-up: the simulator time of the step and the program's ticks it carried.
    std::int64_t step_us = 0;
    std::int64_t ticks = 0;
    // Broken at a creation's seam: from the creation to a second after its first update.
    bool atCreation = false;
};

// Consecutive positions of one object breaking one rule: one incident.
struct BrokenStretch {
    std::uint32_t objectId = 0;
    std::string atcId;
    std::string rule;
    std::int64_t first_us = 0;
    std::int64_t last_us = 0;
    std::size_t positions = 0;
    std::string detail;  // of its first position
};

// Terrain elevation in feet.
using TerrainFt = std::function<double(double lat_deg, double lon_deg)>;

// The broken rules, and apart from them the catch-up jumps.
struct CheckReport {
    std::vector<Violation> broken;
    std::vector<Violation> catchUps;
    // Under a test, the broken rules of the open faults it is known to break
    // (trajectory_open_faults.h): set apart, not counted as broken.
    std::vector<Violation> openFaults;
};

// A ground record where the way reverses on the spot, and how far the aircraft may run on past
// it before it loops round (stopping from a cut record's speed).
struct TurnRoundAt {
    std::size_t record = 0;
    double runOn_m = 0.0;
};

class TrajectoryChecker {
public:
    TrajectoryChecker(TerrainFt terrain, TrajectoryLimits limits = {});

    // The positions the feed reported for the aircraft with this tail number, oldest first.
    void setReportedTrack(const std::string& atcId, std::vector<ReportedPoint> track);

    // The broken rules.
    std::vector<Violation> check(const ObjectHistory& history) const;
    std::vector<Violation> check(const std::vector<ObjectHistory>& histories) const;
    CheckReport report(const ObjectHistory& history) const;
    CheckReport report(const std::vector<ObjectHistory>& histories) const;

    // Whether the position counts as on the ground (its height above the terrain).
    bool onGround(const ObjectHistory& history, const TrajectoryPoint& point) const;
    // The records of the aircraft with their due times, oldest due first; empty without.
    std::vector<ReportedPoint> dueTrack(const std::string& atcId) const;

private:
    struct PhaseSpeeds {
        double ground_kt;
        double air_kt;
    };
    // The records of one aircraft, with what the rules ask of them worked out once.
    struct Feed {
        std::vector<ReportedPoint> track;  // as given, with the corners across ground gaps
        std::vector<ReportedPoint> due;    // those with a due time, oldest due first
        std::vector<TurnRoundAt> reversals;  // the ground records where the way reverses on the spot
    };
    // A history as the simulator showed it (gf_shownHistory), with what every rule asks of it
    // worked out once.
    struct Shown : ObjectHistory {
        std::vector<char> ground;  // per point: on the ground
        std::vector<std::size_t> secondBefore;  // per point: the last point a window (a second) before it
        std::vector<double> step_m;             // per point: the way from the point before (0 for the first)
        std::vector<double> secondChord_m;      // per point: the way from the point a second before
        std::vector<double> groundSample_kt;    // per point: the ground speed sample (kNoSpeed where none)
        PhaseSpeeds speeds{};
        std::size_t snap = 0;  // the stand snap's index; the point count when there is none
        const Feed* feed = nullptr;
    };
    Shown shown(const ObjectHistory& recorded) const;
    PhaseSpeeds speedsFor(const std::string& atcId) const;
    const Feed* feedOf(const std::string& atcId) const;
    // Whether a position of the shown history is on the ground, as worked out for it.
    bool onGround(const Shown& history, const TrajectoryPoint& point) const {
        return history.ground[static_cast<std::size_t>(&point - history.points.data())] != 0;
    }

    void checkCreation(const Shown& history, std::vector<Violation>& out) const;
    void checkSteps(const Shown& history, CheckReport& out) const;
    void checkAttitudeAndHeight(const Shown& history, std::vector<Violation>& out) const;
    void checkWindows(const Shown& history, std::vector<Violation>& out) const;
    void checkTrack(const Shown& history, std::vector<Violation>& out) const;
    void checkBankSide(const Shown& history, std::vector<Violation>& out) const;
    void checkRocking(const Shown& history, std::vector<Violation>& out) const;
    void checkSentSpeeds(const Shown& history, std::vector<Violation>& out) const;
    void checkAcceleration(const Shown& history, std::vector<Violation>& out) const;
    void checkRollHeading(const Shown& history, std::vector<Violation>& out) const;
    void checkClimbChange(const Shown& history, std::vector<Violation>& out) const;
    void checkGroundSpeedChange(const Shown& history, std::vector<Violation>& out) const;
    void checkNose(const Shown& history, std::vector<Violation>& out) const;
    void checkTurnRadius(const Shown& history, std::vector<Violation>& out) const;
    void checkApproachDescent(const Shown& history, std::vector<Violation>& out) const;
    // The index of the one stand snap the speed rule allows (a short jump onto the stand that
    // may set its heading too); the point count when there is none.
    std::size_t standSnap(const Shown& history) const;
    // The ground speed over a quarter of a second up to each point, where the sample lies on the
    // ground and spans neither the creation nor the stand snap; kNoSpeed elsewhere.
    std::vector<double> groundSampleSpeeds(const Shown& history) const;
    void checkSpeedBand(const Shown& history, std::vector<Violation>& out) const;
    void checkFeedPosition(const Shown& history, std::vector<Violation>& out) const;
    void checkOnGround(const Shown& history, std::vector<Violation>& out) const;
    void checkAttitudeRates(const Shown& history, std::vector<Violation>& out) const;
    void checkAirSpeedChange(const Shown& history, std::vector<Violation>& out) const;
    void checkTakeOffSpeedChange(const Shown& history, std::vector<Violation>& out) const;
    void checkLiftOffSpeed(const Shown& history, std::vector<Violation>& out) const;
    void checkTurnRound(const Shown& history, std::vector<Violation>& out) const;
    void markCreationSeam(const Shown& history, std::vector<Violation>& broken) const;

    TerrainFt terrain_;
    TrajectoryLimits limits_;
    std::map<std::string, Feed> reported_;
};

// An aircraft removed and created again under its tail number soon after (rule 30): a pilot
// sees it vanish and appear again.
struct Recreation {
    std::string atcId;
    std::uint32_t removedObject = 0;
    std::uint32_t createdObject = 0;
    std::int64_t removed_us = 0;  // its last position
    std::int64_t created_us = 0;
    double moved_m = 0.0;  // from its last position to where it was created again
};
// Every one created again within `within_s` of its last position, by time.
std::vector<Recreation> gf_recreations(const std::vector<ObjectHistory>& histories, double within_s = 30.0);

// "object 1001 (DLH4AB) at 12.340 s: speed: ..." one a line; empty for none.
std::string gf_violationText(const std::vector<Violation>& violations);

// The broken rules as stretches, by first time. A violation without a position is a stretch of
// its own.
std::vector<BrokenStretch> gf_brokenStretches(const std::vector<Violation>& broken);

// "object 1001 (DLH4AB) at 12.340 s: speed: ... (250 positions, 2.49 s)" one a line.
std::string gf_stretchText(const std::vector<BrokenStretch>& stretches);

// One line for a run: how many aircraft were checked, in how many stretches the program's
// motion broke a rule, and apart from them the catch-up steps, with the range of their
// simulator steps and of the ticks those carried: what they are shows in those figures (steps
// of an ordinary frame that carried a few more ticks than its time, or a long hold-up).
std::string gf_reportSummary(std::size_t aircraft, const CheckReport& report);

// Where the records put the aircraft at the time, between the two due around it; nullopt
// outside their due times. The records are ordered by due time.
struct FeedPosition {
    double lat_deg = 0.0;
    double lon_deg = 0.0;
    double groundSpeed_kt = 0.0;
    bool airborne = false;  // both records around the time are airborne
    double track_deg = 0.0;
};
std::optional<FeedPosition> gf_feedPositionAt(const std::vector<ReportedPoint>& dueTrack, std::int64_t time_us);

// The distance in metres from the position to the feed's path between the due times
// time ± slack; nullopt where the records say nothing about the time.
std::optional<double> gf_distanceToFeedPath_m(const std::vector<ReportedPoint>& dueTrack, const TrajectoryPoint& point,
                                              double slack_s);

}  // namespace testsupport

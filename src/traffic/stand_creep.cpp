#include "traffic/stand_creep.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/geo.h"
#include "traffic/ground_turn_round.h"
#include "traffic/ground_vehicle.h"

namespace traffic {

namespace {

using vehicle::kMpsPerKt;
// At a walking pace an airliner turns tighter on its nose wheel than taxiing: some 14 m at the
// main gear, no faster than 3.5 kt (tighter or faster, its nose would swing more than a 15 m
// turn and a degree a second, which reads as a pivot); it creeps at 3 kt. It closes on the line
// as if on a turn a little wider than its own, so that it can follow it.
constexpr double kCreepTurnRadius_m = 14.0;
constexpr double kCreepTurnBelow_mps = 3.5 * kMpsPerKt;
constexpr double kCreep_mps = 3.0 * kMpsPerKt;
constexpr double kClosingTurnWider = 1.15;
// Within this of the line the taxi's lead-in eases onto it and stops at the stand's mark, as
// near the line as it got (the stands of the scenery lie a few metres off the real ones, where
// the records stop): those arrivals keep their taxi's pace; only one farther beside creeps.
constexpr double kNearTheLineWithin_m = 6.0;
// The line is straight over the last metres before the centre (the lead-in's own).
constexpr double kStraightBeforeTheCentre_m = 1.5;

FromTheStandsLine lf_fromTheLine(double lat_deg, double lon_deg, double heading_rad, double standLat_deg,
                                 double standLon_deg, double standHeading_rad) {
    const vehicle::Offset fromStand = vehicle::lf_offset(standLat_deg, standLon_deg, lat_deg, lon_deg);
    return {-(fromStand.north_m * std::cos(standHeading_rad) + fromStand.east_m * std::sin(standHeading_rad)),
            -fromStand.north_m * std::sin(standHeading_rad) + fromStand.east_m * std::cos(standHeading_rad),
            vehicle::lf_signedTurn(standHeading_rad, heading_rad)};
}

}  // namespace

FromTheStandsLine lf_fromTheStandsLine(const SimAircraft& aircraft) {
    const GroundVehicle& v = aircraft.vehicle;
    return lf_fromTheLine(v.lat_deg, v.lon_deg, v.heading_rad, aircraft.standLat_deg, aircraft.standLon_deg,
                          aircraft.standHeading_rad);
}

bool lf_getsOntoTheLineOf(const SimAircraft& aircraft, const airports::Stand& stand) {
    const SentPose shown = lf_sentPose(aircraft);
    const FromTheStandsLine from =
        lf_fromTheLine(shown.lat_deg, shown.lon_deg, shown.heading_rad, stand.latitude, stand.longitude, stand.heading);
    return from.short_m > 0.0 && lf_getsOntoTheStandsLine(from, kCreepTurnRadius_m);
}

// Seen from the line's right side (the left mirrored): the first turn, left toward the line, ends
// on the heading −θ; the second, right, ends along the line, the turns' centres 2R apart. The
// first turn's centre lies R left of the nose, c₁ beside the line: the second ends
// c₁ + 2R·cos θ − R beside it, which is none for cos θ = (R − c₁) / 2R, 2R·sin θ beyond the
// first's centre.
bool lf_getsOntoTheStandsLine(const FromTheStandsLine& from, double radius_m) {
    const double side = from.right_m >= 0.0 ? 1.0 : -1.0;
    const double beside_m = side * from.right_m;
    const double off_rad = side * from.off_rad;
    const double centreBeside_m = beside_m - radius_m * std::cos(off_rad);
    const double cosTheta = (radius_m - centreBeside_m) / (2.0 * radius_m);
    const double theta = std::acos(std::clamp(cosTheta, -1.0, 1.0));
    if (cosTheta >= -1.0 && off_rad + theta >= 0.0) {
        const double centreShort_m = from.short_m - radius_m * std::sin(off_rad);
        return 2.0 * radius_m * std::sin(theta) <= centreShort_m - kStraightBeforeTheCentre_m;
    }
    // Beside the line by more than two turns take out, heading away from it: none.
    if (off_rad >= 0.0) return false;
    // Heading toward the line more steeply than the first turn would end: straight on, then one
    // turn along the line, which takes out R·(1 − cos) beside it over R·sin along it.
    const double steep = -off_rad;
    const double arcBeside_m = radius_m * (1.0 - std::cos(steep));
    if (beside_m < arcBeside_m) return true;  // it crosses the line: the taxi's lead-in swings back
    const double straightAlong_m = (beside_m - arcBeside_m) / std::tan(steep);
    return straightAlong_m + radius_m * std::sin(steep) <= from.short_m - kStraightBeforeTheCentre_m;
}

// The demo's TRA5312 (a B738 taxiing at 30 kt whose service went for 30 s) came back standing
// on its stand; put 60° off its course 50 m on, the stand's line through its last record, the
// taxi had run 10-20 m past that record at 15 kt before the stand's record came: on a taxi's
// turn it came up 18-24 m beside the line 25 m short of the centre and stood 1-12 m beside the
// stand. A pilot who overran the lead-in line turns onto it at a walking pace on his nose wheel,
// where that gets him onto it; farther off, he taxis on as before.
void lf_noteCreepOntoTheStand(SimAircraft& aircraft, bool arriving) {
    GroundVehicle& v = aircraft.vehicle;
    if (!arriving) {
        v.creepsOntoItsStand = false;
        return;
    }
    if (v.creepsOntoItsStand) return;
    const FromTheStandsLine from = lf_fromTheStandsLine(aircraft);
    v.creepsOntoItsStand = from.short_m > 0.0 && std::fabs(from.right_m) > kNearTheLineWithin_m &&
                           !lf_getsOntoTheStandsLine(from, vehicle::kTaxiTurnRadius_m) &&
                           lf_getsOntoTheStandsLine(from, kCreepTurnRadius_m);
}

double lf_leadInTurnRadius_m(const GroundVehicle& v) {
    return v.creepsOntoItsStand ? kCreepTurnRadius_m : vehicle::kTaxiTurnRadius_m;
}

double lf_turnRadiusOntoTheStand_m(const GroundVehicle& v, double speed_mps) {
    return v.creepsOntoItsStand && speed_mps <= kCreepTurnBelow_mps ? kCreepTurnRadius_m : vehicle::kTaxiTurnRadius_m;
}

// Creeping, or farther beside the line than the taxi's lead-in stops at the mark from, it closes
// on the line at the angle its turn takes out just as it gets there. Closing as the taxi's
// lead-in does near the line, as if aiming 8 m ahead on it, a creep came up to the stand's mark
// still 2 m beside the line, and a taxi that got its stand 14 m beside the line 37 m short
// (45° off its course 60 m on, after a silence) 0.7 m beside it.
std::optional<double> lf_closingOnTheStandsLine_rad(const GroundVehicle& v, double right_m) {
    if (!v.creepsOntoItsStand && std::fabs(right_m) <= kNearTheLineWithin_m) return std::nullopt;
    const double widerTurn_m = kClosingTurnWider * lf_leadInTurnRadius_m(v);
    const double closing_rad = std::acos(std::max(1.0 - std::fabs(right_m) / widerTurn_m, 0.0));
    return right_m >= 0.0 ? closing_rad : -closing_rad;
}

double lf_standCreepSpeed_mps(const GroundVehicle& v) { return v.creepsOntoItsStand ? kCreep_mps : 1e9; }

}  // namespace traffic

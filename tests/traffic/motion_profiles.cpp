#include "motion_profiles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <random>

#include "core/geo.h"

namespace traffictest {

namespace {

constexpr double kFirstRecord_s = 1'700'000'000.0;  // the first record's time
constexpr double kProfileFieldLat = 50.08;                 // the profiles' runway, 9 km north of the user
constexpr double kProfileFieldLon = 8.5;
constexpr double kStep_s = 0.1;
constexpr double kFieldRadius_nm = 2.0;  // the runway and its taxiways, flat
constexpr double kAfterLastRecord_s = 25.0;  // run time after the last record is due
// The harness's user stands at 50 N 8.5 E on ground of 356 ft, 4.8 nm south of the runway.
constexpr double kUserLat = 50.0;
constexpr double kUserLon = 8.5;
constexpr double kUserGround_ft = 356.0;

// A 3° glide path: the descent at a ground speed, in ft/min.
double glidePathRate_fpm(double speed_kt) {
    return -speed_kt * core::kFeetPerNm / 60.0 * std::tan(3.0 * core::kRadiansPerDegree);
}

// The feed's noise, the same on every run: mt19937 is specified to the bit.
class FeedNoise {
public:
    explicit FeedNoise(std::uint32_t seed) : engine_(seed) {}
    double uniform(double low, double high) { return low + (high - low) * (static_cast<double>(engine_()) / 4294967296.0); }

private:
    std::mt19937 engine_;
};

// Records of several receivers mixed, as a real feed gives them: the receivers do not agree.
// One airborne record in five lies 150-250 ft off in altitude, one in five 20-25° off in track
// angle (never two in a row), and the positions' time stamps scatter so much that the distance
// between records 1 s apart varies from a third to twice the true one. The vertical rates agree.
class MixedReceivers {
public:
    static constexpr double kTimeScatter_s = 0.5;  // a position lies up to this far in time off its stamp

    // How far in time the next airborne record's position lies from its stamp: within the
    // scatter, and within -2/3 s and +1 s of the previous record's (a third to twice the way
    // of a second).
    double nextPositionOffset_s(FeedNoise& noise) {
        const double low = std::max(-kTimeScatter_s, offset_s_ - 2.0 / 3.0);
        const double high = std::min(kTimeScatter_s, offset_s_ + 1.0);
        offset_s_ = noise.uniform(low, high);
        return offset_s_;
    }
    // The altitude and track errors of the next airborne record.
    struct Errors {
        double alt_ft = 0.0;
        double track_deg = 0.0;
    };
    Errors nextErrors(FeedNoise& noise) {
        // One of each in every five records, at the second to fourth place: never two in a row.
        if (count_ % 5 == 0) {
            altitudeSlot_ = 1 + static_cast<int>(noise.uniform(0.0, 3.0));
            trackSlot_ = 1 + static_cast<int>(noise.uniform(0.0, 3.0));
        }
        const int slot = count_++ % 5;
        Errors e;
        const auto side = [&] { return noise.uniform(0.0, 1.0) < 0.5 ? -1.0 : 1.0; };
        if (slot == altitudeSlot_) e.alt_ft = side() * noise.uniform(150.0, 250.0);
        if (slot == trackSlot_) e.track_deg = side() * noise.uniform(20.0, 25.0);
        return e;
    }

private:
    double offset_s_ = 0.0;
    int count_ = 0;
    int altitudeSlot_ = 1;
    int trackSlot_ = 1;
};

// Records of two receivers that take turns in runs, as a real feed gives them where two
// receivers see the aircraft: two to four records in a row from the second, its track angle
// 8-14° off the true course and its altitude 100-200 ft off, each the same way through the run
// (its own bias), its positions' time stamps up to half a second off; between them runs of two
// to five records from the first, which is right. A turning climb-out read 202, 204, 208 and
// 229° among positions turning from 216 to 227°, its altitudes jumping 100-200 ft with them.
class ReceiverRuns {
public:
    struct Errors {
        double track_deg = 0.0;
        double alt_ft = 0.0;
        double positionOffset_s = 0.0;
    };
    Errors next(FeedNoise& noise) {
        if (left_ == 0) {
            second_ = !second_;
            left_ = 2 + static_cast<int>(noise.uniform(0.0, second_ ? 3.0 : 4.0));
            if (second_) {
                const auto side = [&] { return noise.uniform(0.0, 1.0) < 0.5 ? -1.0 : 1.0; };
                run_.track_deg = side() * noise.uniform(8.0, 14.0);
                run_.alt_ft = side() * noise.uniform(100.0, 200.0);
                run_.positionOffset_s = noise.uniform(-0.5, 0.5);
            }
        }
        --left_;
        return second_ ? run_ : Errors{};
    }

private:
    bool second_ = true;  // the first run is the first receiver's
    int left_ = 0;
    Errors run_;
};

// How the records of a flight come: every 2 s, or at other intervals.
enum class Cadence {
    EveryTwoSeconds,
    OneOrTwoSeconds,  // 1 or 2 s apart, at random
    WholeSecondStamps,  // 1.4-2.6 s apart, stamped with the whole second they fell in
};

// Writes a flight leg by leg from a standing start or from a height above the field, then puts
// it where it belongs: the moment named by anchor() at the field.
class FlightWriter {
public:
    FlightWriter(std::string name, std::string callsign, std::string model, double field_ft, double heading_deg,
                 double height_ft = 0.0)
        : field_ft_(field_ft), height_ft_(height_ft) {
        profile_.name = std::move(name);
        profile_.callsign = std::move(callsign);
        profile_.model = std::move(model);
        course_deg_ = heading_deg;
        airborne_ = height_ft > 0.0;
    }

    FlightWriter& leg(ProfileLeg l) {
        legs_.push_back(l);
        return *this;
    }
    // A leg that ends at the height above the field.
    FlightWriter& toHeight(double seconds, double courseFrom, double courseTo, double speedFrom, double speedTo,
                           double height_ft) {
        double start_ft = height_ft_;
        for (const ProfileLeg& l : legs_) start_ft += l.verticalRate_fpm / 60.0 * l.seconds;
        return leg({seconds, courseFrom, courseTo, speedFrom, speedTo, (height_ft - start_ft) / seconds * 60.0, true});
    }
    // The end of the legs so far is where the flight meets the field (its touchdown or the start
    // of its take-off roll).
    FlightWriter& anchor() {
        anchor_s_ = 0.0;
        for (const ProfileLeg& l : legs_) anchor_s_ += l.seconds;
        return *this;
    }
    FlightWriter& from(std::string origin) {
        origin_ = std::move(origin);
        return *this;
    }
    FlightWriter& to(std::string destination) {
        destination_ = std::move(destination);
        return *this;
    }
    // Its airborne records come from several receivers that do not agree (MixedReceivers).
    FlightWriter& mixedReceivers() {
        mixed_.emplace();
        return *this;
    }
    // Its airborne records come from two receivers taking turns in runs (ReceiverRuns).
    FlightWriter& receiverRuns() {
        runs_.emplace();
        return *this;
    }
    // No record between the two times of the legs (seconds from their start); the next one at
    // the second time, on the cadence from there on.
    FlightWriter& gap(double from_s, double to_s) {
        gaps_.emplace_back(from_s, to_s);
        return *this;
    }
    FlightWriter& cadence(Cadence c) {
        cadence_ = c;
        return *this;
    }
    // Track angles in whole degrees, as some receivers give them.
    FlightWriter& wholeDegreeTracks() {
        wholeDegrees_ = true;
        return *this;
    }

    MotionProfile write(std::uint32_t seed) {
        FeedNoise noise(seed);
        // Written at the field's latitude: written at the equator and moved north, every east-west
        // distance shrank to cos(50°) of itself, and the records of a flight on 070 or 250 moved
        // at two thirds of the speed they gave.
        core::Position at{kProfileFieldLat, kProfileFieldLon};
        core::Position anchorAt = at;
        double height = height_ft_;
        double t = 0.0;
        double nextRecord = 0.0;
        bool wasAirborne = airborne_;
        std::vector<core::Position> truth;
        for (const ProfileLeg& l : legs_) {
            const int steps = static_cast<int>(std::lround(l.seconds / kStep_s));
            if (l.airborne != wasAirborne) (l.airborne ? profile_.liftOffs_s : profile_.touchdowns_s).push_back(t);
            wasAirborne = l.airborne;
            for (int i = 0; i < steps; ++i) {
                const double f = static_cast<double>(i) / steps;
                const double course = l.courseFrom_deg + f * (l.courseTo_deg - l.courseFrom_deg);
                const double speed = l.speedFrom_kt + f * (l.speedTo_kt - l.speedFrom_kt);
                if (std::fabs(t - anchor_s_) < kStep_s / 2) anchorAt = at;
                if (t >= nextRecord - 1e-9) {
                    const auto gap = std::find_if(gaps_.begin(), gaps_.end(), [&](const auto& g) {
                        return t > g.first + 1e-9 && t < g.second - 1e-9;
                    });
                    if (gap != gaps_.end()) {
                        nextRecord = gap->second;
                    } else {
                        profile_.records.push_back(record(noise, t, at, course, speed, l, std::max(height, 0.0)));
                        profile_.trueCourses_deg.push_back(std::fmod(course + 720.0, 360.0));
                        truth.push_back(at);
                        nextRecord += nextInterval_s(noise);
                    }
                }
                at = core::gf_destinationPoint(at, course * core::kRadiansPerDegree,
                                               speed * core::kFeetPerNm / 3600.0 * kStep_s);
                height += l.verticalRate_fpm / 60.0 * kStep_s;
                t += kStep_s;
            }
        }
        if (anchor_s_ >= t - kStep_s / 2) anchorAt = at;
        // Moved so that the anchor lies at the field: a few miles north or south, where a degree of
        // longitude keeps its length.
        for (feed::LiveTrafficRecord& r : profile_.records) {
            r.lat_deg += kProfileFieldLat - anchorAt.lat_deg;
            r.lon_deg += kProfileFieldLon - anchorAt.lon_deg;
        }
        for (double& s : profile_.touchdowns_s) s += kFirstRecord_s;
        for (double& s : profile_.liftOffs_s) s += kFirstRecord_s;
        // The country around a field lies at about its height; the user keeps the ground he stands on.
        profile_.defaultGround_ft = field_ft_;
        profile_.ground = {{kProfileFieldLat, kProfileFieldLon, kFieldRadius_nm, field_ft_}, {kUserLat, kUserLon, 1.0, kUserGround_ft}};
        const std::string field = !destination_.empty() ? destination_ : origin_;
        if (!field.empty()) profile_.airports.push_back({field, kProfileFieldLat, kProfileFieldLon, field_ft_});
        profile_.runSeconds = static_cast<int>(t + 30.0 + kAfterLastRecord_s);
        profile_.positionTimeScatter_s =
            mixed_ || runs_ ? MixedReceivers::kTimeScatter_s : 0.0;
        profile_.everyTwoSeconds = gaps_.empty() && cadence_ == Cadence::EveryTwoSeconds;
        return profile_;
    }

private:
    feed::LiveTrafficRecord record(FeedNoise& noise, double t, core::Position at, double course, double speed,
                                   const ProfileLeg& l, double height_ft) {
        feed::LiveTrafficRecord r;
        r.hexId = 0x4C0000 + static_cast<std::uint32_t>(profile_.callsign.size() * 131 + profile_.name.size());
        r.callsign = profile_.callsign;
        r.model = profile_.model;
        r.origin = origin_;
        r.destination = destination_;
        r.recordTime_s = kFirstRecord_s + (cadence_ == Cadence::WholeSecondStamps ? std::floor(t + 1e-9) : t);
        // Drawn one after the other: as two arguments of one call their order is the compiler's,
        // and gcc and clang wrote different flights from one seed.
        const double noiseBearing_rad = noise.uniform(0.0, core::kTwoPi);
        const double noiseDistance_ft = noise.uniform(0.0, 10.0) / 0.3048;
        const core::Position noisy = core::gf_destinationPoint(at, noiseBearing_rad, noiseDistance_ft);
        r.lat_deg = noisy.lat_deg;
        r.lon_deg = noisy.lon_deg;
        r.groundSpeed_kt = std::round(speed);
        r.track_deg = std::fmod(course + 720.0, 360.0);
        r.airborne = l.airborne;
        // Altitudes come in steps of 25 ft; on the ground the feed gives none.
        r.alt_ft = l.airborne ? std::round((field_ft_ + height_ft) / 25.0) * 25.0 : 0.0;
        r.verticalRate_fpm = l.airborne ? std::round(l.verticalRate_fpm + noise.uniform(-50.0, 50.0)) : 0.0;
        if (mixed_ && l.airborne) scatterAsMixedReceivers(noise, r, course, speed, height_ft);
        if (runs_ && l.airborne) scatterAsReceiverRuns(noise, r, course, speed, height_ft);
        if (wholeDegrees_) r.track_deg = std::fmod(std::round(r.track_deg), 360.0);
        return r;
    }

    // The time to the next record, on the writer's 0.1 s steps.
    double nextInterval_s(FeedNoise& noise) {
        switch (cadence_) {
            case Cadence::OneOrTwoSeconds: return noise.uniform(0.0, 1.0) < 0.5 ? 1.0 : 2.0;
            case Cadence::WholeSecondStamps: return std::round(noise.uniform(1.4, 2.6) / kStep_s) * kStep_s;
            case Cadence::EveryTwoSeconds: break;
        }
        return kProfileRecordEvery_s;
    }

    void scatterAsReceiverRuns(FeedNoise& noise, feed::LiveTrafficRecord& r, double course, double speed,
                               double height_ft) {
        const ReceiverRuns::Errors e = runs_->next(noise);
        if (e.positionOffset_s != 0.0) {
            const double along_ft = speed * core::kFeetPerNm / 3600.0 * std::fabs(e.positionOffset_s);
            const double toward_rad = (e.positionOffset_s >= 0.0 ? course : course + 180.0) * core::kRadiansPerDegree;
            const core::Position moved = core::gf_destinationPoint({r.lat_deg, r.lon_deg}, toward_rad, along_ft);
            r.lat_deg = moved.lat_deg;
            r.lon_deg = moved.lon_deg;
        }
        r.alt_ft = std::round((field_ft_ + height_ft + e.alt_ft) / 25.0) * 25.0;
        r.track_deg = std::fmod(std::round(course + e.track_deg) + 720.0, 360.0);
    }

    void scatterAsMixedReceivers(FeedNoise& noise, feed::LiveTrafficRecord& r, double course, double speed,
                                 double height_ft) {
        const double offset_s = mixed_->nextPositionOffset_s(noise);
        const double along_ft = speed * core::kFeetPerNm / 3600.0 * std::fabs(offset_s);
        const double toward_rad = (offset_s >= 0.0 ? course : course + 180.0) * core::kRadiansPerDegree;
        const core::Position moved = core::gf_destinationPoint({r.lat_deg, r.lon_deg}, toward_rad, along_ft);
        r.lat_deg = moved.lat_deg;
        r.lon_deg = moved.lon_deg;
        const MixedReceivers::Errors e = mixed_->nextErrors(noise);
        r.alt_ft = std::round((field_ft_ + height_ft + e.alt_ft) / 25.0) * 25.0;
        r.track_deg = std::fmod(std::round(course + e.track_deg) + 720.0, 360.0);
    }

    MotionProfile profile_;
    std::vector<ProfileLeg> legs_;
    double field_ft_;
    double height_ft_;
    double course_deg_;
    bool airborne_;
    double anchor_s_ = -1.0;
    std::string origin_;
    std::string destination_;
    std::optional<MixedReceivers> mixed_;
    std::optional<ReceiverRuns> runs_;
    std::vector<std::pair<double, double>> gaps_;
    Cadence cadence_ = Cadence::EveryTwoSeconds;
    bool wholeDegrees_ = false;
};

// The take-off roll from a standstill: about 4 kt/s to 150 kt, 35 s.
ProfileLeg rollFromStandstill(double rwy) { return {35, rwy, rwy, 0, 150, 0, false}; }

// A final approach on the 3° glide path from 1,500 ft, a flare, a touchdown at the field.
FlightWriter& approach(FlightWriter& w, double rwy, double speed_kt) {
    const double seconds = 1450.0 / -glidePathRate_fpm(speed_kt) * 60.0;
    return w.toHeight(seconds, rwy, rwy, speed_kt, speed_kt - 3, 50).toHeight(7, rwy, rwy, speed_kt - 3, speed_kt - 8, 0)
        .anchor();
}

// The landing roll: braking at about 4 kt/s to a taxi, a 90° turn off the runway, a short taxi.
FlightWriter& rollOutAndVacate(FlightWriter& w, double rwy, double touchdown_kt) {
    return w.leg({25, rwy, rwy, touchdown_kt, 25, 0, false})
        .leg({6, rwy, rwy, 25, 15, 0, false})
        .leg({10, rwy, rwy + 90, 15, 15, 0, false})
        .leg({20, rwy + 90, rwy + 90, 15, 15, 0, false})
        .leg({6, rwy + 90, rwy + 90, 15, 0, 0, false});
}

MotionProfile landing(std::string name, std::string callsign, std::string field, double field_ft, double rwy,
                      double speed_kt, std::uint32_t seed) {
    FlightWriter w(std::move(name), std::move(callsign), "B738", field_ft, rwy, 1500.0);
    w.to(field);
    approach(w, rwy, speed_kt);
    rollOutAndVacate(w, rwy, speed_kt - 8);
    return w.write(seed);
}

// A departure's ground part: a rolling take-off, or one from a standstill on the runway.
FlightWriter departureRoll(std::string name, std::string callsign, double rwy, bool rolling) {
    FlightWriter w(std::move(name), std::move(callsign), "A320", 356.0, rwy);
    w.from("EDYD");
    if (rolling) {
        w.leg({20, rwy - 90, rwy - 90, 15, 15, 0, false}).leg({8, rwy - 90, rwy, 15, 15, 0, false}).anchor();
        w.leg({32, rwy, rwy, 15, 150, 0, false});
    } else {
        w.leg({10, rwy, rwy, 0, 0, 0, false}).anchor().leg(rollFromStandstill(rwy));
    }
    return w;
}

MotionProfile departure(std::string name, std::string callsign, double rwy, const std::vector<ProfileLeg>& air,
                        std::uint32_t seed, bool rolling = false) {
    FlightWriter w = departureRoll(std::move(name), std::move(callsign), rwy, rolling);
    for (const ProfileLeg& l : air) w.leg(l);
    return w.write(seed);
}

// The same departure with its airborne records from several receivers that do not agree.
MotionProfile mixedReceiversDeparture(std::string name, std::string callsign, double rwy,
                                      const std::vector<ProfileLeg>& air, std::uint32_t seed) {
    FlightWriter w = departureRoll(std::move(name), std::move(callsign), rwy, false);
    w.mixedReceivers();
    for (const ProfileLeg& l : air) w.leg(l);
    return w.write(seed);
}

// A climb-out on the runway heading, then a turn through `turn` degrees at 3°/s.
std::vector<ProfileLeg> turningClimbOut(double rwy, double afterLiftOff_s, double turn_deg) {
    const double turn_s = std::fabs(turn_deg) / 3.0;
    return {{afterLiftOff_s, rwy, rwy, 150, 160, 2500, true},
            {turn_s, rwy, rwy + turn_deg, 160, 190, 2500, true},
            {30, rwy + turn_deg, rwy + turn_deg, 190, 220, 2000, true}};
}

std::vector<MotionProfile> makeProfiles(std::uint32_t noiseDraw) {
    std::vector<MotionProfile> out;
    std::uint32_t seed = 28001 + 1000 * noiseDraw;

    {  // Taxi onto the runway with a 90° turn, line up and wait, take off from a standstill.
        FlightWriter w("LineUpAndWaitTakeOff", "BAW281", "A320", 356.0, 250);
        w.from("EDYD")
            .leg({14, 160, 160, 12, 12, 0, false})
            .leg({10, 160, 250, 12, 6, 0, false})
            .leg({4, 250, 250, 6, 0, 0, false})
            .leg({30, 250, 250, 0, 0, 0, false})
            .anchor()
            .leg(rollFromStandstill(250))
            .leg({20, 250, 250, 150, 165, 2500, true})
            .leg({40, 250, 250, 165, 200, 2500, true});
        out.push_back(w.write(seed++));
    }
    out.push_back(departure("RollingTakeOff", "BAW282", 70,
                            {{20, 70, 70, 150, 165, 2500, true}, {40, 70, 70, 165, 200, 2500, true}}, seed++, true));
    out.push_back(departure("ClimbOutTurningRight120", "BAW283", 250, turningClimbOut(250, 10, 120), seed++));
    out.push_back(departure("ClimbOutTurningLeft95", "BAW284", 250, turningClimbOut(250, 5, -95), seed++));
    out.push_back(departure("ClimbOutTurningLeft180", "BAW285", 70, turningClimbOut(70, 15, -180), seed++));
    {  // Rotation noise: the first airborne records read level and sinking while it climbs away.
        MotionProfile p = departure("DepartureFirstRecordsSinking", "BAW286", 340,
                                    {{4, 340, 340, 150, 152, 300, true}, {60, 340, 340, 152, 200, 2500, true}}, seed++);
        int airborne = 0;
        for (feed::LiveTrafficRecord& r : p.records) {
            if (!r.airborne || airborne >= 2) continue;
            r.verticalRate_fpm = airborne == 0 ? -64.0 : -128.0;
            r.alt_ft = 350.0;
            ++airborne;
        }
        out.push_back(p);
    }
    // A steep first climb that levels off below 2,050 ft while the aircraft accelerates, then
    // climbs on in a turn: whoever keeps the first climb rate runs ahead of the records.
    out.push_back(departure("ClimbAheadOfTheFeedBelow2050ft", "BAW287", 250,
                            {{20, 250, 250, 150, 165, 3000, true},
                             {16, 250, 250, 165, 220, 300, true},
                             {30, 250, 340, 220, 280, 2500, true},
                             {30, 340, 340, 280, 320, 2500, true}},
                            seed++));
    out.push_back(landing("LandingNearSeaLevel", "KLM1281", "EDYA", 20.0, 250, 145, seed++));
    out.push_back(landing("LandingAt5400ft", "KLM1282", "KDYB", 5400.0, 340, 160, seed++));
    out.push_back(landing("LandingBelowSeaLevel", "KLM1283", "EHYC", -11.0, 180, 142, seed++));
    {  // The runway 500 ft above the park airport, on a hill a few miles from it.
        MotionProfile p = landing("Runway500ftAboveThePark", "KLM1284", "EDYE", 856.0, 70, 145, seed++);
        p.defaultGround_ft = 356.0;
        p.airports.push_back({"EDXX", 50.03, 8.5, 356.0});
        p.parkAirport = "EDXX";
        p.parkElevation_ft = 356.0;
        out.push_back(p);
    }
    {  // The runway 500 ft below the park airport.
        MotionProfile p = landing("Runway500ftBelowThePark", "KLM1285", "EDYF", 356.0, 70, 145, seed++);
        p.ground.push_back({50.03, 8.5, 1.0, 856.0});
        p.airports.push_back({"EDXX", 50.03, 8.5, 856.0});
        p.parkAirport = "EDXX";
        p.parkElevation_ft = 856.0;
        out.push_back(p);
    }
    {  // First seen 30 s before touchdown.
        MotionProfile p = landing("LateArrival30sBeforeTouchdown", "KLM1286", "EDYG", 356.0, 250, 145, seed++);
        const double firstSeen_s = p.touchdowns_s.front() - 30.0;
        const auto seen = std::find_if(p.records.begin(), p.records.end(),
                                       [&](const feed::LiveTrafficRecord& r) { return r.recordTime_s >= firstSeen_s; });
        p.trueCourses_deg.erase(p.trueCourses_deg.begin(), p.trueCourses_deg.begin() + (seen - p.records.begin()));
        p.records.erase(p.records.begin(), seen);
        p.runSeconds -= static_cast<int>(firstSeen_s - kFirstRecord_s);
        out.push_back(p);
    }
    {  // Off the runway at 50 kt on a high-speed exit, 30° then on to the taxiway.
        FlightWriter w("FastRunwayExit", "KLM1287", "B738", 356.0, 70, 1500.0);
        w.to("EDYH");
        approach(w, 70, 145);
        w.leg({17, 70, 70, 137, 54, 0, false})
            .leg({10, 70, 100, 54, 45, 0, false})
            .leg({10, 100, 100, 45, 25, 0, false})
            .leg({10, 100, 160, 25, 15, 0, false})
            .leg({20, 160, 160, 15, 15, 0, false});
        out.push_back(w.write(seed++));
    }
    {  // Down to 200 ft on the glide path, then around again.
        FlightWriter w("GoAround", "KLM1288", "B738", 356.0, 250, 1500.0);
        w.to("EDYI");
        const double rate = glidePathRate_fpm(145);
        w.toHeight(1300.0 / -rate * 60.0, 250, 250, 145, 142, 200)
            .anchor()
            .leg({30, 250, 250, 142, 165, 1500, true})
            .leg({40, 250, 310, 165, 190, 2000, true});
        out.push_back(w.write(seed++));
    }
    {  // Touch-and-go: 10 s on the runway, slowing a little, then power up and away.
        FlightWriter w("TouchAndGo", "KLM1289", "B738", 356.0, 70, 1500.0);
        w.to("EDYJ");
        approach(w, 70, 140);
        w.leg({10, 70, 70, 132, 115, 0, false})
            .leg({8, 70, 70, 115, 145, 0, false})
            .leg({40, 70, 70, 150, 170, 2000, true});
        out.push_back(w.write(seed++));
    }
    {  // Taxiing at 15 kt with two 90° turns, records every 2 s, to a stop.
        FlightWriter w("Taxi90DegreeTurns", "KLM1290", "B738", 356.0, 0);
        w.from("EDYK")
            .leg({10, 0, 0, 0, 15, 0, false})
            .anchor()
            .leg({20, 0, 0, 15, 15, 0, false})
            .leg({10, 0, 90, 15, 12, 0, false})
            .leg({30, 90, 90, 12, 15, 0, false})
            .leg({10, 90, 0, 15, 12, 0, false})
            .leg({20, 0, 0, 12, 15, 0, false})
            .leg({6, 0, 0, 15, 0, 0, false})
            .leg({20, 0, 0, 0, 0, 0, false});
        out.push_back(w.write(seed++));
    }
    {  // One record 300 m to the side of a straight climb-out, the next ones back on the line.
        MotionProfile p = departure("Outlier300m", "BAW291", 70,
                                    {{20, 70, 70, 150, 165, 2500, true}, {60, 70, 70, 165, 210, 2000, true}}, seed++);
        const std::size_t glitch = p.records.size() - 15;
        feed::LiveTrafficRecord& r = p.records[glitch];
        const core::Position off =
            core::gf_destinationPoint({r.lat_deg, r.lon_deg}, (r.track_deg + 90.0) * core::kRadiansPerDegree, 300.0 / 0.3048);
        r.lat_deg = off.lat_deg;
        r.lon_deg = off.lon_deg;
        out.push_back(p);
    }
    {  // A helicopter off a pad: a short run up to 40 kt (its on-ground flag is slow to clear),
       // a climb, a turn, level flight.
        FlightWriter w("Helicopter", "DHELI", "EC35", 356.0, 160);
        w.from("EDYL")
            .leg({10, 160, 160, 0, 0, 0, false})
            .anchor()
            .leg({10, 160, 160, 0, 40, 0, false})
            .leg({20, 160, 160, 40, 80, 800, true})
            .leg({30, 160, 250, 80, 110, 500, true})
            .leg({40, 250, 250, 110, 110, 0, true});
        out.push_back(w.write(seed++));
    }
    {  // A glider circling in a thermal, gliding down, landing on its field at 45 kt.
        FlightWriter w("Glider", "DGLID", "ASK21", 356.0, 0, 1500.0);
        w.to("EDYM")
            .leg({36, 0, 360, 45, 45, 300, true})
            .leg({36, 0, 360, 45, 45, 300, true})
            .leg({150, 0, 0, 55, 55, -500, true})
            .toHeight(70, 0, 0, 55, 48, 0)
            .anchor()
            .leg({15, 0, 0, 45, 5, 0, false})
            .leg({5, 0, 0, 5, 0, 0, false});
        out.push_back(w.write(seed++));
    }
    // Records of several receivers mixed (MixedReceivers): single records 150-250 ft off in
    // altitude and 20-25° off in track angle, positions whose time stamps scatter. A climb-out,
    // a turning climb-out, a descent, a descending turn onto final and its landing.
    out.push_back(mixedReceiversDeparture("MixedReceiversClimbOut", "BAW292", 250,
                                          {{20, 250, 250, 150, 165, 2500, true}, {60, 250, 250, 165, 220, 2200, true}},
                                          seed++));
    out.push_back(mixedReceiversDeparture("MixedReceiversTurningClimbOut", "BAW293", 250, turningClimbOut(250, 10, -90),
                                          seed++));
    {  // Down from 7,000 ft to 4,900 ft on a straight course, then level.
        FlightWriter w("MixedReceiversDescent", "KLM1291", "B738", 356.0, 70, 6644.0);
        w.mixedReceivers().leg({70, 70, 70, 250, 230, -1800, true}).leg({20, 70, 70, 230, 220, 0, true});
        out.push_back(w.write(seed++));
    }
    {  // A descending turn onto final from 3,000 ft, the approach and the landing.
        FlightWriter w("MixedReceiversDescendingTurnToFinal", "KLM1292", "B738", 356.0, 160, 3000.0);
        w.to("EDYN").mixedReceivers().leg({30, 160, 160, 180, 170, -1200, true}).leg({30, 160, 250, 170, 150, -800, true});
        approach(w, 250, 145);
        rollOutAndVacate(w, 250, 137);
        out.push_back(w.write(seed++));
    }
    // The cases real recorded flights and the demo showed.
    {  // Taxiing at 8.8 kt on 017, then no record for 35 s, then the next one on the runway at
       // 43.5 kt on 121: meanwhile the aircraft turned onto the runway, lined up and began its roll.
        FlightWriter w("TaxiThenA35sGapThenTheTakeOffRoll", "BAW294", "A320", 356.0, 17);
        w.from("EDYD")
            .leg({20, 17, 17, 8.8, 8.8, 0, false})
            .gap(20, 55)
            .leg({4, 17, 17, 8.8, 8.8, 0, false})
            .leg({12, 17, 121, 8.8, 8, 0, false})
            .leg({6, 121, 121, 8, 0, 0, false})
            .leg({2, 121, 121, 0, 0, 0, false})
            .anchor()
            .leg({11, 121, 121, 0, 43.5, 0, false})
            .leg({27, 121, 121, 43.5, 150, 0, false})
            .leg({20, 121, 121, 150, 165, 2500, true})
            .leg({40, 121, 121, 165, 200, 2500, true});
        out.push_back(w.write(seed++));
    }
    {  // Standing on 087 (a record at 0 kt), the next record 9 s later 27 m away at 6 kt on 005:
       // a tight left turn from a standstill, on some 17 m radius.
        FlightWriter w("TurnFromAStandstill", "KLM1294", "B738", 356.0, 87);
        w.from("EDYK")
            .leg({20, 87, 87, 0, 0, 0, false})
            .anchor()
            .gap(20, 29)
            .leg({2, 87, 80, 0, 7, 0, false})
            .leg({7, 80, 5, 7, 6, 0, false})
            .leg({10, 5, 5, 6, 12, 0, false})
            .leg({20, 5, 5, 12, 12, 0, false})
            .leg({6, 5, 5, 12, 0, 0, false})
            .leg({15, 5, 5, 0, 0, 0, false});
        out.push_back(w.write(seed++));
    }
    {  // A landing roll, the turn off the runway and a taxi that slows evenly from 11 to 0.5 kt
       // over 6 s to a stop, its records 1-2 s apart.
        FlightWriter w("LandingRollAndTaxiToAStopRecords1To2sApart", "KLM1295", "B738", 356.0, 42, 1500.0);
        w.to("EDYP").cadence(Cadence::OneOrTwoSeconds);
        approach(w, 42, 140);
        w.leg({25, 42, 42, 132, 25, 0, false})
            .leg({6, 42, 42, 25, 15, 0, false})
            .leg({10, 42, 132, 15, 12, 0, false})
            .leg({20, 132, 132, 12, 11, 0, false})
            .leg({6, 132, 132, 11, 0.5, 0, false})
            .leg({2, 132, 132, 0.5, 0, 0, false})
            .leg({20, 132, 132, 0, 0, 0, false});
        out.push_back(w.write(seed++));
    }
    {  // Two receivers taking turns in runs (ReceiverRuns) on a climb-out that turns gently from
       // 216 to 227, then on round to 300 while climbing on.
        FlightWriter w = departureRoll("ReceiverRunsTurningClimbOut", "BAW295", 216, false);
        w.receiverRuns()
            .leg({12, 216, 216, 150, 165, 2500, true})
            .leg({8, 216, 227, 165, 175, 1800, true})
            .leg({15, 227, 227, 175, 190, 1800, true})
            .leg({35, 227, 300, 190, 220, 1800, true});
        out.push_back(w.write(seed++));
    }
    {  // The same receivers on a level turn at 3,000 ft through 120° at 2°/s.
        FlightWriter w("ReceiverRunsLevelTurn", "KLM1296", "B738", 356.0, 120, 3000.0);
        w.receiverRuns()
            .leg({20, 120, 120, 220, 220, 0, true})
            .leg({60, 120, 240, 220, 220, 0, true})
            .leg({20, 240, 240, 220, 220, 0, true});
        out.push_back(w.write(seed++));
    }
    {  // A steady turn of 2.15°/s at 225 kt (a bank of about 24°) reported in whole degrees of
       // track (4 or 5 degrees a record).
        FlightWriter w("SteadyTurnInWholeDegreeTracks", "KLM1297", "B738", 356.0, 90, 5000.0);
        w.wholeDegreeTracks()
            .leg({20, 90, 90, 225, 225, 0, true})
            .leg({120, 90, 348, 225, 225, 0, true})
            .leg({20, 348, 348, 225, 225, 0, true});
        out.push_back(w.write(seed++));
    }
    {  // A descending turn of 2.15°/s whose records come 1.4-2.6 s apart, stamped with the whole
       // second they fell in.
        FlightWriter w("DescendingTurnWholeSecondTimeStamps", "KLM1298", "B738", 356.0, 200, 6000.0);
        w.cadence(Cadence::WholeSecondStamps)
            .leg({20, 200, 200, 230, 230, -1000, true})
            .leg({90, 200, 393.5, 230, 220, -1000, true})
            .leg({20, 33.5, 33.5, 220, 220, -1000, true});
        out.push_back(w.write(seed++));
    }
    {  // Handed over on short final: the program starts with the aircraft at 760 ft descending at
       // 800 ft/min, its first records as the service's first answer gives them (five snapshots
       // 6 s apart).
        FlightWriter w("HandedOverOnShortFinal", "KLM1299", "B738", 356.0, 250, 760.0);
        w.to("EDYQ").toHeight(52.5, 250, 250, 150, 147, 60).toHeight(7, 250, 250, 147, 142, 0).anchor();
        rollOutAndVacate(w, 250, 137);
        MotionProfile p = w.write(seed++);
        p.bufferedStart = true;
        p.everyTwoSeconds = false;
        // Of the first 24 s the service's first answer holds a snapshot every 6 s.
        for (std::size_t i = p.records.size(); i-- > 0;) {
            const double t = p.records[i].recordTime_s - kFirstRecord_s;
            if (t < 24.0 - 1e-6 && std::fmod(t + 1e-6, 6.0) > 1e-3) {
                p.records.erase(p.records.begin() + static_cast<std::ptrdiff_t>(i));
                p.trueCourses_deg.erase(p.trueCourses_deg.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        out.push_back(p);
    }
    return out;
}

}  // namespace

double MotionProfile::groundElevation_ft(double lat_deg, double lon_deg) const {
    for (const ProfileGroundArea& area : ground)
        if (core::gf_distanceNm({lat_deg, lon_deg}, {area.lat_deg, area.lon_deg}) <= area.radius_nm) return area.elevation_ft;
    return defaultGround_ft;
}

const std::vector<MotionProfile>& gf_motionProfiles() {
    static const std::vector<MotionProfile> profiles = makeProfiles(0);
    return profiles;
}

const std::vector<MotionProfile>& gf_motionProfiles(std::uint32_t noiseDraw) {
    if (noiseDraw == 0) return gf_motionProfiles();
    static std::mutex mutex;
    static std::map<std::uint32_t, std::vector<MotionProfile>> draws;
    const std::lock_guard lock(mutex);
    auto found = draws.find(noiseDraw);
    if (found == draws.end()) found = draws.emplace(noiseDraw, makeProfiles(noiseDraw)).first;
    return found->second;
}

const MotionProfile& ProfileHandle::profile() const { return gf_motionProfiles(noiseDraw).at(index); }

std::vector<ProfileHandle> gf_motionProfileHandles(std::initializer_list<std::uint32_t> noiseDraws) {
    const std::vector<MotionProfile>& named = gf_motionProfiles();
    std::vector<ProfileHandle> out;
    for (const std::uint32_t draw : noiseDraws)
        for (std::size_t i = 0; i < named.size(); ++i) out.push_back({named[i].name, draw, i});
    return out;
}

}  // namespace traffictest

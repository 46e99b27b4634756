#pragma once
// A set of flights written from how airliners (and a helicopter and a glider) fly: take-offs
// from a standstill and rolling, turning climb-outs, approaches to low and high fields, late
// arrivals, runway exits, a go-around, a touch-and-go, taxiing and a glitched record; and the
// cases real recorded flights showed: a taxi and a take-off roll 35 s apart in the records, a
// turn from a standstill, a taxi slowing to a stop in records 1-2 s apart, two receivers taking
// turns in runs, whole-degree tracks, whole-second time stamps, a hand-over on short final. Each is a
// list of feed records at the service's cadence (one every 2 s) with the noise of a real
// feed (positions within 10 m, vertical rates within 50 ft/min, altitudes in 25 ft steps),
// seeded so that every run sees the same records. No recorded data: every number below is
// public knowledge of how these aircraft are flown.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "feed/live_traffic_record.h"

namespace traffictest {

inline constexpr double kProfileRecordEvery_s = 2.0;

// One stretch of a flight: course, speed and height change evenly over its time.
struct ProfileLeg {
    double seconds = 0.0;
    double courseFrom_deg = 0.0;
    double courseTo_deg = 0.0;
    double speedFrom_kt = 0.0;
    double speedTo_kt = 0.0;
    double verticalRate_fpm = 0.0;  // in the air; 0 on the ground
    bool airborne = false;
};

// Ground of a profile: flat areas around their centres, elsewhere the default.
struct ProfileGroundArea {
    double lat_deg = 0.0;
    double lon_deg = 0.0;
    double radius_nm = 0.0;
    double elevation_ft = 0.0;
};

struct ProfileAirport {
    std::string code;
    double lat_deg = 0.0;
    double lon_deg = 0.0;
    double elevation_ft = 0.0;
};

struct MotionProfile {
    std::string name;
    std::string callsign;
    std::string model;
    std::vector<feed::LiveTrafficRecord> records;  // oldest first
    // The course the aircraft truly flew at each record's time (the records' track angles may
    // scatter around it).
    std::vector<double> trueCourses_deg;
    // Records of several receivers mixed: how far in seconds a record's position may lie from
    // where the aircraft was at its time stamp (0: one receiver).
    double positionTimeScatter_s = 0.0;
    double defaultGround_ft = 356.0;
    std::vector<ProfileGroundArea> ground;
    std::vector<ProfileAirport> airports;  // the airports the aircraft flies from and to
    std::string parkAirport;              // the code of one of them, or none
    double parkElevation_ft = 0.0;
    // When the feed's aircraft touched down and lifted off (record times, seconds since 1970).
    std::vector<double> touchdowns_s;
    std::vector<double> liftOffs_s;
    int runSeconds = 0;  // long enough for the program to show every record
    // False where the records do not come every 2 s: a gap in them, records 1-2 s apart, time
    // stamps in whole seconds.
    bool everyTwoSeconds = true;
    // The program starts with the aircraft in view: its first records come as the service's
    // first answer gives them, five snapshots 6 s apart handed at once (MotionScenario).
    bool bufferedStart = false;

    double groundElevation_ft(double lat_deg, double lon_deg) const;
};

// The whole set, in a fixed order.
const std::vector<MotionProfile>& gf_motionProfiles();
// The same flights with another draw of the feed's noise (0 is the set above): a motion that
// follows one draw and not another follows the noise, not the flight. Written once per draw.
const std::vector<MotionProfile>& gf_motionProfiles(std::uint32_t noiseDraw);

// A profile of one draw, named without its records: a test's parameter. Every test program
// registers its parameters when it starts, and each test runs in a program of its own, so
// records written at registration were written again for every test (0.2-0.3 s each, most of
// the traffic tests' time); a handle's records are written when its test first asks for them.
struct ProfileHandle {
    std::string name;
    std::uint32_t noiseDraw = 0;
    std::size_t index = 0;  // in gf_motionProfiles(noiseDraw)
    const MotionProfile& profile() const;
};
// The handles of every profile of the draws given, draw by draw; the names are the set's (each
// draw has the same flights).
std::vector<ProfileHandle> gf_motionProfileHandles(std::initializer_list<std::uint32_t> noiseDraws);
// GoogleTest names a handle by its profile and draw.
inline void PrintTo(const ProfileHandle& handle, std::ostream* out) { *out << handle.name << " draw " << handle.noiseDraw; }

// GoogleTest names a profile by its name, not its bytes.
inline void PrintTo(const MotionProfile& profile, std::ostream* out) { *out << profile.name; }

}  // namespace traffictest

// trajectory-check <track log> [ground elevation ft] [--feed CSV] [--objects REPORT --wingspans DATABASE]
// [--log LOG]: checks every aircraft of a
// simulated simulator's track log (track_log in SimScenario.txt) over flat ground at the
// elevation (default 0). Prints one line per stretch of a broken rule (consecutive positions of
// one aircraft breaking one rule: its first time, its length) and per catch-up jump, then a
// count; exit code 1 when a rule broke.
//
// A catch-up jump is a step longer than the simulator time allows that the program's ticks
// between the two positions account for: its main loop came late (a loaded machine holds it
// up) and ran the missed ticks back to back, faster than the simulator's frames. A broken
// speed rule is a step that not even those ticks account for: a fault of the motion.
//
// --feed names the records the traffic service's stand-in served (rt-standin --served, the
// replay's CSV format): each aircraft the program created is then held to the track it was
// served (feed_tracks.h tells how the records find their aircraft). Only the track rule
// (within 25 m of the served path on the ground, 0.3 nm in the air, and on along the last
// record's course for as long as a silent track is flown on), the speed limits taken from
// the fastest records and the approach descent (the records' vertical rate where the aircraft
// is) apply: when the program was due at each record is known only inside it,
// so the rules that compare with the feed at the same time (the speed band, the position at
// the due time, on the ground when the records say so) cannot.
//
// --objects names the simulator's object report (object_report in SimScenario.txt: each object's
// title and removal) and --wingspans the aircraft database's source with its wingspans: a line
// then tells the closest pass between a moving aircraft and a parked one (closest_pass.h), and
// each pass below its limit is a broken rule; so is a pass of two live aircraft on the ground
// nearer than half their two wingspans (29).
//
// --log names the program's log (Log.txt): the aircraft removed and created again within 30 s are
// then counted (30), each with the log's line telling its removal.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "check_run.h"
#include "replay.h"

int main(int argc, char** argv) {
    std::vector<std::string> positional;
    std::string feedPath, objectsPath, wingspansPath, logPath;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--feed" && i + 1 < argc) feedPath = argv[++i];
        else if (argument == "--objects" && i + 1 < argc) objectsPath = argv[++i];
        else if (argument == "--wingspans" && i + 1 < argc) wingspansPath = argv[++i];
        else if (argument == "--log" && i + 1 < argc) logPath = argv[++i];
        else positional.push_back(argument);
    }
    if (positional.empty() || positional.size() > 2 || objectsPath.empty() != wingspansPath.empty()) {
        std::cerr << "usage: trajectory-check <track log> [ground elevation ft] [--feed CSV] [--objects REPORT "
                     "--wingspans DATABASE] [--log LOG]\n";
        return 2;
    }
    std::ifstream log(positional[0]);
    if (!log) {
        std::cerr << "trajectory-check: cannot read " << positional[0] << '\n';
        return 2;
    }
    const double ground_ft = positional.size() > 1 ? std::atof(positional[1].c_str()) : 0.0;
    std::optional<standin::ReplayDay> served;
    if (!feedPath.empty()) {
        try {
            served = standin::gf_loadReplay(feedPath);
        } catch (const std::exception& e) {
            std::cerr << "trajectory-check: " << e.what() << '\n';
            return 2;
        }
        if (served->rejected > 0)
            std::cerr << "trajectory-check: " << served->rejected << " lines of " << feedPath
                      << " rejected, first " << served->firstRejection << '\n';
    }
    std::optional<trajectorycheck::PassInputs> passes;
    if (!objectsPath.empty()) {
        std::ifstream objects(objectsPath);
        if (!objects) {
            std::cerr << "trajectory-check: cannot read " << objectsPath << '\n';
            return 2;
        }
        try {
            passes = trajectorycheck::PassInputs{trajectorycheck::gf_readObjectReport(objects),
                                                 trajectorycheck::gf_readWingspans(wingspansPath)};
        } catch (const std::exception& e) {
            std::cerr << "trajectory-check: " << e.what() << '\n';
            return 2;
        }
    }
    std::ifstream programLog;
    if (!logPath.empty()) {
        programLog.open(logPath);
        if (!programLog) {
            std::cerr << "trajectory-check: cannot read " << logPath << '\n';
            return 2;
        }
    }
    return trajectorycheck::gf_checkTrackLog(log, ground_ft, served ? &*served : nullptr, std::cout,
                                             passes ? &*passes : nullptr, logPath.empty() ? nullptr : &programLog);
}

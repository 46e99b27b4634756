#pragma once
// The closest pass between a moving aircraft and a parked one in a run of the program, from the
// positions the simulator received: no aircraft on the ground or low over it (a landing, a
// take-off) comes nearer to a parked aircraft than half the sum of their two wingspans, so that
// their wing tips cannot touch. Only an aircraft entering or leaving its own stand passes its
// neighbours closer, and only when that stand itself is clear of them; the parked aircraft that
// stood on its stand and made place for it is no pass at all.
//
// An aircraft is parked when it never moved (a static parked aircraft, a live one standing at
// its stand all the run); it counts from its first position until its removal. Its wingspan comes
// from its type, the first word of its model's title that begins with a type of the wingspan
// table (the titles name their type: "AIG B738 Transavia", "FSLTL B744F Cargolux"); a title
// naming none gets the table's largest span.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/trajectory_checker.h"

namespace trajectorycheck {

// Full wingspans in metres by type (ICAO designator), as the aircraft database has them.
using Wingspans = std::map<std::string, double>;

// The <wingspan type="B738" meters="35.79" /> entries of the aircraft database's source;
// throws std::runtime_error when it cannot be read.
Wingspans gf_readWingspans(const std::filesystem::path& databaseSource);

// The wingspan of a model by its title; the largest of the table for a title naming no type.
double gf_wingspanOfTitle(const Wingspans& spans, const std::string& title);

// What the simulator's object report tells of an object beyond its positions.
struct ReportedObject {
    std::string title;
    std::optional<double> removedAt_s;  // none: still there at the end
};

// The object report's lines ("  12 KLM1234* created at ... removed at 95.2 s: title") by object id.
std::map<std::uint32_t, ReportedObject> gf_readObjectReport(std::istream& report);

struct ClosestPass {
    std::string moving;  // tail numbers
    std::string parked;
    double distance_m = 0.0;
    double limit_m = 0.0;  // half the sum of the two wingspans
    double time_s = 0.0;
    std::size_t belowLimit = 0;  // moving-parked pairs that came nearer than their limit
};

// The pass with the least room to spare (distance less limit) over every moving-parked pair;
// none when no moving aircraft met a parked one on the ground or low over it.
std::optional<ClosestPass> gf_closestPass(const std::vector<testsupport::ObjectHistory>& histories,
                                          const std::map<std::uint32_t, ReportedObject>& objects,
                                          const Wingspans& spans, double ground_ft);

// The closest pass as a rule of the trajectory checker (rule 21, "closest pass"): every
// moving-parked pair that came nearer than its limit, at the moving aircraft's nearest position.
std::vector<testsupport::Violation> gf_closePassViolations(const std::vector<testsupport::ObjectHistory>& histories,
                                                           const std::map<std::uint32_t, ReportedObject>& objects,
                                                           const Wingspans& spans, double ground_ft);

// No two live aircraft moving on the ground come nearer to each other than half the sum of their
// wingspans (rule 29, "ground pass"): every such pair, once, at the first one's nearest position.
// A live aircraft is one that moved (a parked one is rule 21's); both on the ground at the time,
// the other where its last position before it put it (a creation's pose shows until its first
// update).
std::vector<testsupport::Violation> gf_liveGroundPassViolations(const std::vector<testsupport::ObjectHistory>& histories,
                                                                const std::map<std::uint32_t, ReportedObject>& objects,
                                                                const Wingspans& spans, double ground_ft);

// "closest pass: KLM1 passed PH-BXA* at 61.2 m at 52.3 s (limit 35.8 m, half the two wingspans); none below its limit"
std::string gf_closestPassText(const std::optional<ClosestPass>& pass);

}  // namespace trajectorycheck

/*
 * Renders traffic records as padded text and looks up motion values and names by category number.
 * The longer line texts are put together from the callsign, route and key texts, so a width
 * changed in one of those shows in each line that uses it. Recognising an airline callsign also
 * rewrites the record's airline, which changes its key text and key comparison from then on.
 */
#include "core/traffic_record.h"

#include <array>
#include <stdexcept>

#include <fmt/format.h>

namespace core {

namespace {

// MSVC's text for a missing map key; callers and logs have always seen this one.
constexpr const char* kMissingKeyText = "invalid unordered_map<K, T> key";

// The row's position is the category number, and kCategoryNames uses the same order, so the two
// tables must be changed together.
constexpr std::array<CategoryMotion, core::kAircraftCategoryCount> kCategoryMotion{{
    // pitchChange landed rotation climbPitch  rotationPitch climbPitch (deg)
    {250, 250, 100, 200, -9.0, -15.0},   // Light
    {300, 300, 200, 250, -8.0, -18.0},   // Buzjets
    {400, 350, 200, 300, -6.0, -16.5},   // Large
    {450, 450, 250, 400, -5.0, -12.5},   // Heavy
    {150, 150, 100, 200, -6.0, -20.0},   // HighPerf
    {100, 100, 100, 100, -20.0, -30.0},  // Rotorcraft
}};

constexpr std::array<std::string_view, core::kAircraftCategoryCount> kCategoryNames{
    "Light", "Buzjets", "Large", "Heavy", "HighPerf", "Rotorcraft"};

}  // namespace

const CategoryMotion& gf_categoryMotion(std::uint32_t category) {
    // The category is unsigned, so this one test also stops a negative number converted to it;
    // operator[] itself is not required to check.
    if (category >= kCategoryMotion.size()) throw std::out_of_range(kMissingKeyText);
    return kCategoryMotion[category];
}

std::string_view gf_categoryName(std::uint32_t category) {
    if (category >= kCategoryNames.size()) throw std::out_of_range(kMissingKeyText);
    return kCategoryNames[category];
}

std::string gf_keyText(const TrafficRecord& record) {
    return fmt::format("{:3} {:4}", record.airline, record.model);
}

bool gf_sameKey(const TrafficRecord& a, const TrafficRecord& b) {
    return a.airline == b.airline && a.model == b.model;
}

std::string gf_routeText(const TrafficRecord& record) {
    // Eight blanks are as wide as "AMS->LHR", which keeps the key column in line. With one end
    // known the arrow stays, as in "   ->LHR".
    if (record.origin.empty() && record.destination.empty()) return std::string(8, ' ');
    return fmt::format("{:3}->{:3}", record.origin, record.destination);
}

std::string gf_callsignText(const TrafficRecord& record) { return fmt::format("{:8}", record.callsign); }

std::string gf_recordLine(const TrafficRecord& record) {
    return fmt::format("{} {:8} {} {}", gf_callsignText(record), record.registration, gf_routeText(record),
                       gf_keyText(record));
}

std::string gf_keyPairText(const TrafficRecord& record) {
    // The registration is not padded here, unlike in gf_recordLine, so the key's column moves with
    // its length.
    return fmt::format("{} {} {}", gf_callsignText(record), record.registration, gf_keyText(record));
}

// Looks at the first four characters only: "KLM12AB" passes and sets "KLM", while "N123AB" fails
// at its second character and leaves the record unchanged.
bool isIcaoFlightCallsign(TrafficRecord& record) {
    const std::string& cs = record.callsign;
    if (cs.size() < 4) return false;
    for (int i = 0; i < 3; ++i)
        if (cs[i] < 'A' || cs[i] > 'Z') return false;
    if (cs[3] < '0' || cs[3] > '9') return false;
    record.airline = cs.substr(0, 3);
    return true;
}

}  // namespace core

/*
 * Writes small flight plan documents that hold a flight type and the two airport codes.
 * gf_createFlightPlanFolder has to run first, as it sets the folder that gf_removeFlightPlanFolder
 * later deletes with all its contents. gf_writeFlightPlan itself uses whatever path it is given.
 */
#include "simlink/flight_plan.h"

#include <fstream>

#include <fmt/format.h>

#include "core/log.h"
#include "core/paths.h"

namespace simlink {

std::filesystem::path g_flightPlanFolder;

namespace {

// The codes come from the traffic service: a "<" or "&" must not break the document.
std::string xmlEscaped(std::string_view text) {
    std::string out;
    // A lower bound only: "A&B" grows from three characters to seven.
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

// Categories not listed here get a VFR plan.
bool isInstrumentCategory(std::uint32_t category) {
    return category == core::Buzjets || category == core::Large || category == core::Heavy;
}

}  // namespace

void gf_createFlightPlanFolder() {
    g_flightPlanFolder = core::g_dataFolder / "orig_dest";
    // The parent comes first because create_directory makes a single level and fails when the
    // parent is missing.
    if (!std::filesystem::exists(core::g_dataFolder)) std::filesystem::create_directory(core::g_dataFolder);
    if (!std::filesystem::exists(g_flightPlanFolder)) std::filesystem::create_directory(g_flightPlanFolder);
}

std::string gf_flightPlanFileName(std::uint32_t objectId) { return fmt::format("{}.pln", objectId); }

std::string gf_flightPlanText(const core::InjectedAircraft& aircraft) {
    return fmt::format(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<SimBase.Document Type=\"AceXML\" version=\"4,3\">\n"
        "<FlightPlan.FlightPlan>\n"
        "<FPType>{}</FPType>\n"
        "<DepartureID>{}</DepartureID>\n"
        "<DestinationID>{}</DestinationID>\n"
        "</FlightPlan.FlightPlan>\n"
        "</SimBase.Document>\n",
        isInstrumentCategory(aircraft.category) ? "IFR" : "VFR", xmlEscaped(aircraft.origin),
        xmlEscaped(aircraft.destination));
}

int gf_writeFlightPlan(const std::filesystem::path& path, const core::InjectedAircraft& aircraft) {
    std::ofstream file(path, std::ios::out | std::ios::trunc);
    if (!file) return 0;
    file << gf_flightPlanText(aircraft);
    // Closed before the test so that errors from flushing count too.
    file.close();
    return file ? 1 : 0;  // a failed write is not a written plan
}

void gf_removeFlightPlanFolder() {
    try {
        // If the folder was never set, the empty path does not exist and nothing is removed.
        // Errors end in the log and do not reach the caller.
        if (std::filesystem::exists(g_flightPlanFolder)) std::filesystem::remove_all(g_flightPlanFolder);
    } catch (const std::exception& e) {
        core::g_logger.logf("gf_removeFlightPlanFolder: {}", e.what());
    }
}

}  // namespace simlink

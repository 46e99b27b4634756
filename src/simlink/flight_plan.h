#pragma once
// Minimal flight plans (.PLN, AceXML) for live aircraft with an origin and a destination,
// one file per simulator object in the folder "orig_dest" of the per-user data folder.
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/traffic_record.h"

namespace simlink {

extern std::filesystem::path g_flightPlanFolder;

// g_flightPlanFolder := data folder / "orig_dest"; creates both when missing.
// Throws std::filesystem::filesystem_error when a folder cannot be made.
void gf_createFlightPlanFolder();
// "{objectId}.pln", relative to g_flightPlanFolder.
std::string gf_flightPlanFileName(std::uint32_t objectId);
// The eight-line document; codes are XML-escaped.
std::string gf_flightPlanText(const core::InjectedAircraft& aircraft);
// Writes (replaces) the plan; 1 when written, 0 when the file could not be opened or written.
int gf_writeFlightPlan(const std::filesystem::path& path, const core::InjectedAircraft& aircraft);
// Removes the folder with its files; failures are logged, never raised.
void gf_removeFlightPlanFolder();

}  // namespace simlink

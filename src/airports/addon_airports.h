#pragma once
// Start-up services of the airport data: the add-on airport scan and the Community folder prompt.
namespace airports {

// Scans the add-on airports (user error 49 when no afolder is set); a scan that completes
// and finds airports switches SCAN_AIRPORTS off.
void lf_scanAddonAirports();
// Detects the selected simulator's packages folder and stores it; user error 150 when none.
void lf_promptCommunityFolder();

}  // namespace airports

#pragma once
// Start-up services of the airport data: the airport list, the add-on airport
// scan and the Community folder prompt.
// Stand-in until the airports subsystem lands: no list is read and no scan runs.
namespace airports {

// Reads input/airports_msfs.xml once per process (user errors 87 and 88).
void gf_readAirports();
// Scans the add-on airports (user error 49 when no afolder is set).
void lf_scanAddonAirports();
// Detects the selected simulator's packages folder and stores it; user error 150 when none.
void lf_promptCommunityFolder();

}  // namespace airports

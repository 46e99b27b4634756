#pragma once
// Model fixes, input/fixes.xml: wrong model names found in livery packages and the codes that
// mark private and government operators. Read once at start after the aircraft database.
//   <fixes><fix wrong="B737-800" correct="B738"/></fixes>
//   <PVT_fixes><fix wrong="PRV"/></PVT_fixes>
//   <GOV_fixes><fix wrong="GOV"/></GOV_fixes>
#include <filesystem>
#include <list>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace catalogue {

extern std::unordered_map<std::string, std::string> g_modelFixes;  // wrong model -> correct model
extern std::set<std::string, std::less<>> g_pvtFixes;
extern std::set<std::string, std::less<>> g_govFixes;
// "<type> <airline>" of each creation the simulator refused; guarded by g_simCreateFailuresMutex.
extern std::list<std::string> g_simCreateFailures;
extern std::mutex g_simCreateFailuresMutex;

inline constexpr std::string_view kFixesFileName = "fixes.xml";

// Reads input/fixes.xml, next to dbase.xml.
void gf_readFixes();
// Throws nwk::UserErrorException 3 when the file does not load. Bad entries are logged and skipped.
// A second read replaces the tables of the first.
void gf_readFixesFile(const std::filesystem::path& path);
void gf_clearFixes();

void gf_addSimCreateFailure(std::string typeAndAirline);
// Sorts g_simCreateFailures, drops repeats, and returns a copy.
std::vector<std::string> gf_sortedAircraftList();

}  // namespace catalogue

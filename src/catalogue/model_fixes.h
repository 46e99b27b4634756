#pragma once
// The tables of fixes.xml: wrong type -> correct type, and the airline codes that mark a
// private or government operator. Filled before the livery scan, then only read.
#include <set>
#include <string>
#include <unordered_map>

namespace catalogue {

extern std::unordered_map<std::string, std::string> g_modelFixes;
extern std::set<std::string, std::less<>> g_pvtFixes;
extern std::set<std::string, std::less<>> g_govFixes;

}  // namespace catalogue

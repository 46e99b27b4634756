#include "catalogue/model_fixes.h"

namespace catalogue {

std::unordered_map<std::string, std::string> g_modelFixes;
std::set<std::string, std::less<>> g_pvtFixes;
std::set<std::string, std::less<>> g_govFixes;

}  // namespace catalogue

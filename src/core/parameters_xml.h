#pragma once
// parameters.xml: one "parameter" element per setting under a "parameters" root,
//   <parameters>
//       <parameter name="MAX_LIVE" value="300" />
//   </parameters>
// Every change of a setting rewrites the whole file. All writers take one lock and write a
// temporary file that is renamed over the old one, so a save is never seen half written and
// two saves never lose each other's change.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "core/parameters.h"

namespace core {

inline constexpr std::string_view g_parametersFileName = "parameters.xml";

// How a yes/no setting is written in parameters.xml and in the log.
inline const char* gf_boolText(bool value) { return value ? "true" : "false"; }
// Where an unreadable parameters.xml is kept before a new one is written.
inline constexpr std::string_view kUnreadableParametersFileName = "parameters0.xml";

// The file every operation here uses: <roaming folder>/Vurn/parameters.xml unless set.
std::filesystem::path gf_parametersXmlPath();
void gf_setParametersXmlPath(const std::filesystem::path& path);

// Held by every load-modify-write of parameters.xml (recursive: the start-up load holds it
// while it removes empty folder keys).
std::recursive_mutex& gf_parametersFileMutex();

// "/parameters/parameter[@name='KEY']"
std::string gf_parameterQuery(std::string_view key);
// The first matching element, or an empty node.
pugi::xml_node gf_findParameterNode(const pugi::xml_node& document, std::string_view key);

bool gf_appendBoolParameterNode(pugi::xml_node parent, std::string_view key, bool value);
bool gf_appendIntParameterNode(pugi::xml_node parent, std::string_view key, std::int32_t value);
bool gf_appendParameterNode(pugi::xml_node parent, std::string_view key, std::string_view value);

// Removes the key's entry from parameters.xml and logs "Parameter {} removed".
void gf_removeParameter(const Parameter& parameter);

// A key that contains "lfolder" or "afolder".
bool lf_isFolderParameter(std::string_view key);

// Attribute readers shared with the other XML readers; 0.0 / false when missing.
double gf_xmlAttributeAsDouble(const pugi::xml_node& element, const char* attributeName);
bool gf_xmlAttributeAsBool(const pugi::xml_node& element, const char* attributeName);

// Bool text rule of parameters.xml: true when it begins with 1, t, T, y or Y.
bool gf_parseParameterBool(std::string_view text);

namespace detail {
// Loads parameters.xml. A file that exists but does not parse is renamed to parameters0.xml;
// `unreadable` tells the caller so and `problem` says what happened, for the caller to report.
bool loadParametersFile(pugi::xml_document& document, bool& unreadable, std::string& problem);
// Sets the key's value in parameters.xml (appending the entry when missing) and logs logLine.
void saveOneValue(std::string_view key, const std::string& valueText, const std::string& logLine);
}  // namespace detail

}  // namespace core

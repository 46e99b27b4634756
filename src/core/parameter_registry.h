#pragma once
// The start-up load of parameters.xml: five ordered lists of the settings read from the file
// (check boxes, plain integers, integer fields, texts, text fields), rebuilt at each start-up.
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include <pugixml.hpp>

#include "core/parameters.h"

namespace core {

struct ParameterRegistry {
    std::vector<CheckBoxParameter*> checkBoxes;
    std::vector<IntParameter*> plainIntegers;
    std::vector<IntFieldParameter*> integerFields;
    std::vector<StringParameter*> texts;
    std::vector<StringFieldParameter*> textFields;
};

// The lists in their fixed order.
ParameterRegistry gf_makeParameterRegistry();

// Loads every registered setting from parameters.xml (defaults for missing entries, which are
// appended), shows the values in their controls and saves the file; a missing or unreadable
// file gets a new one with the defaults.
void gf_readParameters(const ParameterRegistry& registry);

// Start-up: builds the registry, reads the parameters, runs the version update step (given by
// the caller) and derives the traffic range from LATERAL_RANGE.
void gf_buildParameterRegistry(const std::function<void()>& versionUpdateStep = {});

// Appends an entry with the current value of every registered setting (empty folder keys left
// out) to a "parameters" element.
void gf_appendAllParameters(pugi::xml_node parametersElement);

// Traffic query radius: LATERAL_RANGE in nm, and nm * 1852 + 10000 in metres.
extern std::atomic<double> g_rtRangeNm;
extern std::atomic<std::int32_t> g_rtRangeMetres;
void gf_setTrafficRange(std::int32_t range_nm);

}  // namespace core

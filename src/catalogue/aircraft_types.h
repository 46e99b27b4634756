#pragma once
// Type knowledge built on the aircraft database: category, validity and size of a type.
#include <string_view>

#include "core/aircraft_category.h"

namespace catalogue {

// The catalogue groups its types by the category that every traffic record carries.
using core::AircraftCategory;
using core::kAircraftCategoryCount;
using enum core::AircraftCategory;

// Large, Heavy, Buzjets, Rotorcraft, HighPerf are tested in this order; no hit is Light.
AircraftCategory gf_typeCategory(std::string_view type);
bool gf_isValidModel(std::string_view type);
bool gf_isIcaoAirline(std::string_view code);
// Half the wingspan in nm; a type without its own entry gets its category's average.
double gf_wingspanOf(std::string_view type);
// Fills g_categoryHalfSpans with the average half span per category of g_wingspans.
void lf_computeCategoryWingspans();

}  // namespace catalogue

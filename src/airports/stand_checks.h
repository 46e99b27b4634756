#pragma once
// Small operations on the park airport's stands: the quality of their learned data, the
// size test of an aircraft against a stand, the fake fleet of a stand and the stand at a
// position.
#include <string>
#include <utility>
#include <vector>

#include "airports/park_airport.h"
#include "airports/stand.h"
#include "core/geo.h"
#include "core/parameters.h"

namespace airports {

// (Qf_real, Qf_soft) of g_stands, each 0 to 100; (-1, -1) when no stand has an option.
QualityFactors gf_standStatistics();

// "  " without factors, "63/10" while Qf_real is below 45, else Qf_real alone.
std::string lf_qualityFactorText(const QualityFactors& factors);

// Whether an aircraft of the size (nautical miles) fits the stand: the stand may be up to
// 1.8 m smaller than the aircraft and less than half a size step (7 m, or 10.5 m above
// 17.8 m) larger.
bool gf_aircraftFitsStand(const Stand& stand, double size_nm);

// Appends each (airline, type) of the fake fleet whose type fits the stand.
void lf_fakeFleetForStand(const Stand& stand, std::vector<std::pair<std::string, std::string>>& fleet);

// The id of the nearest stand of g_stands within 55 m of the position, or "" (also while the
// user aircraft is not on the ground). Any thread. The answer for the last position asked
// is kept until the stands change.
std::string gf_nearestStandName(const core::Position& position, bool userOnGround);

// Takes a MAX_FIT value from a learned file: clamps it, sets MAX_FIT_FL to its hours and logs it.
void lf_logMaxFit(std::int32_t value);

// current value := value clamped into [minimum, maximum].
void lf_setIntParameterClamped(core::IntParameter& parameter, std::int32_t value);

}  // namespace airports

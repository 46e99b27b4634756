#pragma once
// The integer and float edit fields: Enter takes the typed number, clamps it into the
// setting's range, stores (and mostly saves) it and runs the field's follow-up.
#include "core/parameters.h"

namespace ui {

// Reads the field: an empty field takes the default (parking_percentage 0), a number is
// clamped into the range. Shows the value in the field in every case. True when the value
// changed; bad text changes nothing and says why.
bool procesTbInt(core::IntFieldParameter& field);
// MAX_FIT_FL (hours) and with it MAX_FIT (half-hour slots); the same rules.
bool procesTbFloat(core::FloatFieldParameter& field);

// Enter in a field: the status line cleared, the value taken, and, when it changed, the
// field's follow-up (the query range, the live limit, the matching depth, the time shift,
// the parking adjustment).
void gf_onIntFieldEnter(core::IntFieldParameter& field);
void gf_onFloatFieldEnter(core::FloatFieldParameter& field);

}  // namespace ui

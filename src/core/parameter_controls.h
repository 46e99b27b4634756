#pragma once
// Showing parameter values in their window controls. Harmless before the window exists.
#include <cstdint>

#include "core/parameters.h"

namespace core {

void gf_showIntParameter(const IntFieldParameter& field);
void gf_showFloatParameter(const FloatFieldParameter& field);
void gf_showTextParameter(const StringFieldParameter& field);
// Sets the value (in memory only; the caller saves) and the box's check state.
void gf_showBoolParameter(CheckBoxParameter& box, bool checked);
void gf_clearEditField(std::uint16_t controlId);

}  // namespace core

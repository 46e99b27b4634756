#include "core/parameter_controls.h"

namespace core {

// The window layer is not wired in yet: values are only kept in memory.
void gf_showIntParameter(const IntFieldParameter&) {}
void gf_showFloatParameter(const FloatFieldParameter&) {}
void gf_showTextParameter(const StringFieldParameter&) {}
void gf_showBoolParameter(CheckBoxParameter& box, bool checked) { box.setValue(checked); }
void gf_clearEditField(std::uint16_t) {}

}  // namespace core

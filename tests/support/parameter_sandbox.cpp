/*
 * Keeps tests apart although the settings are process-wide: the constructor redirects the XML path
 * and restores the defaults, and the destructor undoes both.
 */
#include "support/parameter_sandbox.h"

#include "core/parameter_catalogue.h"
#include "core/parameter_registry.h"
#include "core/parameters_xml.h"

namespace testsupport {

void resetAllParametersToDefaults() {
    const core::ParameterRegistry r = core::gf_makeParameterRegistry();
    for (auto* p : r.checkBoxes) p->setValue(p->defaultValue);
    for (auto* p : r.plainIntegers) p->setValue(p->defaultValue);
    for (auto* p : r.integerFields) p->setValue(p->defaultValue);
    for (auto* p : r.texts) p->setValue(p->defaultValue);
    for (auto* p : r.textFields) p->setValue(p->defaultValue);
    core::parking_percentage.setValue(core::parking_percentage.defaultValue);
    core::MAX_FIT_FL.setValue(core::MAX_FIT_FL.defaultValue);
    core::CALLSIGN_2_OBJECTID.setValue(core::CALLSIGN_2_OBJECTID.defaultValue);
    // The traffic range is set through its own function instead of setValue().
    core::gf_setTrafficRange(core::LATERAL_RANGE.defaultValue);
}

ParameterSandbox::ParameterSandbox() {
    core::gf_setParametersXmlPath(file());
    resetAllParametersToDefaults();
}

ParameterSandbox::~ParameterSandbox() {
    resetAllParametersToDefaults();
    // The path is cleared in the body, before the member folder_ is destroyed, so it does not
    // outlive the folder it names.
    core::gf_setParametersXmlPath({});
}

std::filesystem::path ParameterSandbox::file() const { return folder_ / "parameters.xml"; }

}  // namespace testsupport

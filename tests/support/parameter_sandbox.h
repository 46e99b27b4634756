#pragma once
#include <filesystem>

#include "support/temp_folder.h"

namespace testsupport {

// Gives a test its own parameters.xml path (in a temporary folder) and puts every setting
// back to its default before and after the test.
class ParameterSandbox {
public:
    ParameterSandbox();
    ~ParameterSandbox();
    ParameterSandbox(const ParameterSandbox&) = delete;
    ParameterSandbox& operator=(const ParameterSandbox&) = delete;

    std::filesystem::path file() const;
    const std::filesystem::path& folder() const { return folder_.path(); }

private:
    TempFolder folder_;
};

void resetAllParametersToDefaults();

}  // namespace testsupport

// The start-up's look for the simulator's packages folder when none is set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/os/environment.h"
#include "platform/os/files.h"
#include "airports/addon_airports.h"
#include "core/errors.h"
#include "core/parameter_catalogue.h"
#include "support/parameter_sandbox.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Points the user's application-data folders at a temporary folder for the test's life.
class UserFolders {
public:
    // Both old values are stored before either variable is changed, as the destructor can bring
    // back only what was read here.
    UserFolders() {
        remember("VURN_LOCAL_DIR", local_);
        remember("VURN_ROAMING_DIR", roaming_);
        platform::gf_setEnvironment("VURN_LOCAL_DIR", platform::gf_pathUtf8(folder_ / "local"));
        platform::gf_setEnvironment("VURN_ROAMING_DIR", platform::gf_pathUtf8(folder_ / "roaming"));
    }
    ~UserFolders() {
        restore("VURN_LOCAL_DIR", local_);
        restore("VURN_ROAMING_DIR", roaming_);
    }
    // A boxed installation whose UserCfg.opt names `packages`, with the folders it holds.
    fs::path installBoxed(const std::string& official) {
        // The packages lie outside the local folder, so UserCfg.opt is what leads to them. The
        // name of the official folder is left to the test, as it tells the simulators apart.
        const fs::path packages = folder_ / "MSFS" / "Packages";
        fs::create_directories(packages / "Community");
        fs::create_directories(packages / official);
        fs::create_directories(folder_ / "local" / "MSFSPackages");
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before the caller starts the search.
        std::ofstream(folder_ / "local" / "MSFSPackages" / "UserCfg.opt")
            << "Version 67\nInstalledPackagesPath \"" << packages.string() << "\"\n";
        return packages;
    }

private:
    static void remember(const char* name, std::optional<std::string>& value) {
        // Copies the text, because the pointer from getenv may no longer hold once the variable is
        // changed. A variable that is not set leaves the optional empty, which differs from one
        // set to empty text.
        if (const char* v = std::getenv(name)) value = v;
    }
    static void restore(const char* name, const std::optional<std::string>& value) {
        if (value)
            platform::gf_setEnvironment(name, *value);
        else
            platform::gf_setEnvironment(name, std::nullopt);
    }
    // Members are destroyed after the body of the destructor, so the variables have their old
    // values back before this folder goes.
    testsupport::TempFolder folder_;
    std::optional<std::string> local_, roaming_;
};

TEST(CommunityFolder, TheFoundPackagesFolderBecomesTheSelectedSimulatorsPath) {
    // Must come before the search, which writes the path it finds to the parameters and their
    // file.
    testsupport::ParameterSandbox parameters;
    UserFolders folders;
    const fs::path packages = folders.installBoxed("Official");
    airports::lf_promptCommunityFolder();
    EXPECT_EQ(fs::path(core::MSFS_INSTALL_PATH.value()), packages);
    // Only the path of the selected simulator is filled in. The one for 2024 stays empty.
    EXPECT_EQ(core::MSFS_2024_INSTALL_PATH.value(), "");
    // Nothing here asks for a save between the search and this read, so the search itself must
    // have written the file.
    std::ifstream saved(parameters.file());
    const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("MSFS_INSTALL_PATH"), std::string::npos) << "saved at once";
}

TEST(CommunityFolder, WithoutAnyPackagesFolderTheStartUpStopsWithUserError150) {
    testsupport::ParameterSandbox parameters;
    UserFolders folders;
    folders.installBoxed("Official2024");  // a 2024 installation while MSFS 2020 is selected
    try {
        airports::lf_promptCommunityFolder();
        FAIL() << "no error";
    } catch (const nwk::UserErrorException& e) {
        EXPECT_EQ(std::string(e.what()), "150: No Community folder detected, type full path to Community above, and press Enter");
    }
    // The folder of the other simulator was not taken as a substitute before the error was thrown.
    EXPECT_EQ(core::MSFS_INSTALL_PATH.value(), "");
}

}  // namespace

/*
 * Runs the search for the simulator's packages folder against a fake user profile in a temporary
 * folder. The search first tries a default folder under roaming, then goes through the UserCfg.opt
 * candidates in a fixed order and takes the packages path from the first file that exists. A path
 * counts only if it has Community and the official folder of the chosen simulator.
 * FakeInstallation builds these folders and files, and the captured log shows which places were
 * tried. The last test drives the overloads without arguments, which take their input from
 * parameters and environment variables.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/os/environment.h"
#include "platform/os/files.h"
#include "core/package_folders.h"
#include "core/parameter_catalogue.h"
#include "support/parameter_sandbox.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempFolder;
using testsupport::writeFile;

// A fake user with empty roaming and local application-data folders and a drive.
class FakeInstallation {
public:
    // Both folders exist but are empty, so a search over a new object finds nothing until a test
    // adds something.
    FakeInstallation() {
        fs::create_directories(roaming());
        fs::create_directories(local());
    }
    fs::path roaming() const { return root_ / "roaming"; }
    fs::path local() const { return root_ / "local"; }
    fs::path drive() const { return root_ / "drive"; }

    core::PackageSearch search(bool msfs2020) const { return {roaming(), local(), msfs2020}; }

    // A packages folder with Community and the named official folders.
    fs::path makePackages(const fs::path& folder, std::initializer_list<const char*> officials) const {
        // create_directories also makes the parents, and calling it for a folder that is already
        // there is harmless.
        fs::create_directories(folder / "Community");
        for (const char* official : officials) fs::create_directories(folder / official);
        return folder;
    }
    // The key line sits between unrelated lines with Windows line ends, so the reader has to
    // search for it and cope with a carriage return. packagesLine may itself hold several lines.
    void writeUserCfg(const fs::path& file, const std::string& packagesLine) const {
        writeFile(file, "{Graphics\r\n\tPreset Custom\r\n}\r\n" + packagesLine + "\r\nLastVersion 1.37.19.0\r\n");
    }

    // make_preferred gives the separators of the platform. The tests compare these paths as text
    // with the log, where a mix of slashes would not match.
    fs::path store2020Cfg() const {
        return (local() / "Packages/Microsoft.FlightSimulator_8wekyb3d8bbwe/LocalCache/UserCfg.opt").make_preferred();
    }
    fs::path store2024Cfg() const { return (local() / "Packages/Microsoft.Limitless_8wekyb3d8bbwe/LocalCache/UserCfg.opt").make_preferred(); }
    fs::path steam1Cfg2020() const { return (roaming() / "Microsoft Flight Simulator/UserCfg.opt").make_preferred(); }
    fs::path steam1Cfg2024() const { return (roaming() / "Microsoft Flight Simulator 2024/UserCfg.opt").make_preferred(); }
    fs::path steam2Cfg() const {
        return (local() / "Packages/Microsoft.FlightDashboard_8wekyb3d8bbwe/LocalCache/UserCfg.opt").make_preferred();
    }
    fs::path boxedCfg() const { return (local() / "MSFSPackages/UserCfg.opt").make_preferred(); }

private:
    TempFolder temp_;
    // Initialised from temp_, which therefore has to be declared before it.
    fs::path root_ = temp_.path();
};

// The key line as UserCfg.opt holds it, with the path in double quotes.
std::string quoted(const fs::path& p) { return "InstalledPackagesPath \"" + p.string() + "\""; }

TEST(PackageFolders, SteamDefaultFolderWins2020WithoutReadingUserCfg) {
    FakeInstallation fake;
    const fs::path packages =
        fake.makePackages(fake.roaming() / "Microsoft Flight Simulator" / "Packages", {"Official"});
    // A decoy: this configuration is valid too and would be returned if the default folder did not
    // come first.
    fake.writeUserCfg(fake.store2020Cfg(), quoted(fake.makePackages(fake.drive() / "Other", {"Official"})));
    testsupport::LogCapture log;
    EXPECT_EQ(core::gf_detectPackagesFolder(fake.search(true)), packages);
    // The whole log is compared, so a single line about a UserCfg.opt candidate would fail the
    // test.
    EXPECT_EQ(log.text(), "Steam packages:" + packages.string() + "\n");
}

// The folder under roaming has Official but not Official2024. It must not satisfy a search for
// 2024, which has to go on to the configuration file.
TEST(PackageFolders, Msfs2024SkipsALeftoverSteam2020FolderAndReadsUserCfg) {
    FakeInstallation fake;
    fake.makePackages(fake.roaming() / "Microsoft Flight Simulator" / "Packages", {"Official"});
    const fs::path packages = fake.makePackages(fake.drive() / "MSFS2024" / "Packages", {"Official2024"});
    fake.writeUserCfg(fake.store2024Cfg(), quoted(packages));
    testsupport::LogCapture log;
    EXPECT_EQ(core::gf_detectPackagesFolder(fake.search(false)), packages);
    EXPECT_NE(log.text().find("UserCfg.opt: InstalledPackagesPath=" + packages.string() + "\n"), std::string::npos)
        << log.text();
}

// Each case puts one configuration file at one place. The places logged as misses before it then
// reveal the order of the search: Store, Steam1, Steam2, Boxed.
TEST(PackageFolders, UserCfgIsFoundAtEachPlaceInOrder) {
    struct Case {
        const char* name;
        bool msfs2020;
        // A pointer to the member that names the place, called below on the fake of the current
        // case.
        fs::path (FakeInstallation::*cfg)() const;
        std::string expectedLog;  // the misses before the hit
    };
    const Case cases[] = {
        {"Store 2020", true, &FakeInstallation::store2020Cfg, ""},
        {"Store 2024", false, &FakeInstallation::store2024Cfg, ""},
        {"Steam 2020", true, &FakeInstallation::steam1Cfg2020, "Store"},
        {"Steam 2024", false, &FakeInstallation::steam1Cfg2024, "Store"},
        {"Steam dashboard", false, &FakeInstallation::steam2Cfg, "Store Steam1"},
        {"Boxed", true, &FakeInstallation::boxedCfg, "Store Steam1 Steam2"},
    };
    for (const Case& c : cases) {
        // A fresh fake per case, because a file left by an earlier case would be found first.
        FakeInstallation fake;
        const fs::path packages = fake.makePackages(fake.drive() / "Packages", {c.msfs2020 ? "Official" : "Official2024"});
        const fs::path cfg = (fake.*c.cfg)();
        fake.writeUserCfg(cfg, quoted(packages));
        testsupport::LogCapture log;
        EXPECT_EQ(core::lf_findUserCfg(fake.search(c.msfs2020)), cfg) << c.name;
        EXPECT_EQ(core::gf_detectPackagesFolder(fake.search(c.msfs2020)), packages) << c.name;
        // Both calls above search and may log the same miss, so each probe is looked up once
        // instead of comparing the whole log. For the dashboard case this collects "Store Steam1".
        std::string misses;
        for (const char* probe : {"Store", "Steam1", "Steam2", "Boxed"}) {
            if (log.text().find(std::string("MSFS detection, no ") + probe + ":") != std::string::npos) {
                misses += misses.empty() ? probe : std::string(" ") + probe;
            }
        }
        EXPECT_EQ(misses, c.expectedLog) << c.name;
    }
}

TEST(PackageFolders, MissingUserCfgGivesEmptyPath) {
    FakeInstallation fake;
    testsupport::LogCapture log;
    // Without a hit the last candidate comes back, not an empty path, so the result alone does not
    // tell that the file exists.
    EXPECT_EQ(core::lf_findUserCfg(fake.search(true)), fake.boxedCfg()) << "the last candidate";
    EXPECT_TRUE(core::gf_detectPackagesFolder(fake.search(true)).empty());
    const std::string text = log.text();
    EXPECT_NE(text.find("MSFS detection, no Store:" + fake.store2020Cfg().string() + "\n"), std::string::npos);
    EXPECT_NE(text.find("MSFS detection, no Steam1:" + fake.steam1Cfg2020().string() + "\n"), std::string::npos);
    EXPECT_NE(text.find("MSFS detection, no Steam2:" + fake.steam2Cfg().string() + "\n"), std::string::npos);
    EXPECT_NE(text.find("MSFS detection, no Boxed:" + fake.boxedCfg().string() + "\n"), std::string::npos);
    EXPECT_NE(text.find("No UserCfg.opt found?\n"), std::string::npos);
}

TEST(PackageFolders, UserCfgWithoutTheKeyGivesEmptyPath) {
    FakeInstallation fake;
    writeFile(fake.store2020Cfg(), "{Graphics\r\n}\r\nLastVersion 1.37.19.0\r\n");
    testsupport::LogCapture log;
    EXPECT_TRUE(core::gf_detectPackagesFolder(fake.search(true)).empty());
    EXPECT_NE(log.text().find("UserCfg.opt: InstalledPackagesPath=???\n"), std::string::npos);
}

TEST(PackageFolders, OnlyTheFirstKeyLineCounts) {
    FakeInstallation fake;
    const fs::path first = fake.makePackages(fake.drive() / "First", {"Official"});
    const fs::path second = fake.makePackages(fake.drive() / "Second", {"Official"});
    // Both folders are valid, so only the order of the lines decides.
    fake.writeUserCfg(fake.store2020Cfg(), quoted(first) + "\r\n" + quoted(second));
    EXPECT_EQ(core::gf_detectPackagesFolder(fake.search(true)), first);

    // A first key line whose folder is gone ends the search although the second one exists.
    FakeInstallation gone;
    gone.makePackages(gone.drive() / "Second", {"Official"});
    gone.writeUserCfg(gone.store2020Cfg(), quoted(gone.drive() / "Gone") + "\r\n" + quoted(gone.drive() / "Second"));
    EXPECT_TRUE(core::lf_readInstalledPackagesPath(gone.search(true)).empty());
    EXPECT_TRUE(core::gf_detectPackagesFolder(gone.search(true)).empty());
}

// Two conditions have to hold together: Community exists, and so does the official folder of the
// simulator asked for. Folder B has both official folders and therefore passes for 2024 as well.
TEST(PackageFolders, PackagesFolderNeedsCommunityAndTheRightOfficialFolder) {
    FakeInstallation fake;
    const fs::path only2020 = fake.makePackages(fake.drive() / "A", {"Official"});
    const fs::path both = fake.makePackages(fake.drive() / "B", {"Official", "Official2024"});
    fs::create_directories(fake.drive() / "C" / "Official");
    EXPECT_TRUE(core::lf_isPackagesFolder(only2020, true));
    EXPECT_FALSE(core::lf_isPackagesFolder(only2020, false));
    EXPECT_TRUE(core::lf_isPackagesFolder(both, false));
    EXPECT_FALSE(core::lf_isPackagesFolder(fake.drive() / "C", true)) << "no Community";
    EXPECT_FALSE(core::lf_isPackagesFolder({}, true));
    EXPECT_FALSE(core::lf_isPackagesFolder(fake.drive() / "missing", true));
    EXPECT_EQ(core::gf_officialFolderName(true), fs::path("Official"));
    EXPECT_EQ(core::gf_officialFolderName(false), fs::path("Official2024"));
}

// The result tells whether the line holds the key, not whether the path is usable. A key line with
// an unusable path gives true and an empty path.
TEST(PackageFolders, ParseInstalledPackagesPathLine) {
    TempFolder t;
    fs::create_directories(t / "My Packages");
    const std::string folder = (t / "My Packages").string();
    struct Case {
        const char* name;
        std::string line;
        bool isKeyLine;
        std::string out;
    };
    const Case cases[] = {
        {"quoted", "InstalledPackagesPath \"" + folder + "\"", true, folder},
        {"quoted with a carriage return", "InstalledPackagesPath \"" + folder + "\"\r", true, folder},
        {"unquoted", "InstalledPackagesPath " + folder, true, folder},
        {"missing folder", "InstalledPackagesPath \"" + folder + "X\"", true, ""},
        {"empty quotes", "InstalledPackagesPath \"\"", true, ""},
        {"unclosed quote", "InstalledPackagesPath \"" + folder, true, ""},
        {"other line", "LastVersion 1.37.19.0", false, "unchanged"},
    };
    for (const Case& c : cases) {
        // A marker for the last case: a line without the key must leave the output as it was.
        fs::path out = "unchanged";
        EXPECT_EQ(core::lf_parseInstalledPackagesPath(out, c.line), c.isKeyLine) << c.name;
        EXPECT_EQ(out, fs::path(c.out)) << c.name;
    }
}

// Points an environment variable elsewhere for the life of the object.
class EnvOverride {
public:
    // The old value is copied into a string, because the pointer from getenv may become invalid
    // once the environment changes.
    EnvOverride(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        platform::gf_setEnvironment(name, value);
    }
    ~EnvOverride() {
        // An unset variable is told apart from an empty one, so it is handed back as nullopt
        // rather than as an empty text.
        if (old_) platform::gf_setEnvironment(name_, *old_);
        else platform::gf_setEnvironment(name_, std::nullopt);
    }

private:
    // Only the pointer is kept, so the name must outlive the object. The string literals used here
    // do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(PackageFolders, SelectedSimulatorAndTheUsersFolders) {
    testsupport::ParameterSandbox parameters;
    FakeInstallation fake;
    // Declared after the fake, so the variables are restored before its folders go away.
    EnvOverride roaming("VURN_ROAMING_DIR", fake.roaming().string());
    EnvOverride local("VURN_LOCAL_DIR", fake.local().string());
    const fs::path packages2024 = fake.makePackages(fake.drive() / "P2024", {"Official2024"});
    fake.writeUserCfg(fake.store2024Cfg(), quoted(packages2024));

    core::MSFS_2020.setValue(false);
    core::MSFS_INSTALL_PATH.setValue("/msfs2020/Packages");
    core::MSFS_2024_INSTALL_PATH.setValue("/msfs2024/Packages");
    EXPECT_EQ(core::gf_detectPackagesFolder(), packages2024);
    EXPECT_EQ(core::gf_officialFolderName(), fs::path("Official2024"));
    // The subfolder comes from the install path parameter of the selected simulator, not from the
    // folder just detected.
    EXPECT_EQ(core::gf_packagesSubfolder("Community"), fs::path("/msfs2024/Packages/Community"));

    core::MSFS_2020.setValue(true);
    // Only a 2024 configuration file was written, so switching the parameter is enough to make the
    // same search come back empty.
    EXPECT_TRUE(core::gf_detectPackagesFolder().empty()) << "no 2020 installation";
    EXPECT_EQ(core::gf_officialFolderName(), fs::path("Official"));
    EXPECT_EQ(core::gf_packagesSubfolder("Official"), fs::path("/msfs2020/Packages/Official"));
}

}  // namespace

/*
 * Exercises the layer's process-wide services against real state: environment variables, lock
 * files, folders on disk and text conversion. Most tests first point variables at a temporary
 * folder through the scoped helper, then make the call and compare what comes back. The
 * environment belongs to the whole process, so the order of scopes matters: a variable must be set
 * before the call that reads it, and the helpers put the old values back as they go out of scope.
 * Platform branches select which lock, folder and text tests are built.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/os/environment.h"
#include "platform/os/files.h"
#include "platform/os/instance_lock.h"
#include "platform/os/known_folders.h"
#include "platform/os/system.h"
#include "platform/os/wide_text.h"
#include "support/temp_folder.h"

namespace {

// Sets an environment variable for the scope of a test and restores it after.
class ScopedEnv {
public:
    // Copies the old value before anything is written, because the pointer from getenv may stop
    // being valid once the environment changes. An empty optional removes the variable, which is
    // not the same as setting it to an empty string.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            platform::gf_setEnvironment(name, *value);
        } else {
            platform::gf_setEnvironment(name, std::nullopt);
        }
    }
    // Runs on a failed ASSERT as well, since that returns from the test body, so later tests find
    // the environment as it was.
    ~ScopedEnv() {
        if (old_) {
            platform::gf_setEnvironment(name_, *old_);
        } else {
            platform::gf_setEnvironment(name_, std::nullopt);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive this object; string literals do.
    const char* name_;
    // Empty means that the variable did not exist before, so the destructor removes it again.
    std::optional<std::string> old_;
};

// The backslash and both dollar signs cannot stay in the lock file's name: each becomes an
// underscore, giving "Local__Vurnamo_".
constexpr const char* kLockName = "Local\\$Vurnamo$";

#ifndef _WIN32  // lock files are the Linux form of the lock
// The runtime folder gives a plain file name. Without it the file goes to /tmp, which all users
// share, so the user id is added to keep one user's lock from colliding with another's.
TEST(InstanceLock, LockFileNameIsSanitisedAndPerUser) {
    testsupport::TempFolder runtime;
    {
        ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().string());
        EXPECT_EQ(platform::gf_instanceLockPath(kLockName), runtime / "Local__Vurnamo_.lock");
    }
    {
        ScopedEnv env("XDG_RUNTIME_DIR", std::nullopt);
        EXPECT_EQ(platform::gf_instanceLockPath(kLockName),
                  std::filesystem::path("/tmp") / ("Local__Vurnamo_-" + std::to_string(::getuid()) + ".lock"));
    }
}
#endif

// Both holders live in this one process, so the lock has to refuse a second object here too, not
// just a second process. A different name is a different lock and stays available meanwhile.
TEST(InstanceLock, SecondHolderIsRefusedUntilTheFirstEnds) {
    testsupport::TempFolder runtime;
    ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().string());
    {
        platform::InstanceLock first(kLockName);
        ASSERT_EQ(first.state(), platform::InstanceLock::State::Acquired);
        platform::InstanceLock second(kLockName);
        EXPECT_TRUE(second.heldElsewhere());
        platform::InstanceLock otherName("Local\\$Other$");
        EXPECT_EQ(otherName.state(), platform::InstanceLock::State::Acquired);
    }
    // The inner block has destroyed both earlier holders, so this shows that the end of the first
    // releases the name and that the refused second leaves nothing behind.
    platform::InstanceLock afterwards(kLockName);
    EXPECT_EQ(afterwards.state(), platform::InstanceLock::State::Acquired);
}

#ifndef _WIN32
// A lock that cannot be made has a state of its own. If it counted as held elsewhere, a missing
// folder would look like a second running copy.
TEST(InstanceLock, MissingRuntimeFolderDoesNotPretendAnotherCopyRuns) {
    ScopedEnv env("XDG_RUNTIME_DIR", "/nonexistent/vurn-runtime");
    platform::InstanceLock lock(kLockName);
    EXPECT_EQ(lock.state(), platform::InstanceLock::State::Unavailable);
    EXPECT_FALSE(lock.heldElsewhere());
}
#endif

#ifndef _WIN32  // the XDG folders are the Linux defaults
TEST(KnownFolders, OverridesThenXdgThenHome) {
    testsupport::TempFolder t;
    struct Case {
        const char* name;
        int csidl;
        std::optional<std::string> override, xdg, home;
        std::filesystem::path expected;
    };
    const std::string root = t.path().string();
    const Case cases[] = {
        {"roaming override", 26, root + "/r", root + "/x", root + "/h", t / "r"},
        {"roaming xdg", 26, std::nullopt, root + "/x", root + "/h", t / "x"},
        {"roaming home, ~/.config made", 26, std::nullopt, std::nullopt, root + "/h", t / "h/.config"},
        {"roaming relative xdg ignored", 26, std::nullopt, "rel", root + "/h", t / "h/.config"},
        {"local override", 28, root + "/l", root + "/x", root + "/h", t / "l"},
        {"local xdg", 28, std::nullopt, root + "/xd", root + "/h", t / "xd"},
        {"local home", 28, std::nullopt, std::nullopt, root + "/h", t / "h/.local/share"},
        {"unknown id", 5, root + "/r", root + "/x", root + "/h", {}},
        {"nothing known", 26, std::nullopt, std::nullopt, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        // Id 5 also takes the roaming variables, so its row shows that an unknown id gives an
        // empty path even with all three variables set.
        const bool roaming = c.csidl != 28;
        ScopedEnv o(roaming ? "VURN_ROAMING_DIR" : "VURN_LOCAL_DIR", c.override);
        ScopedEnv x(roaming ? "XDG_CONFIG_HOME" : "XDG_DATA_HOME", c.xdg);
        ScopedEnv h("HOME", c.home);
        const auto folder = platform::gf_knownFolderPath(c.csidl);
        EXPECT_EQ(folder, c.expected) << c.name;
        // Nothing in the test creates these folders, so finding a directory here means the call
        // made it, parents included, as with h/.local/share.
        if (!c.expected.empty()) {
            EXPECT_TRUE(std::filesystem::is_directory(folder)) << c.name;
        }
    }
}
#else
TEST(KnownFolders, OverridesThenTheShellFolders) {
    testsupport::TempFolder t;
    for (const auto& [csidl, variable] : {std::pair{26, "VURN_ROAMING_DIR"}, std::pair{28, "VURN_LOCAL_DIR"}}) {
        {
            ScopedEnv o(variable, platform::gf_pathUtf8(t / "over"));
            EXPECT_EQ(platform::gf_knownFolderPath(csidl), t / "over") << variable;
        }
        ScopedEnv o(variable, std::nullopt);
        const auto shell = platform::gf_knownFolderPath(csidl);
        EXPECT_TRUE(shell.is_absolute()) << variable;
        EXPECT_TRUE(std::filesystem::is_directory(shell)) << variable;
    }
    EXPECT_NE(platform::gf_knownFolderPath(26), platform::gf_knownFolderPath(28));
    EXPECT_TRUE(platform::gf_knownFolderPath(5).empty());
}
#endif

// The parent of "sub" is a regular file, so no directory can be made there. The result must be
// empty and not a path that does not exist.
TEST(KnownFolders, FolderThatCannotBeMadeGivesEmptyPath) {
    testsupport::TempFolder t;
    testsupport::writeFile(t / "file", "x");
    ScopedEnv o("VURN_ROAMING_DIR", (t / "file" / "sub").string());
    EXPECT_TRUE(platform::gf_knownFolderPath(platform::kCsidlAppData).empty());
}

TEST(System, HardwareThreadsAtLeastOne) { EXPECT_GE(platform::gf_hardwareThreadCount(), 1u); }

#ifdef _WIN32  // the text of the Windows calls
TEST(WideText, Utf8AndUtf16ConvertBothWays) {
    struct Case {
        const char* name;
        std::string utf8;
        std::wstring utf16;
    };
    // The surrogate row is U+1F6EB: less 0x10000 it is 0xF6EB, whose upper bits give 0xD83D and
    // lower ten bits 0xDEEB. The inner zero row passes its length, as a plain literal would end at
    // the zero.
    const Case cases[] = {
        {"empty", "", L""},
        {"ascii", "Vurn", L"Vurn"},
        {"two-byte", "Z\xC3\xBCrich", L"Z\u00FCrich"},
        {"three-byte", "\xE2\x9C\x88 EHAM", L"\u2708 EHAM"},
        {"surrogate pair", "\xF0\x9F\x9B\xAB", L"\xD83D\xDEEB"},
        {"inner zero", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::gf_toWide(c.utf8), c.utf16);
        EXPECT_EQ(platform::gf_fromWide(c.utf16), c.utf8);
    }
    // Broken input becomes the replacement character instead of vanishing or stopping the text.
    EXPECT_EQ(platform::gf_toWide("a\xFF" "b"), L"a\uFFFD" L"b");
    // A high surrogate with no low one after it is broken UTF-16. The expected literal is split
    // before "b" because a hex escape would otherwise take the b as another digit.
    EXPECT_EQ(platform::gf_fromWide(std::wstring(L"a\xD800" L"b")), "a\xEF\xBF\xBD" "b");
}
#endif

}  // namespace

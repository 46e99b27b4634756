/*
 * Runs the global logger against real files and reads them back: rotation at start, the banner,
 * the form of the different line kinds, and writing from several threads. A log file is opened
 * either by gf_openLog, which rotates older files and writes the banner, or by g_logger.open,
 * which leaves the file empty for exact comparison. Ordinary lines need a flush or close before
 * the file is read, while error lines do not. Lines logged while the log is closed are dropped.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/errors.h"
#include "core/log.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Runs the test in a fresh working folder (the log lives in the working folder) and
// leaves the log closed.
class LogTest : public ::testing::Test {
protected:
    // The old working folder is saved before the body changes it. Paths such as Log.txt in the
    // tests are relative and depend on this change.
    LogTest() : previous_(fs::current_path()) { fs::current_path(folder_.path()); }
    // The body runs before the members are destroyed, so by the time folder_ goes, the log in it
    // is closed and it is no longer the working folder.
    ~LogTest() override {
        core::g_logger.close();
        fs::current_path(previous_);
    }
    std::string file(const char* name) const { return testsupport::readText(folder_ / name); }
    bool exists(const char* name) const { return fs::exists(folder_ / name); }

    testsupport::TempFolder folder_;
    fs::path previous_;
};

// Log.txt moves to Log0.txt and Log0.txt to Log00.txt at a start. After three starts run 1 has
// moved twice, run 2 once, and run 3 is in Log.txt. The line break expected before the run's text
// is the end of the banner line.
TEST_F(LogTest, EachStartKeepsTheTwoRunsBefore) {
    for (const char* run : {"run 1", "run 2", "run 3"}) {
        core::gf_openLog("MSFS 2020");
        core::g_logger.log(run);
        core::g_logger.close();
        if (std::string(run) == "run 1") {
            EXPECT_FALSE(exists("Log0.txt"));
            EXPECT_FALSE(exists("Log00.txt"));
        }
    }
    EXPECT_NE(file("Log00.txt").find("\nrun 1\n"), std::string::npos);
    EXPECT_NE(file("Log0.txt").find("\nrun 2\n"), std::string::npos);
    EXPECT_NE(file("Log.txt").find("\nrun 3\n"), std::string::npos);
    EXPECT_EQ(file("Log.txt").find("run 2"), std::string::npos);  // truncated, not appended
}

TEST_F(LogTest, BannerIsTheFirstLine) {
    core::gf_openLog("MSFS 2024");
    core::g_logger.flush();
    // regex_match must cover the whole file, so a second line after the banner would fail too. The
    // day is padded with a blank, as in " 7".
    const std::regex banner(
        R"((Mon|Tue|Wed|Thu|Fri|Sat|Sun) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 123]\d )"
        R"(\d\d:\d\d:\d\d \d{4} \(utc\) Vurn version 9\.0\.1 for MSFS 2024\n)");
    EXPECT_TRUE(std::regex_match(file("Log.txt"), banner)) << file("Log.txt");
}

TEST_F(LogTest, RotationOfANameWithoutDotDoesNothing) {
    testsupport::writeFile(folder_ / "Log", "x");
    core::lf_rotateLogFiles("Log");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_.path()), fs::directory_iterator()), 1);
}

TEST_F(LogTest, LogFileThatCannotBeOpenedIsSystemError40) {
#ifdef _WIN32
    GTEST_SKIP() << "no symbolic links in the Windows build";
#endif
    // The link points into a folder that does not exist, so opening Log.txt for writing cannot
    // create the target.
    fs::create_symlink(folder_ / "missing" / "Log.txt", folder_ / "Log.txt");
    try {
        core::gf_openLog("MSFS 2020");
        ADD_FAILURE() << "no exception";
    } catch (const nwk::SysErrorException& e) {
        EXPECT_STREQ(e.what(), "sys error 40: Failed to write file Log.txt");
    }
    EXPECT_FALSE(core::g_logger.isOn());
    core::g_logger.log("dropped");  // the log is off: nothing happens
}

TEST_F(LogTest, LineKinds) {
    core::g_logger.log("before the log is open");  // dropped without error
    ASSERT_TRUE(core::g_logger.open("Log.txt"));
    core::g_logger.log("plain");
    core::gf_logLine("line");
    core::g_logger.logIndented("abc");
    core::g_logger.logf("{:8}{}", "BAW123", "created");  // aircraft lines begin with the display id
    core::g_logger.logf("{}={}", "MAX_LIVE", 300);
    core::g_logger.log("");
    core::g_logger.logError("");
    core::g_logger.logErrorf("{} failed", "login");
    // Error lines are on disk at once, with everything before them.
    EXPECT_EQ(file("Log.txt"),
              "plain\nline\n          abc\nBAW123  created\nMAX_LIVE=300\n\n===> \n===> login failed\n");
    core::g_logger.close();
    core::g_logger.log("after close");
    EXPECT_EQ(file("Log.txt").find("after close"), std::string::npos);
}

TEST_F(LogTest, LinesOfManyThreadsNeverInterleave) {
    ASSERT_TRUE(core::g_logger.open("Log.txt"));
    constexpr int kThreads = 4, kLines = 500;
    {
        // The jthreads join when the vector is destroyed at the end of this block, so the writers
        // are done before the log is closed.
        std::vector<std::jthread> writers;
        for (int t = 0; t < kThreads; ++t)
            writers.emplace_back([t] {
                const std::string body(200, static_cast<char>('a' + t));
                for (int i = 0; i < kLines; ++i) {
                    if (i % 3 == 0) {
                        core::g_logger.logIndented(body);
                    } else {
                        core::g_logger.log(body);
                    }
                }
            });
    }
    core::g_logger.close();
    std::istringstream in(file("Log.txt"));
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        // Indented lines lose their ten blanks here, so both kinds must leave 200 equal letters. A
        // mix of two writers would show as a wrong length or a second letter, and a lost line as a
        // count below 4 * 500 = 2000.
        const std::string body = line.rfind(std::string(core::kIndent), 0) == 0 ? line.substr(10) : line;
        ASSERT_EQ(body.size(), 200u);
        EXPECT_EQ(body.find_first_not_of(body[0]), std::string::npos);
        ++count;
    }
    EXPECT_EQ(count, kThreads * kLines);
}

}  // namespace

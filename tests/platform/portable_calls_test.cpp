// The calls that hide a platform's differences from the code above the layer.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

#include "platform/os/barrier.h"
#include "platform/os/calendar.h"
#include "platform/os/environment.h"
#include "platform/os/files.h"
#include "platform/os/shared_mutex.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The name mixes a two-byte and two three-byte UTF-8 characters, so a conversion through a narrow
// code page could not keep all of them.
TEST(PortableFiles, OpenFileTakesNamesOutsideAscii) {
    testsupport::TempFolder t;
    const fs::path file = t / platform::gf_pathFromUtf8("M\xC3\xBCnchen \xE6\x9D\xB1\xE4\xBA\xAC.cfg");
    {
        // The block closes the file before it is read back, which flushes the buffered text. A
        // null result is never passed to fclose, as unique_ptr skips its deleter then.
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(platform::gf_openFile(file, "wb"), &std::fclose);
        ASSERT_TRUE(out);
        std::fputs("a\nb", out.get());
    }
    EXPECT_EQ(testsupport::readFile(file), "a\nb");  // binary: no line end is changed
    EXPECT_EQ(platform::gf_pathUtf8(file.filename()), "M\xC3\xBCnchen \xE6\x9D\xB1\xE4\xBA\xAC.cfg");
    // A missing parent folder gives null, not an exception.
    EXPECT_EQ(platform::gf_openFile(t / "missing" / "x", "rb"), nullptr);
}

// The old target is 14 bytes and the new content 3, so a copy that wrote over the start without
// truncating would leave a tail.
TEST(PortableFiles, CopyReplacesAnExistingFile) {
    testsupport::TempFolder t;
    testsupport::writeFile(t / "from", "new");
    testsupport::writeFile(t / "to", "old and longer");
    std::error_code error;
    ASSERT_TRUE(platform::gf_copyFileReplacing(t / "from", t / "to", error)) << error.message();
    EXPECT_EQ(testsupport::readFile(t / "to"), "new");
    ASSERT_TRUE(platform::gf_copyFileReplacing(t / "from", t / "fresh", error)) << error.message();
    EXPECT_EQ(testsupport::readFile(t / "fresh"), "new");
    EXPECT_FALSE(platform::gf_copyFileReplacing(t / "missing", t / "to", error));
    EXPECT_TRUE(error);
    // The failed copy must not have emptied or removed the target on its way to finding the source
    // missing.
    EXPECT_EQ(testsupport::readFile(t / "to"), "new");
}

TEST(PortableCalendar, UtcFieldsOfKnownMoments) {
    struct Case {
        std::time_t seconds;
        int year, month, day, hour, minute, second, weekday;
    };
    // Years count from 1900, months from 0 and weekdays from Sunday as 0, as in std::tm. The
    // second row is 11016 whole days after Thursday 1 January 1970; 11016 leaves 5 when divided by
    // 7, so it falls on a Tuesday, 2.
    const Case cases[] = {
        {0, 70, 0, 1, 0, 0, 0, 4},
        {951782400, 100, 1, 29, 0, 0, 0, 2},           // 29 Feb 2000
        {1798761599, 126, 11, 31, 23, 59, 59, 4},      // the last second of 2026
    };
    for (const auto& c : cases) {
        const std::tm tm = platform::gf_utcCalendar(c.seconds);
        EXPECT_EQ(tm.tm_year, c.year) << c.seconds;
        EXPECT_EQ(tm.tm_mon, c.month) << c.seconds;
        EXPECT_EQ(tm.tm_mday, c.day) << c.seconds;
        EXPECT_EQ(tm.tm_hour, c.hour) << c.seconds;
        EXPECT_EQ(tm.tm_min, c.minute) << c.seconds;
        EXPECT_EQ(tm.tm_sec, c.second) << c.seconds;
        EXPECT_EQ(tm.tm_wday, c.weekday) << c.seconds;
    }
}

TEST(PortableEnvironment, SetReadAndRemove) {
    const char* name = "VURN_PORTABLE_CALLS_TEST";
    platform::gf_setEnvironment(name, "r\xC3\xBC");
    EXPECT_EQ(platform::gf_environment(name), "r\xC3\xBC");
    platform::gf_setEnvironment(name, std::nullopt);
    // A removed variable reads as no value, distinct from an empty one.
    EXPECT_EQ(platform::gf_environment(name), std::nullopt);
}

TEST(PortableLocks, SharedMutexLetsReadersShareAndWritersExclude) {
    platform::SharedMutex mutex;
    {
        std::shared_lock first(mutex);
        EXPECT_TRUE(mutex.try_lock_shared());
        // No guard owns the lock taken by try_lock_shared, so it is given back by hand; the first
        // reader still holds its own, which is why the writer is then refused.
        mutex.unlock_shared();
        EXPECT_FALSE(mutex.try_lock());
    }
    {
        std::unique_lock writer(mutex);
        EXPECT_FALSE(mutex.try_lock_shared());
    }
    // Writers and readers at once: every read sees a pair written whole.
    long a = 0, b = 0;
    // Set from both reader threads, so it is atomic; a and b are plain and rely on the mutex
    // alone.
    std::atomic<bool> torn{false};
    std::vector<std::jthread> threads;
    for (int w = 0; w < 2; ++w)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                std::unique_lock lock(mutex);
                ++a;
                ++b;
            }
        });
    for (int r = 0; r < 2; ++r)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                std::shared_lock lock(mutex);
                if (a != b) torn = true;
            }
        });
    // Destroying a jthread joins it, so the plain a can be read below without the lock. Two
    // writers of 20000 rounds make 40000, and a lost increment would show as less.
    threads.clear();
    EXPECT_FALSE(torn);
    EXPECT_EQ(a, 40000);
}

// Each phase uses the barrier twice, which also shows that it can be used again at once. With four
// threads the count must be at least 4 after the first wait of phase 0, and 8 after that of phase
// 1.
TEST(PortableLocks, BarrierHoldsEachPhaseUntilAllArrive) {
    constexpr int kThreads = 4, kPhases = 500;
    platform::Barrier barrier(kThreads);
    std::atomic<int> arrived{0};
    std::atomic<bool> early{false};
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int phase = 0; phase < kPhases; ++phase) {
                arrived.fetch_add(1);
                barrier.arrive_and_wait();
                // Nobody may pass before every thread has arrived in this phase.
                if (arrived.load() < (phase + 1) * kThreads) early = true;
                // Keeps the next phase's increments out until all four threads have checked;
                // otherwise a fast thread's next arrival could hide that somebody passed early.
                barrier.arrive_and_wait();
            }
        });
    threads.clear();
    EXPECT_FALSE(early);
    EXPECT_EQ(arrived.load(), kThreads * kPhases);
}

}  // namespace

/*
 * Moves a fixed clock around 12 December 2026 to check that the encoded stamp stays the same
 * within a UTC day and differs between the days compared.
 */
#include <gtest/gtest.h>

#include "catalogue/date_stamp.h"
#include "catalogue/regcode_scrambling.h"
#include "core/clock.h"

namespace {

TEST(DateStamp, ChangesOncePerUtcDayAndIsScrambled) {
    // Midnight UTC, so adding 86399 reaches the last second of that day and 86400 the start of the
    // next.
    constexpr std::time_t kSat20261212 = 1797033600;
    core::FixedWallClock clock(kSat20261212 + 5);
    const std::string morning = catalogue::gf_encodedDateStamp();
    EXPECT_EQ(catalogue::lf_decryptRegcodeField(morning), "DEC122026");
    clock.set(kSat20261212 + 86399);
    EXPECT_EQ(catalogue::gf_encodedDateStamp(), morning) << "same UTC day";
    clock.set(kSat20261212 + 86400);
    EXPECT_NE(catalogue::gf_encodedDateStamp(), morning) << "next UTC day";
    // The blank-padded days of the month give markers of their own.
    clock.set(kSat20261212 - 7 * 86400);
    const std::string fifth = catalogue::gf_encodedDateStamp();
    clock.set(kSat20261212 - 8 * 86400);
    EXPECT_NE(catalogue::gf_encodedDateStamp(), fifth);
    // Differs from the 5th only in the tens place, where the 5th has a blank.
    clock.set(kSat20261212 + 3 * 86400);  // the 15th
    EXPECT_NE(catalogue::gf_encodedDateStamp(), fifth);
}

}  // namespace

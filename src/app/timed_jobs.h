#pragma once
// Which timed jobs of the main loop run in a given simulator second.
#include <cstdint>

namespace core {

struct TimedJobs {
    bool every5 = false;      // reader lamps, query box, reserved stand, re-read
    bool every15 = false;     // the two steps of a parking adjustment
    bool every30 = false;     // no-match clear, automatic range, reader-error check
    bool every60 = false;     // minutes to the next load
    bool every1200 = false;   // unmatched log, periodic parking adjustment
    bool every86400 = false;  // the day's matching summary; the counter starts again at 0
    bool every16 = false;     // the parking tick
    bool every61 = false;     // parked twins of live aircraft
    // The second counter after the jobs (0 after a simulator day).
    std::int32_t counterAfter = 0;

    bool operator==(const TimedJobs&) const = default;
};

// The jobs for the second counter's new value. 5, 15, 30, 60, 1200 and 86400 nest
// (a second not a multiple of 5 runs none of them); 16 and 61 are tested every
// second on the counter as it stands after the day's reset, so both run at 86400.
TimedJobs gf_timedJobsDue(std::int32_t secondCounter);

}  // namespace core

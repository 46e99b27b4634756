/*
 * Derives the due jobs from one counter, testing each longer interval of the chain only after the
 * shorter one has hit.
 */
#include "app/timed_jobs.h"

namespace core {

TimedJobs gf_timedJobsDue(std::int32_t secondCounter) {
    TimedJobs jobs;
    jobs.every5 = secondCounter % 5 == 0;
    jobs.every15 = jobs.every5 && secondCounter % 15 == 0;
    jobs.every30 = jobs.every15 && secondCounter % 30 == 0;
    // At 90 the chain stops here: 90 % 60 is 30.
    jobs.every60 = jobs.every30 && secondCounter % 60 == 0;
    jobs.every1200 = jobs.every60 && secondCounter % 1200 == 0;
    jobs.every86400 = jobs.every1200 && secondCounter % 86400 == 0;
    jobs.counterAfter = jobs.every86400 ? 0 : secondCounter;
    jobs.every16 = jobs.counterAfter % 16 == 0;
    jobs.every61 = jobs.counterAfter % 61 == 0;
    return jobs;
}

}  // namespace core

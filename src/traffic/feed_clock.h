#pragma once
// The feed's clock at the hand-over: which tick a record is due at, read from the batches that
// came on time. A batch of the service stamped by the tick it was handed at makes its records
// due as late as the answer came: handed 1.5 s late for 10 s of every 20, the records of a
// steady 225 kt turn were due 1.5 s apart from where the feed's times put them, and the
// aircraft flew 200-248 kt along its turn, up to 130 m ahead of and behind its records, chasing
// them. A late answer does not make the aircraft it tells of slower.
#include <cstdint>
#include <optional>
#include <vector>

#include "feed/live_traffic_record.h"

namespace traffic {

// A batch handed up to this much later than the feed's clock says is a late answer (a slow
// service, a busy machine). Later than that, the service's time base changed (an answer after
// an outage may hold old records): the clock starts again from that batch. The snapshots of the
// service's first answer are handed on the regular answers' clock (live_traffic.cpp), so that
// the first regular answer does not start it again.
inline constexpr double kLateAnswer_s = 5.0;
// Late answers move the clock later by this share of the time between answers: a clock set early
// by an answer handed while the ticks were held up (the main loop catches up on them) comes back,
// while 10 s of answers 1.5 s late move it by 0.1 s.
inline constexpr double kClockCreep = 0.01;

struct FeedClock {
    // The tick at which a record of time 0 is due with the batch's delay: the earliest that
    // the batches of this time base gave (the tick, plus 100 times the delay, less 100 times
    // the batch's median record time). None before the first batch with a usable time.
    std::optional<std::int64_t> timeZeroDueTick;
    std::int32_t lastAnswerTick = 0;  // the tick the last batch with a usable time was handed at
};

// Stamps the batch's due ticks (lf_stampDueTicks) and keeps a late answer's records on the
// feed's clock: a batch handed up to kLateAnswer_s later than the clock has its records due
// that much earlier, when the feed's times say (less the clock's creep); an earlier batch sets
// the clock, and so does a later one beyond the bound. A batch without a usable time leaves the
// clock as it is.
void lf_stampOnFeedClock(std::vector<feed::LiveTrafficRecord>& records, std::int32_t tick, int delay_s,
                         FeedClock& clock);

}  // namespace traffic

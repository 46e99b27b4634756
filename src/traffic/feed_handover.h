#pragma once
// Where the traffic reader hands each batch of live records to the traffic manager.
// Every record is stamped with the tick on which it is due (on the feed's clock, so that a
// late answer's records are not due late: feed_clock.h); the oldest snapshot of the service's
// first answer waits in the buffer that the tick drains record by record, every other batch is
// matched at the start of the next tick.
#include <cstdint>
#include <optional>
#include <vector>

#include "feed/live_traffic_record.h"

namespace traffic {

// Where a handed batch goes: the oldest snapshot of the service's first answer into the buffer
// (while buffering, and when the buffer is empty), every other batch to the matching. The feed
// marks it: the delay does not tell, since the first answer's oldest snapshot is due some
// seconds on, on the regular answers' clock, as any other batch.
enum class BatchRoute { CreationBuffer, Matching };

// Takes the records (the vector is emptied). Traffic reader thread.
void gf_updateFromTrafficRecords(std::vector<feed::LiveTrafficRecord>& records, int delay_s, BatchRoute route);

// The median of the batch's usable record times (finite, after 1970): the element n/2 of them
// sorted. None when no record has one.
std::optional<double> lf_medianRecordTime_s(const std::vector<feed::LiveTrafficRecord>& records);

// Due tick of every record: tick + 100·delay + 10·trunc(10·(time − median time)), the
// median being the element n/2 of the sorted record times. Only usable times (finite, after
// 1970) count: a record without one is due at tick + 100·delay. The offset from the median is
// bounded to kMaxDueOffset_s either way, and the due tick to the range of the counter.
inline constexpr double kMaxDueOffset_s = 3600.0;
void lf_stampDueTicks(std::vector<feed::LiveTrafficRecord>& records, std::int32_t tick, int delay_s);

// With g_trafficMutex held (the tick): matches the batches handed for the matching.
void lf_matchHandedBatches();
// With g_trafficMutex held (the tick): the buffer's step of one tick, one record taken
// (two while more than 150 were pending), a new drain begun at most every 200 ticks.
void lf_drainTrafficBuffer();

}  // namespace traffic

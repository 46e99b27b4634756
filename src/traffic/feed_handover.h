#pragma once
// Where the traffic reader hands each batch of live records to the traffic manager.
// Batches wait here, in the order handed, until the traffic manager takes them.
#include <cstddef>
#include <vector>

#include "feed/live_traffic_record.h"

namespace traffic {

struct HandedBatch {
    std::vector<feed::LiveTrafficRecord> records;
    int delay_s = 0;  // 0, 6, 12, 18, 24 for the first answer's snapshots, 30 afterwards
};

// Takes the records (the vector is emptied and keeps its capacity). Any thread.
void gf_updateFromTrafficRecords(std::vector<feed::LiveTrafficRecord>& records, int delay_s);

// The batches handed since the last call, oldest first.
std::vector<HandedBatch> gf_takeHandedBatches();

// At most this many batches wait; older ones are dropped (a minute of traffic).
inline constexpr std::size_t kMaxWaitingBatches = 32;

}  // namespace traffic

#include "traffic/feed_handover.h"

#include <mutex>
#include <utility>

namespace traffic {

namespace {
std::mutex g_handedMutex;
std::vector<HandedBatch> g_handedBatches;
}  // namespace

void gf_updateFromTrafficRecords(std::vector<feed::LiveTrafficRecord>& records, int delay_s) {
    HandedBatch batch{{records.begin(), records.end()}, delay_s};
    records.clear();
    std::lock_guard lock(g_handedMutex);
    if (g_handedBatches.size() >= kMaxWaitingBatches) g_handedBatches.erase(g_handedBatches.begin());
    g_handedBatches.push_back(std::move(batch));
}

std::vector<HandedBatch> gf_takeHandedBatches() {
    std::lock_guard lock(g_handedMutex);
    return std::exchange(g_handedBatches, {});
}

}  // namespace traffic

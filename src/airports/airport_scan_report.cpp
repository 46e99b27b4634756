/*
 * A thread-local pointer decides where a line goes: into that thread's buffer without a lock, or
 * into the shared list when it is null.
 */
#include "airports/airport_scan_report.h"

namespace airports {

std::vector<std::string> g_airportScanMessages;
std::mutex g_airportScanMessagesMutex;

namespace {
thread_local ScanReportBuffer* t_buffer = nullptr;
}

void lf_addAirportScanMessage(std::string text) {
    if (t_buffer) {
        t_buffer->add(std::move(text));
        return;
    }
    std::lock_guard lock(g_airportScanMessagesMutex);
    g_airportScanMessages.push_back(std::move(text));
}

void lf_addAirportScanMessages(std::vector<std::string>& lines) {
    std::lock_guard lock(g_airportScanMessagesMutex);
    for (std::string& line : lines) g_airportScanMessages.push_back(std::move(line));
    lines.clear();
}

// Buffers nest: each remembers the one it displaces, so they must end in reverse order on their
// own thread.
ScanReportBuffer::ScanReportBuffer() : previous_(t_buffer) { t_buffer = this; }
ScanReportBuffer::~ScanReportBuffer() { t_buffer = previous_; }

}  // namespace airports

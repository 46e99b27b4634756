#pragma once
// The report of the add-on airport scan (output/info/AirportsScanLog.txt): one list of lines
// under its own mutex, filled from every task of the scan. A task that holds a
// ScanReportBuffer collects its lines there instead; the scan appends each task's buffer in
// walk order, so the report reads file by file, the same for any number of workers.
#include <mutex>
#include <string>
#include <vector>

namespace airports {

extern std::vector<std::string> g_airportScanMessages;
extern std::mutex g_airportScanMessagesMutex;

// Appends a line to the calling thread's buffer, or to the report under its mutex.
void lf_addAirportScanMessage(std::string text);
// Appends lines to the report under its mutex.
void lf_addAirportScanMessages(std::vector<std::string>& lines);

// While it lives, the report lines of its thread go into it.
class ScanReportBuffer {
public:
    ScanReportBuffer();
    ~ScanReportBuffer();
    ScanReportBuffer(const ScanReportBuffer&) = delete;
    ScanReportBuffer& operator=(const ScanReportBuffer&) = delete;

    void add(std::string text) { lines_.push_back(std::move(text)); }
    std::vector<std::string> take() { return std::move(lines_); }

private:
    std::vector<std::string> lines_;
    ScanReportBuffer* previous_;
};

}  // namespace airports

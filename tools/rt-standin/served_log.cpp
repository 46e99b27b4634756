/*
 * Turns served aircraft states into replay lines and appends them to one file. gf_servedRecord
 * flattens an aircraft and its state into a record; write() takes a batch of such records, drops
 * repeats, tests each line by parsing it back and writes the rest together. One mutex covers the
 * file, the remembered times and the left-out tally.
 */
#include "served_log.h"

#include <cmath>
#include <stdexcept>
#include <string_view>

namespace standin {

namespace {
constexpr long long kRememberedFor_ms = 3'600'000;
}  // namespace

ReplayRecord gf_servedRecord(const ScenarioAircraft& aircraft, const AircraftState& state, double time_s) {
    ReplayRecord record;
    record.time_s = time_s;
    record.hexId = aircraft.hexId;
    record.callsign = aircraft.callsign;
    record.type = aircraft.type;
    record.lat_deg = state.lat_deg;
    record.lon_deg = state.lon_deg;
    // The pressure altitude, not alt_ft: 2999.6 ft is recorded as 3000.
    record.alt_ft = std::round(state.pressureAlt_ft);
    record.groundSpeed_kt = state.groundSpeed_kt;
    record.track_deg = state.track_deg;
    record.verticalRate_fpm = state.verticalRate_fpm;
    record.onGround = state.onGround;
    return record;
}

ServedRecordLog::ServedRecordLog(const std::string& path) : file_(path, std::ios::binary | std::ios::trunc) {
    if (!file_) throw std::runtime_error("cannot write " + path);
    file_ << kReplayHeader << '\n' << std::flush;
}

void ServedRecordLog::write(const std::vector<ReplayRecord>& records) {
    std::lock_guard lock(mutex_);
    std::string lines;
    for (const ReplayRecord& record : records) {
        // Whole milliseconds make the key, so 12.3451 s and 12.3454 s both become 12345 and count
        // as one record.
        const auto time_ms = std::llround(record.time_s * 1000.0);
        std::set<long long>& written = written_ms_[record.hexId];
        // The time is remembered before the line is tested, so a record that was left out is not
        // counted again when asked for again.
        if (!written.insert(time_ms).second) continue;
        // An answer looks back a few minutes at most (the buffered traffic): older times need no
        // remembering, so a day's run keeps a small set.
        written.erase(written.begin(), written.lower_bound(*written.rbegin() - kRememberedFor_ms));
        // Only what the replay reads back.
        std::string line = gf_replayLine(record);
        if (const ReplayDay day = gf_parseReplay(line); day.records != 1) {
            if (leftOut_++ == 0) {
                const std::string_view reason = std::string_view(day.firstRejection).substr(day.firstRejection.find(": ") + 2);
                firstLeftOut_ = std::string(reason) + " (" + record.callsign + " of " + record.hexId + ")";
            }
            continue;
        }
        lines += line;
        lines += '\n';
    }
    // A batch of repeats and rejects alone leaves the file untouched.
    if (lines.empty()) return;
    file_.write(lines.data(), static_cast<std::streamsize>(lines.size()));
    file_.flush();
}

std::size_t ServedRecordLog::leftOut() const {
    std::lock_guard lock(mutex_);
    return leftOut_;
}

std::string ServedRecordLog::firstLeftOut() const {
    std::lock_guard lock(mutex_);
    return firstLeftOut_;
}

}  // namespace standin

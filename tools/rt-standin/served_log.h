#pragma once
// The records the stand-in served, written as a replay file (replay.h tells the format) while it
// serves them: one line per aircraft and record, stamped with the record's time as served. The
// demo's trajectory check reads it to hold each aircraft to the track the feed gave it, and the
// file replays the same traffic again (rt-standin --replay).
#include <cstddef>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "replay.h"
#include "scenario.h"

namespace standin {

// The record of an aircraft as the service's live-traffic array carries it (the altitude the
// transponder reports, to the foot).
ReplayRecord gf_servedRecord(const ScenarioAircraft& aircraft, const AircraftState& state, double time_s);

class ServedRecordLog {
public:
    // Starts the file anew with its header line; throws std::runtime_error when it cannot be
    // written.
    explicit ServedRecordLog(const std::string& path);

    // The records of one answer. A record already written (the same aircraft at the same time,
    // asked for again) is left out. Written and flushed at once, in one piece: a stand-in that
    // is killed leaves whole lines. Called from the server's threads.
    // A record the replay could not read back (a callsign longer than 8 characters, say) is
    // left out, counted, and the first one's reason kept.
    void write(const std::vector<ReplayRecord>& records);
    std::size_t leftOut() const;
    // "callsign is not up to 8 letters, digits and spaces (ABCDEFGHIJ of 4ca7b3)": why the first
    // record left out was; empty when none was.
    std::string firstLeftOut() const;

private:
    mutable std::mutex mutex_;
    std::size_t leftOut_ = 0;
    std::string firstLeftOut_;
    std::ofstream file_;
    std::map<std::string, std::set<long long>> written_ms_;  // by hex id, the times written
};

}  // namespace standin

// The replay of a recorded day (rt-standin --replay): any bytes read as a day without a crash;
// every record kept lies within its ranges, its tracks are in time order, its line as the
// stand-in's served log writes it reads back as one record with the same callsign and type, and
// serving it at any time of the day makes a live-traffic array.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "fuzz_support.h"
#include "replay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const standin::ReplayDay day = standin::gf_parseReplay(fuzzsupport::asText(data, size));
    std::size_t records = 0;
    for (const auto& [hex, track] : day.tracks) {
        records += track.size();
        for (std::size_t i = 0; i < track.size(); ++i) {
            const standin::ReplayRecord& r = track[i];
            if (r.hexId != hex || hex.size() != 6 || std::fabs(r.lat_deg) > 90.0 || std::fabs(r.lon_deg) > 180.0 ||
                !std::isfinite(r.time_s) || (i > 0 && track[i - 1].time_s > r.time_s))
                std::abort();
            const standin::ReplayDay again = standin::gf_parseReplay(standin::gf_replayLine(r));
            if (again.records != 1 || again.tracks.begin()->second.front().callsign != r.callsign ||
                again.tracks.begin()->second.front().type != r.type)
                std::abort();
        }
        for (const double t : {day.firstTime_s - 1.0, day.firstTime_s, (day.firstTime_s + day.lastTime_s) / 2, day.lastTime_s + 30.0})
            if (const standin::ReplayRecord* r = standin::gf_replayRecordAt(track, t))
                (void)standin::gf_liveTrafficArray(standin::gf_replayAircraft(*r), standin::gf_replayState(*r), r->time_s);
    }
    if (records != day.records) std::abort();
    return 0;
}

#pragma once
// Where static parked aircraft go at the park airport: the aircraft the service reports as
// parked there now, then, up to the wanted share of the stands, the stands' learned options,
// searched back in time half hour by half hour. The result is g_staticPositions, from which
// the filler creates one aircraft at a time. With g_trafficMutex held.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/week_slot.h"
#include "feed/parked_traffic.h"

namespace traffic {

// A learned position found by the stand search.
struct FitCandidate {
    std::string airline;
    std::string type;
    std::uint32_t standNumber = 0;
    std::int32_t offset = 0;  // half hours back from now
    std::string registration;
    std::string callsign;
    std::string coupleCallsign;
    bool stays = false;
};

// Logs the current week slot ("... It is day 3 (Wednesday), 10.5 hours") and returns it.
core::WeekSlot lf_timeLine();

// Builds g_staticPositions from scratch. The parked traffic is fetched off the tick: the
// calculation ends when its answer is served (at once with an inline fetcher).
void lf_calculateStaticParking();

// The real fit, then the soft one; their positions are appended to g_staticPositions.
void lf_fitDriver(core::WeekSlot now, std::int64_t wanted, std::int64_t placed);
bool lf_fitStaticParking(core::WeekSlot now, bool soft, std::int64_t wanted, std::vector<FitCandidate>& found,
                         std::vector<FitCandidate>& chosen);
// At most one candidate per free stand at the slot `offset` half hours before now.
void lf_searchStands(core::WeekSlot now, bool soft, std::int32_t offset, std::vector<FitCandidate>& found,
                     const std::vector<FitCandidate>& chosen);
// One record of the parked traffic onto its stand.
void lf_placeParkTrafficAircraft(std::int64_t wanted, const feed::ParkedTrafficRecord& record);

// The taken, blocked and overlap-taken marks cleared; the reserved stand and the user's stand blocked.
void lf_resetStandMarks();
void lf_blockUserStands();
// The stand taken and the stands overlapping it overlap-taken.
void lf_markTaken(std::uint32_t standNumber);

// now minus the half hours, over midnight and the week's end.
core::WeekSlot lf_slotsBack(core::WeekSlot now, std::int32_t halfHours);
// a before b, Monday following Sunday.
bool lf_weekSlotBefore(core::WeekSlot a, core::WeekSlot b);

// Options the current calculation may not use (their aircraft flies now, or is placed
// elsewhere); never written to the stands, so the learned data keep them.
void lf_clearExcludedOptions();

// ---- The parked-traffic fetch, off the tick
using ParkedFetcher = std::function<feed::ParkedFetchResult(const feed::ParkedFetchRequest&)>;
// The fetcher (the service by default) and whether it runs inline (tests) or on a worker.
void gf_setParkedFetcher(ParkedFetcher fetcher, bool inlineRun);
// What runs when the fetch answers.
enum class FetchPurpose { Calculation, Adjustment, ParkedTrafficRedo };
void lf_startParkedFetch(FetchPurpose purpose);
// A fetch is on its way.
bool lf_parkedFetchPending();
// Each tick: a fetch that has answered is finished. Rethrows the fetch's system error.
void lf_serveParkedFetch();
// A pending fetch is forgotten (its worker ends on its own).
void lf_dropParkedFetch();

// The calculation's second half with the fetched records (ok false: no parked traffic).
void lf_finishStaticParking(const feed::ParkedFetchResult& fetched);

// The parking controls: disabled while a calculation runs (busy), enabled afterwards. Enabling
// them ends the parking work: "Airport parking:" is back in its normal colour, unless the work
// failed (g_parkingFailed).
void lf_disableParkingControls();
void lf_enableParkingControls();
// A calculation or an adjustment begins: "Airport parking:" is red until its aircraft are created.
void lf_showParkingUnderWay();

}  // namespace traffic

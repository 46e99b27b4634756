// The live-traffic requests of the traffic reader: the query box, the buffered first
// request, the regular request, and the hand-over of each batch to the traffic manager.
#include <fmt/format.h>

#include "core/errors.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/parameter_catalogue.h"
#include "core/parameter_registry.h"
#include "core/week_slot.h"
#include "feed/feed_steps.h"
#include "feed/rt_request.h"
#include "feed/rt_session.h"
#include "simlink/sim_events.h"
#include "simlink/user_aircraft.h"
#include "traffic/feed_handover.h"

namespace feed {

namespace {

constexpr int kBufferCount = 5;
constexpr int kBufferTime_s = 6;
constexpr int kRegularDelay_s = 30;

std::vector<platform::FormField> liveQuery(const RtTrafficClient& client, const std::string& guid) {
    const QueryBox box = client.liveBox();
    return {{"GUID", guid},
            {"top", fmt::format("{:.2F}", box.top)},
            {"bottom", fmt::format("{:.2F}", box.bottom)},
            {"left", fmt::format("{:.2F}", box.left)},
            {"right", fmt::format("{:.2F}", box.right)},
            {"querytype", "locationtraffic"},
            {"toffset", std::to_string(client.timeOffset_min.load())}};
}

LiveFilter currentFilter(const RtTrafficClient& client) {
    LiveFilter filter;
    filter.rangeCentre = client.rangeCentre();
    filter.range_nm = core::g_rtRangeNm.load();
    filter.qnh_hPa = client.qnh_hPa.load();
    if (auto park = client.parkAirport()) {
        filter.parkElevation_ft = park->elevation_ft;
        filter.parkAirport = park->position;
    }
    filter.blockCallsign = core::BLOCK_CALLSIGN.value();
    return filter;
}

// One member of an answer: parsed, filtered and, when kept, added to the batch.
void lf_processMember(RtTrafficClient& client, const nlohmann::json& member, const LiveFilter& filter) {
    LineEffects effects;
    try {
        std::optional<LiveTrafficRecord> record = processLine(member, filter, client.block, effects);
        if (record) client.liveRecords.push_back(std::move(*record));
    } catch (const nwk::SysErrorException&) {
        // a bad position or heading: the record is dropped without a word
    } catch (const std::exception& e) {
        core::g_logger.logf("exception in processLine: {}", e.what());
    }
    if (effects.recordTime_s) {
        client.feedTime_s = *effects.recordTime_s;
        core::g_feedDataTime = *effects.recordTime_s;
    }
    if (effects.reachedCollection && client.collectFlag.load()) client.collect(effects);
    if (effects.blockedHexId) {
        simlink::gf_postSimEvent({0, *effects.blockedHexId, 0, simlink::kCallsignBlocked, 0.0, 0.0});
    }
    if (!effects.statusLine.empty()) core::g_mainWindow.setStatusLine(effects.statusLine, true);
}

// Every aircraft of one object of the answer, in key order, then the hand-over.
void lf_processAircraftObject(RtTrafficClient& client, const nlohmann::json* aircraft, int delay_s,
                              traffic::BatchRoute route) {
    if (aircraft != nullptr && aircraft->is_object()) {
        const LiveFilter filter = currentFilter(client);
        for (const auto& [key, member] : aircraft->items()) {
            (void)key;
            if (!member.empty()) lf_processMember(client, member, filter);
        }
    }
    client.liveCount = static_cast<std::int64_t>(client.liveRecords.size());
    traffic::gf_updateFromTrafficRecords(client.liveRecords, delay_s, route);
}

bool isEmptyData(const nlohmann::json& answer) {
    const auto data = answer.find("data");
    return data == answer.end() || data->is_null() || (data->is_structured() && data->empty());
}

// The delay of the first answer's snapshot handed `counter`-th (0: buffer_4, the oldest): the
// regular answers' delay less the snapshot's age, 6 to 30 s, so that the first answer runs on
// the regular answers' clock. Handed 0 to 24 s on, the newest snapshot's records were due 24 s
// after their time and the regular answers' 30 s: the feed's clock took the first regular answer
// as 6 s late and started again, while the aircraft created from the first answer kept their
// records due 6 s early against the later ones; two arrivals on one runway lost their spacing,
// a departure rolling through an arrival that still rolled 110 m behind its records.
int lf_firstAnswerSnapshotDelay_s(int counter) {
    return kRegularDelay_s - kBufferTime_s * (kBufferCount - 1 - counter);
}

// The oldest snapshot fills the buffer its aircraft are created from; the others are matched.
void lf_processBuffer(RtTrafficClient& client, const nlohmann::json& data, int& counter, const std::string& name) {
    const auto buffer = data.is_object() ? data.find(name) : data.end();
    lf_processAircraftObject(client, buffer != data.end() ? &*buffer : nullptr,
                             lf_firstAnswerSnapshotDelay_s(counter),
                             counter == 0 ? traffic::BatchRoute::CreationBuffer : traffic::BatchRoute::Matching);
    ++counter;
}

void setServiceFault(bool fault) {
    core::g_mainWindow.serviceFault = fault;
    core::g_mainWindow.invalidateBand(core::kSourcesBand);
}

// A traffic request that found no service counts as a batch of none. The window tells of the
// outage once, not once a request: the RT lamp turns red, the reader lamps beside it stop
// saying "running with data" at once, and the warning (the reason in plain words; the
// library's text went to the log with the request's error line) stays until the service
// answers again.
void lf_noteOutage(RtTrafficClient& client, std::string_view reason) {
    client.liveCount = 0;
    if (client.outageShown.exchange(true)) return;
    setServiceFault(true);
    gf_updateReaderLamps();
    client.outageText = fmt::format("The traffic service cannot be reached ({}), trying again ...", reason);
    core::g_mainWindow.showWarning(client.outageText, true, core::MainWindow::WarningHold::UntilEnded);
}

void lf_noteServiceAnswered(RtTrafficClient& client) {
    if (!client.outageShown.exchange(false)) return;
    setServiceFault(false);
    core::g_mainWindow.endWarning(client.outageText);
    core::g_mainWindow.setStatusLine("The traffic service answers again", true);
}

// The answer of the buffered request: true in `result` when it held traffic.
void lf_readBufferedAnswer(RtTrafficClient& client, const ServiceAnswer& answer, int& status, bool& result) {
    if (answer.empty) {
        core::g_logger.logError("buffer traffic: empty content");
    } else if (answer.status == 200) {
        client.answered = true;
        client.trafficInterval_ms = gf_jsonIntervalOrDefault(answer.json, "rrl");
        client.collectFlag = true;
        if (!isEmptyData(answer.json)) {
            result = true;
            const nlohmann::json& data = answer.json["data"];
            int counter = 0;
            for (int k = kBufferCount - 1; k >= 0; --k) {
                lf_processBuffer(client, data, counter, fmt::format("buffer_{}", k));
            }
        }
    } else {
        status = answer.status;
        if (answer.status == 406) core::g_logger.logErrorf(" buffer traffic msg {}", gf_jsonText(answer.json, "message"));
    }
}

}  // namespace

bool lf_updateQueryBox(RtTrafficClient& client, const core::Position& user, double range_nm) {
    if (!core::gf_outsideTolerance(user)) return false;
    std::lock_guard lock(client.lastBoxMutex);
    if (std::abs(user.lat_deg - client.lastBoxPosition.lat_deg) < 0.00015 &&
        std::abs(user.lon_deg - client.lastBoxPosition.lon_deg) < 0.00015 && range_nm == client.lastBoxRange_nm)
        return false;
    client.lastBoxPosition = user;
    client.lastBoxRange_nm = range_nm;
    const double d_deg = range_nm * 1.852 / 111.2;
    const double dist_ft = range_nm * core::kFeetPerNm;
    QueryBox box;
    box.top = user.lat_deg + d_deg;
    box.bottom = user.lat_deg - d_deg;
    box.left = core::gf_destinationPoint(user, -core::kPi / 2.0, dist_ft).lon_deg;
    box.right = core::gf_destinationPoint(user, core::kPi / 2.0, dist_ft).lon_deg;
    client.setLiveBox(box);
    return true;
}

void gf_centreRangeOnUser() {
    const simlink::UserAircraftState user = simlink::gf_userAircraftState();
    g_rtTrafficClient.setRangeCentre({user.lat_deg, user.lon_deg});
}

void gf_updateQueryBox() {
    const simlink::UserAircraftState user = simlink::gf_userAircraftState();
    lf_updateQueryBox(g_rtTrafficClient, {user.lat_deg, user.lon_deg}, core::g_rtRangeNm.load());
}

bool lf_requestBufferedTraffic(RtTrafficClient& client, int& status) {
    bool result = false;
    const std::string guid = client.guid();
    if (!guid.empty()) {
        try {
            auto fields = liveQuery(client, guid);
            fields.push_back({"buffercount", std::to_string(kBufferCount)});
            fields.push_back({"buffertime", std::to_string(kBufferTime_s)});
            const ServiceAnswer answer = lf_requestRt(client, "/v4/traffic", fields, client.answerText);
            if (answer.noHandle) {
                core::g_logger.logError(kNoHandleLine);
            } else if (!answer.transferred) {
                if (!client.stop.isSet()) {
                    core::g_logger.logErrorf("{} buffer traffic code_t: {}", gf_nowTimeText(), answer.error);
                    lf_noteOutage(client, gf_unreachedReason(answer));
                }
            } else {
                lf_noteServiceAnswered(client);
                lf_readBufferedAnswer(client, answer, status, result);
            }
        } catch (const ServiceErrorPage& e) {
            core::g_logger.logErrorf("buffer traffic exception: {}", e.what());
            lf_noteOutage(client, gf_errorPageReason(e.httpStatus()));
        } catch (const std::exception& e) {
            core::g_logger.logErrorf("buffer traffic exception: {}", e.what());
        }
    }
    client.sleepFor(client.trafficInterval_ms.load());
    if (client.stop.isSet()) {
        status = kStatusStopped;
        return false;
    }
    return result;
}

bool lf_trafficPass(RtTrafficClient& client, int& status) {
    try {
        const ServiceAnswer answer = lf_requestRt(client, "/v4/traffic", liveQuery(client, client.guid()), client.answerText);
        if (answer.noHandle) {
            core::g_logger.logError(kNoHandleLine);
            return true;
        }
        if (!answer.transferred) {
            if (!client.stop.isSet()) {
                core::g_logger.logErrorf("{} curl traffic code_t: {}", gf_nowTimeText(), answer.error);
                lf_noteOutage(client, gf_unreachedReason(answer));
            }
            return true;
        }
        lf_noteServiceAnswered(client);
        if (answer.empty) {
            core::g_logger.logError("traffic receive: empty content");
            return true;
        }
        if (answer.status == 200) {
            client.answered = true;
            client.trafficInterval_ms = gf_jsonIntervalOrDefault(answer.json, "rrl");
            const auto data = answer.json.find("data");
            const bool hasData = data != answer.json.end() && !data->empty();
            lf_processAircraftObject(client, hasData ? &*data : nullptr, kRegularDelay_s, traffic::BatchRoute::Matching);
            return true;
        }
        if (answer.status == 406) {
            core::g_logger.logErrorf("curl traffic msg {}", gf_jsonText(answer.json, "message"));
            return true;
        }
        status = answer.status;
        client.failure = gf_describeFailedRequest("/v4/traffic", answer);
        return false;
    } catch (const ServiceErrorPage& e) {
        core::g_logger.logErrorf("traffic exception: {}", e.what());
        lf_noteOutage(client, gf_errorPageReason(e.httpStatus()));
        return true;
    } catch (const std::exception& e) {
        core::g_logger.logErrorf("traffic exception: {}", e.what());
        return true;
    }
}

bool gf_trafficAnswered() { return g_rtTrafficClient.answered.load(); }

CollectedTrafficIds gf_takeCollectedTrafficIds() { return g_rtTrafficClient.takeCollected(); }

bool lf_trafficLoop(RtTrafficClient& client, int& status) {
    if (!client.hasSession()) return false;
    if (!lf_requestBufferedTraffic(client, status) && !client.stop.isSet())
        core::g_logger.logErrorf("buffer failed {}", status);
    while (!client.stop.isSet()) {
        if (!lf_trafficPass(client, status)) break;
        if (client.stop.isSet()) break;
        client.sleepFor(client.trafficInterval_ms.load());
    }
    if (client.stop.isSet()) status = kStatusStopped;
    return false;
}

}  // namespace feed

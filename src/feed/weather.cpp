// The weather reader's requests: the nearest METAR station and the weather at the user's
// position, with the QNH published to the traffic client, the traffic manager and the window.
#include <cmath>

#include <fmt/format.h>

#include "core/log.h"
#include "core/main_window.h"
#include "feed/feed_steps.h"
#include "feed/qnh.h"
#include "feed/rt_request.h"
#include "feed/rt_session.h"
#include "simlink/user_aircraft.h"

namespace feed {

namespace {

// Position and altitude travel together because one pass uses a single reading for both of its
// requests.
struct UserPlace {
    core::Position position;
    double alt_ft = 0.0;
};

UserPlace userPlace() {
    // One call supplies all three values, so latitude, longitude and altitude come from the same
    // state.
    const simlink::UserAircraftState state = simlink::gf_userAircraftState();
    return {{state.lat_deg, state.lon_deg}, state.alt_ft};
}

// Hands a new QNH to each holder, then invalidates the band that shows it. The value left in
// client.qnh_hPa is what lf_requestWeather compares the next reading with.
void lf_publishQnh(RtWeatherClient& client, std::int32_t qnh_hPa) {
    core::MainWindow& window = core::g_mainWindow;
    // Only a lamp at 2 is changed here; other values stay as they are.
    if (window.weatherLamp.load() == 2) window.weatherLamp = 1;
    g_qnhHpa = qnh_hPa;
    window.qnh = qnh_hPa;
    g_rtTrafficClient.qnh_hPa = qnh_hPa;
    client.qnh_hPa = qnh_hPa;
    window.invalidateBand(core::kSourcesBand);
}

// The service cannot be reached: the weather of the last answer is no longer current, and the
// weather lamp says so at once. (Kept valid, it stayed green beside the red RT lamp for a
// whole outage.)
void lf_noteWeatherUnreached(RtWeatherClient& client) {
    // The flag is cleared before the lamps are recomputed, so that they already see the outage.
    client.weatherValid = false;
    gf_updateReaderLamps();
}

// The weather request of one pass. False ends the loop with `status`.
bool lf_requestWeather(RtWeatherClient& client, const UserPlace& user, bool& validThisPass, int& status) {
    // The altitude is sent as whole feet, cut off rather than rounded, and never negative: 2500.9
    // becomes 2500, while 0.7 and -12 become 0.
    const std::int64_t alt_ft = user.alt_ft < 1.0 ? 0 : static_cast<std::int64_t>(user.alt_ft);
    // metarStation was filled by lf_requestNearestMetar earlier in the same pass, so that request
    // has to succeed first.
    const ServiceAnswer answer = lf_requestRt(client, "/v4/weather",
                                              {{"GUID", client.guid()},
                                               {"querytype", "locwx"},
                                               {"toffset", std::to_string(client.timeOffset_min.load())},
                                               {"lat", fmt::format("{:.4F}", user.position.lat_deg)},
                                               {"lon", fmt::format("{:.4F}", user.position.lon_deg)},
                                               {"alt", std::to_string(alt_ft)},
                                               {"airports", client.metarStation}},
                                              client.answerText);
    // The checks run from "not sent" to "no answer" to "no content"; status and JSON are read only
    // after all three. Each of these exits returns true with validThisPass still false, so the
    // loop goes on but marks the weather as not valid.
    if (answer.noHandle) {
        core::g_logger.logError(kNoHandleLine);
        return true;
    }
    if (!answer.transferred) {
        // A transfer that fails after the stop request is part of shutting down, so it is neither
        // logged nor shown as an outage.
        if (!client.stop.isSet()) {
            core::g_logger.logErrorf("{} weather code_w: {}", gf_nowTimeText(), answer.error);
            lf_noteWeatherUnreached(client);
        }
        return true;
    }
    if (answer.empty) {
        core::g_logger.logError("Empty content?, no QNH to be found");
        return true;
    }
    if (answer.status == 200) {
        client.weatherInterval_ms = gf_jsonIntervalOrDefault(answer.json, "wrrl");
        // Set before the QNH is read: a 200 answer counts as valid weather even when it yields no
        // QNH to publish.
        validThisPass = true;
        const QnhReading reading = gf_readQnh(answer.json, client.answerText);
        if (!reading.errorLine.empty()) core::g_logger.logError(reading.errorLine);
        // An unchanged QNH is not published again, except the standard value, which is published
        // on every answer that carries it. With 1009 held, another 1009 does nothing and 1010 goes
        // out.
        if (reading.publish_hPa &&
            (*reading.publish_hPa != client.qnh_hPa.load() || *reading.publish_hPa == kStandardQnh_hPa))
            lf_publishQnh(client, *reading.publish_hPa);
        return true;
    }
    status = answer.status;
    // 406 and 500 are logged and tried again on the next pass; any other status here ends the loop
    // and leaves its description in client.failure.
    if (answer.status == 406 || answer.status == 500) {
        core::g_logger.logErrorf("{} json weather {}", answer.status, gf_jsonText(answer.json, "message"));
        return true;
    }
    client.failure = gf_describeFailedRequest("/v4/weather", answer);
    return false;
}

}  // namespace

// Returns true only when a station was stored, which lets the loop go on to the weather request.
// Without a GUID it returns at once, with no request, no wait and status untouched.
bool lf_requestNearestMetar(RtWeatherClient& client, const core::Position& user, int& status) {
    const std::string guid = client.guid();
    if (guid.empty()) return false;
    bool result = false;
    // Exceptions are caught here so that a failed request still reaches the wait at the end.
    try {
        const ServiceAnswer answer = lf_requestRt(client, "/v4/nearestmetar",
                                                  {{"GUID", guid},
                                                   {"toffset", std::to_string(client.timeOffset_min.load())},
                                                   {"lat", fmt::format("{:.4F}", user.lat_deg)},
                                                   {"lon", fmt::format("{:.4F}", user.lon_deg)}},
                                                  client.answerText);
        if (answer.noHandle) {
            // nothing was sent; the pass is skipped without a word
        } else if (!answer.transferred) {
            if (!client.stop.isSet()) {
                core::g_logger.logErrorf("{} nearestmetar code_w: {}", gf_nowTimeText(), answer.error);
                lf_noteWeatherUnreached(client);
            }
        } else if (answer.empty) {
            core::g_logger.logError("nearest metar: empty content");
        } else if (answer.status == 200) {
            // Cleared first, so a 200 answer without a usable station does not leave the previous
            // one behind.
            client.metarStation.clear();
            const auto data = answer.json.find("data");
            if (data != answer.json.end() && !data->empty()) {
                const nlohmann::json& first = data->at(0);  // an object here is a type error
                const std::string station = first.empty() ? std::string() : gf_jsonText(first, "ICAO");
                if (!station.empty()) {
                    client.metarStation = station;
                    // Provisional: the loop overwrites this with the result of the weather request
                    // that follows.
                    client.weatherValid = true;
                    result = true;
                }
            }
        } else {
            status = answer.status;
            client.failure = gf_describeFailedRequest("/v4/nearestmetar", answer);
            if (answer.status == 406 || answer.status == 500)
                core::g_logger.logErrorf("{} json nearestmetar {}", answer.status, gf_jsonText(answer.json, "message"));
        }
    } catch (const ServiceErrorPage& e) {
        // An error page counts as the service being unreached and clears the weather; the general
        // handler below only logs, for example when "data" has an unexpected type.
        core::g_logger.logErrorf("nearestmetar exception: {}", e.what());
        lf_noteWeatherUnreached(client);
    } catch (const std::exception& e) {
        core::g_logger.logErrorf("nearestmetar exception: {}", e.what());
    }
    // Spaces the station request from the weather request, and runs after failures too. The loop
    // waits once more at the end of a pass, so with an interval of 10000 ms a full pass takes at
    // least 20 seconds.
    if (!client.stop.isSet()) client.sleepFor(client.weatherInterval_ms.load());
    return result;
}

// Runs passes until a stop or a final refusal. The return value is false on every path; the reason
// for ending is in status.
bool lf_weatherLoop(RtWeatherClient& client, int& status) {
    if (!client.hasSession()) return false;
    while (!client.stop.isSet()) {
        try {
            const UserPlace user = userPlace();
            if (!lf_requestNearestMetar(client, user.position, status)) {
                // Only 400 and 401 end the loop from the station request; after other failures the
                // weather request is skipped and the next pass tries again.
                if (status == 400 || status == 401) break;
            } else {
                bool validThisPass = false;
                const bool goOn = lf_requestWeather(client, user, validThisPass, status);
                client.weatherValid = validThisPass;
                if (!goOn) break;
            }
        } catch (const std::exception& e) {
            core::g_logger.logErrorf("weather exception: {}", e.what());
        }
        if (client.stop.isSet()) break;
        client.sleepFor(client.weatherInterval_ms.load());
    }
    // A stop takes precedence over any status an earlier answer left behind.
    if (client.stop.isSet()) status = kStatusStopped;
    return false;
}

}  // namespace feed

#include "feed/rt_session.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include <fmt/format.h>

#include "core/errors.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/product.h"
#include "core/run_flags.h"
#include "core/version.h"
#include "core/week_slot.h"
#include "feed/feed_steps.h"
#include "feed/rt_request.h"

namespace feed {

namespace {

constexpr std::string_view kTwoSessionsText =
    "More than one RealTraffic session is not possible, do not run the RealTraffic app";
constexpr std::string_view kLoggingInText = "Logging in to the traffic service ...";

void setServiceConnected(bool connected) {
    core::g_mainWindow.serviceOn = connected;
    core::g_mainWindow.invalidateBand(core::kSourcesBand);
}

// The part of the login between the request and the sleep; true when a session opened.
//   {"status":200,"GUID":"8e1f0c52-...","server":"rtw-2","rrl":2000,"wrrl":2000}
bool lf_readLoginAnswer(RtWeatherClient& client, LoginRefusal& refusal) {
    const ServiceAnswer answer = lf_requestRt(
        client, "/v4/auth",
        {{"license", g_rtKey},
         {"software", fmt::format("{}_{}", core::kProductShortName, core::gf_versionToText(core::g_programVersion))}},
        client.secondAnswerText, RequestCancel::OnRunEnd);
    if (answer.noHandle) return false;
    if (!answer.transferred) {
        core::g_logger.logWarningf("{} Authentication code: {}", gf_nowTimeText(), answer.error);
        refusal.unreached = true;
        refusal.timedOut = answer.timedOut;
        refusal.transportError = answer.error;
        return false;
    }
    if (answer.empty) {
        core::g_logger.logError("Authentication failed: empty content");
        return false;
    }
    // A numeric status other than 200 refuses the login, whatever its value: a rejected key
    // must not show as connected. An answer without a numeric status is judged by its GUID.
    const auto statusMember = answer.json.find("status");
    if (statusMember != answer.json.end() && statusMember->is_number() && answer.status != 200) {
        refusal.status = answer.status;
        refusal.message = gf_jsonText(answer.json, "message");
        core::g_logger.logErrorf("Authentication failed, status: {} {}", answer.status, refusal.message);
        return false;
    }
    client.trafficInterval_ms = gf_jsonIntervalOrDefault(answer.json, "rrl");
    client.weatherInterval_ms = gf_jsonIntervalOrDefault(answer.json, "wrrl");
    const auto server = answer.json.find("server");
    const std::string serverText = server != answer.json.end() && server->is_string() ? server->get<std::string>() : "?";
    core::g_logger.logf("Authenticated at RT server \"{}\"", serverText);
    // Without a GUID there is no session: every later request would be refused with 401.
    const std::string guid = gf_jsonText(answer.json, "GUID");
    if (guid.empty()) {
        core::g_logger.logError("Authentication failed: the service sent no GUID");
        return false;
    }
    client.setGuid(guid);
    core::g_mainWindow.serviceText.set(serverText);
    setServiceConnected(true);
    return true;
}

}  // namespace

bool lf_requestLogin(RtWeatherClient& client, LoginRefusal& refusal) {
    try {
        return lf_readLoginAnswer(client, refusal);
    } catch (const ServiceErrorPage& e) {
        refusal.errorPageHttp = e.httpStatus();
        core::g_logger.logErrorf("Authentication failed: {}", e.what());
    } catch (const std::exception& e) {
        core::g_logger.logErrorf("authentication exception: {}", e.what());
        return client.hasSession();
    }
    return false;
}

bool lf_authenticate(RtWeatherClient& client, LoginRefusal& refusal) {
    const bool opened = lf_requestLogin(client, refusal);
    client.sleepFor(client.weatherInterval_ms.load());
    return opened;
}

bool lf_authenticate(RtWeatherClient& client, int& status) {
    LoginRefusal refusal;
    const bool opened = lf_authenticate(client, refusal);
    if (refusal.status != 0) status = refusal.status;
    return opened;
}

namespace {

// A refused key is mended in the key file: the window says which one.
void lf_showWhereTheKeyIs() {
    const std::filesystem::path keyFile = gf_rtKeyFilePath();
    if (!keyFile.empty()) core::g_mainWindow.setErrorHint(fmt::format("Your key is read from {}", keyFile.string()));
}

// A login that got no answer at all ends the run with that said, rather than with readers
// that start without a session and stop at once. A login the end of the run cancelled is
// no failure.
void lf_throwForUnansweredLogin(const LoginRefusal& refusal) {
    if (!refusal.unreached || core::gf_runEnding()) return;
    if (refusal.timedOut)
        throw nwk::UserErrorException(
            kLoginTimedOutCode,
            fmt::format("The login to the traffic service timed out: no answer within {} s",
                        std::chrono::duration_cast<std::chrono::seconds>(kServiceTimeouts.total).count()));
    throw nwk::UserErrorException(kLoginUnreachedCode,
                                  fmt::format("The traffic service could not be reached to log in: {}",
                                              refusal.transportError));
}

}  // namespace

namespace {

// "Logging in to the traffic service ..." for as long as the login waits for its answer (a
// held-back login takes up to its time limit): routine lines of the simulator link meanwhile do
// not hide it, but it is progress, not a warning, and waits behind one (the scan's invalid
// aircraft.cfg files, say).
class LoginProgressLine {
public:
    LoginProgressLine() { core::g_mainWindow.showProgress(kLoggingInText); }
    ~LoginProgressLine() { end(); }
    LoginProgressLine(const LoginProgressLine&) = delete;
    LoginProgressLine& operator=(const LoginProgressLine&) = delete;
    void end() { core::g_mainWindow.endProgress(kLoggingInText); }
};

}  // namespace

void gf_loginToRt() {
    LoginRefusal refusal;
    bool opened = false;
    {
        LoginProgressLine progress;
        opened = lf_requestLogin(g_rtWeatherClient, refusal);
        progress.end();
        // The line changes with the answer, not after the pause that follows it: the RT lamp
        // and the server's name already tell of the session.
        if (opened) core::g_mainWindow.clearStatusLine();
    }
    g_rtWeatherClient.sleepFor(g_rtWeatherClient.weatherInterval_ms.load());
    g_rtTrafficClient.setGuid(g_rtWeatherClient.guid());  // no session left over from before
    if (!opened) {
        const int status = refusal.status;
        if (status == 405) {
            core::g_mainWindow.setStatusLine(kTwoSessionsText, true);
            g_rtWeatherClient.sleepFor(std::chrono::seconds(10));
            throw nwk::UserErrorException(405, std::string(kTwoSessionsText));
        }
        if (status == 500) throw nwk::SysErrorException(500, "No RT database connection");
        // Anything else the service said against the login (a wrong key, mostly) ends the
        // run with the service's own reason in front of the user, not with a reader error.
        if (status != 0) {
            lf_showWhereTheKeyIs();
            const std::string reason = refusal.message.empty() ? fmt::format("status {}", status)
                                                               : fmt::format("{} (status {})", refusal.message, status);
            throw nwk::UserErrorException(kLoginRefusedCode, fmt::format("The traffic service refused the login: {}", reason));
        }
        if (refusal.errorPageHttp != 0)
            throw nwk::UserErrorException(
                kLoginErrorPageCode,
                fmt::format("At login, the traffic service answered with an error page (HTTP {}), not with its data",
                            refusal.errorPageHttp));
        lf_throwForUnansweredLogin(refusal);
    }
}

bool gf_hasSession() { return g_rtWeatherClient.hasSession(); }

bool gf_weatherAnswered() { return core::g_mainWindow.qnh.load() != 0; }

void gf_deauthenticate() {
    RtTrafficClient& client = g_rtTrafficClient;
    const std::string guid = client.guid();
    if (guid.empty()) return;
    try {
        // A local answer text: a reader that has not left its request yet keeps its own.
        std::string answerText;
        const ServiceAnswer answer = lf_requestRt(client, "/v4/deauth", {{"GUID", guid}}, answerText, RequestCancel::Never, kLogoutTimeouts);
        if (answer.noHandle) return;
        if (!answer.transferred) {
            core::g_logger.logf("{} Deauthentication code: {}", gf_nowTimeText(), answer.error);
        } else if (answer.status == 200) {
            setServiceConnected(false);
            client.setGuid({});
            core::g_logger.logf("{} RT server \"{}\"", gf_jsonText(answer.json, "message"),
                                gf_jsonText(answer.json, "server"));
        } else {
            core::g_logger.logErrorf("Deauthentication failed, status: {}", answer.empty ? 0 : answer.status);
        }
    } catch (const std::exception& e) {
        core::g_logger.logErrorf("deauthentication exception: {} ", e.what());
    }
}

void gf_resetTrafficFeed() {
    // An outage told of in this run is no warning of the next.
    if (g_rtTrafficClient.outageShown.load()) core::g_mainWindow.endWarning(g_rtTrafficClient.outageText);
    g_rtTrafficClient.resetFeed();
    g_rtWeatherClient.resetWeather();
    core::g_feedDataTime = 0.0;  // the next run waits for its own first traffic
}

void lf_logConnected(std::string_view threadName) { core::g_logger.logIndented(fmt::format("{} connected", threadName)); }

void gf_updateReaderLamps() {
    core::MainWindow& window = core::g_mainWindow;
    if (!window.serviceOn.load()) return;
    bool changed = false;
    const bool weatherValid = g_rtWeatherClient.weatherValid.load();
    if (!weatherValid && g_rtWeatherClient.weatherLampShown.load()) {
        window.weatherLamp = 2;
        g_rtWeatherClient.weatherLampShown = false;
        changed = true;
    } else if (weatherValid && !g_rtWeatherClient.weatherLampShown.load()) {
        g_rtWeatherClient.weatherLampShown = true;
        window.weatherLamp = 1;
        changed = true;
    }
    const bool hasTraffic = g_rtTrafficClient.liveCount.load() >= 1;
    if (!hasTraffic && g_rtTrafficClient.trafficLampShown.load()) {
        window.trafficLamp = 2;
        g_rtTrafficClient.trafficLampShown = false;
        changed = true;
    } else if (hasTraffic && !g_rtTrafficClient.trafficLampShown.load()) {
        g_rtTrafficClient.trafficLampShown = true;
        window.trafficLamp = 1;
        changed = true;
    }
    if (changed) window.invalidateBand(core::kSourcesBand);
}

}  // namespace feed

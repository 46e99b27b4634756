// The two reader threads, "Weather Reader" and "Traffic Reader".
#include <atomic>
#include <thread>

#include <fmt/format.h>

#include "core/log.h"
#include "core/main_window.h"
#include "core/product.h"
#include "core/reader_stopped.h"
#include "core/run_flags.h"
#include "feed/feed_steps.h"
#include "feed/rt_session.h"

namespace feed {

namespace {

struct ReaderKind {
    std::string_view name;
    std::string_view prefix;  // of its error lines: "Weather" or "Traffic"
    RtClient& client;
    RtClient& other;
    std::atomic<std::int32_t>& lamp;
    bool (*loop)(RtClient&, int&);
};

bool weatherLoop(RtClient& client, int& status) { return lf_weatherLoop(static_cast<RtWeatherClient&>(client), status); }
bool trafficLoop(RtClient& client, int& status) { return lf_trafficLoop(static_cast<RtTrafficClient&>(client), status); }

void setLamp(std::atomic<std::int32_t>& lamp, std::int32_t code) {
    lamp = code;
    core::g_mainWindow.invalidateBand(core::kSourcesBand);
}

// Readers whose body has not returned yet: the logout waits for them.
std::atomic<int> g_runningReaders{0};

struct RunningReader {
    RunningReader() { g_runningReaders.fetch_add(1); }
    ~RunningReader() { g_runningReaders.fetch_sub(1); }
    RunningReader(const RunningReader&) = delete;
    RunningReader& operator=(const RunningReader&) = delete;
};

// What the window says of a reader that stopped with `status`.
std::string lf_stopReason(const ReaderKind& reader, int status) {
    if (status == 401)
        return fmt::format("re-authentication to RT API is needed, restart {}", core::kProductShortName);
    if (!reader.client.failure.empty()) return reader.client.failure;
    if (!reader.client.hasSession()) return "there is no session with the traffic service";
    return fmt::format("{} RT API error: {}", reader.prefix, status);
}

void runReader(const ReaderKind& reader) {
    RunningReader running;
    core::CountedThread counted;
    int status = 0;
    reader.client.failure.clear();
    // Only a reader with a session is connected: one without ends at once.
    if (reader.client.hasSession()) lf_logConnected(reader.name);
    setLamp(reader.lamp, 1);
    try {
        reader.loop(reader.client, status);
        setLamp(reader.lamp, 3);
        if (status == 401) {
            core::g_logger.logErrorf("re-authentication to RT API is needed, restart {}", core::kProductShortName);
        } else if (status == 400) {
            core::g_logger.logErrorf("{} RT API: parameter fault", reader.prefix);
        } else if (status != kStatusStopped) {
            core::g_logger.logErrorf("{} RT API error: {}", reader.prefix, status);
        }
    } catch (const std::exception& e) {
        core::g_logger.logErrorf("{} RT API exception: {}", reader.prefix, e.what());
        core::gf_reportReaderStopped(reader.name, e.what(), false);
        if (status == kStatusStopped) return;
        reader.other.stop.request();
        return;
    }
    if (status == kStatusStopped) return;
    reader.other.stop.request();
    core::gf_reportReaderStopped(reader.name, lf_stopReason(reader, status), status == 401);
}

ReaderKind weatherReader() {
    return {"Weather Reader", "Weather", g_rtWeatherClient, g_rtTrafficClient, core::g_mainWindow.weatherLamp, &weatherLoop};
}
ReaderKind trafficReader() {
    return {"Traffic Reader", "Traffic", g_rtTrafficClient, g_rtWeatherClient, core::g_mainWindow.trafficLamp, &trafficLoop};
}

std::mutex g_readerThreadsMutex;
std::jthread g_weatherThread;
std::jthread g_trafficThread;

// A std::stop_token stop (thread object destroyed, process end) stops the client too.
void startReader(std::jthread& thread, ReaderKind (*kind)()) {
    std::lock_guard lock(g_readerThreadsMutex);
    if (thread.joinable()) {
        // A stop raised before (by the other reader, by the exit) must outlive this join.
        StopRequest& stop = kind().client.stop;
        const bool stoppedBefore = stop.isSet();
        stop.request();
        thread.join();
        if (!stoppedBefore) stop.clear();
    }
    thread = std::jthread([kind](std::stop_token token) {
        const ReaderKind reader = kind();
        std::stop_callback onStop(token, [&reader] { reader.client.stop.request(); });
        runReader(reader);
    });
}

}  // namespace

void lf_weatherReader() { runReader(weatherReader()); }
void lf_trafficReader() { runReader(trafficReader()); }

void gf_startWeatherReader() { startReader(g_weatherThread, &weatherReader); }

void gf_startTrafficReader() {
    // The centre first: a record that arrives before it is set would be measured from 0°N 0°E.
    gf_centreRangeOnUser();
    startReader(g_trafficThread, &trafficReader);
}

void gf_stopReaders() {
    g_rtWeatherClient.stop.request();
    g_rtTrafficClient.stop.request();
}

bool gf_readersRunning() { return g_runningReaders.load() > 0; }

void gf_joinReaders() {
    std::lock_guard lock(g_readerThreadsMutex);
    if (g_weatherThread.joinable()) g_weatherThread.join();
    if (g_trafficThread.joinable()) g_trafficThread.join();
}

}  // namespace feed

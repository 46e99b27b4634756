// How long a close waits for a login the traffic service holds back: from the close
// to the login's return, in real time (the stand-in answers only after minutes).
#include <chrono>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "core/run_flags.h"
#include "feed/rt_client.h"
#include "feed/rt_session.h"
#include "platform/net/http_client.h"
#include "rt_standin.h"

namespace {

void BM_StopDuringHeldBackLogin(benchmark::State& state) {
    platform::gf_initNetwork();
    standin::RtStandIn service(standin::Scenario{});
    standin::ScriptedAnswer held;
    held.delay = std::chrono::minutes(10);
    service.answerAlways("/v4/auth", held);
    service.start();
    feed::gf_setRtServiceHost(service.baseUrl());
    feed::g_rtKey = "bench-key";
    for (auto _ : state) {
        feed::gf_resetTrafficFeed();
        core::g_stopRequested = false;
        const std::size_t before = service.count("/v4/auth");
        std::chrono::steady_clock::time_point stoppedAt;
        std::thread login([] {
            try {
                feed::gf_loginToRt();
            } catch (const std::exception&) {
            }
        });
        while (service.count("/v4/auth") == before) std::this_thread::yield();
        stoppedAt = std::chrono::steady_clock::now();
        core::g_stopRequested = true;  // the close button, then the exit's stop of the readers
        feed::gf_stopReaders();
        login.join();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - stoppedAt).count());
    }
    feed::gf_setRtServiceHost("");
    feed::g_rtKey.clear();
    feed::gf_resetTrafficFeed();
    core::g_stopRequested = false;
    service.stop();
}
BENCHMARK(BM_StopDuringHeldBackLogin)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

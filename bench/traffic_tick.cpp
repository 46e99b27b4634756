// The traffic tick with N live aircraft in the simulator (goal at 300: p99 below 250 µs, a
// fortieth of the tick's 10 ms). Each aircraft flies a straight track; every 200 ticks the
// feed hands over one new record per aircraft (delay 30), so the matching, the sample steps,
// the in-range answers and the releases all happen at their natural rate. The simulator link
// is a stand-in that takes the swapped positions; nothing is logged.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <fmt/format.h>

#include "catalogue/dbase.h"
#include "core/log.h"
#include "feed/live_traffic_record.h"
#include "simlink/sim_connection.h"
#include "simlink/sim_events.h"
#include "simlink/sim_queues.h"
#include "traffic/feed_handover.h"
#include "traffic/traffic_services.h"
#include "traffic/traffic_state.h"

namespace {

constexpr double kSpeed_kt = 450.0;
constexpr double kStep_s = 2.0;  // between two records of one aircraft

feed::LiveTrafficRecord lf_record(std::uint32_t i, int step) {
    feed::LiveTrafficRecord record;
    record.hexId = 0x400000 + i;
    record.callsign = fmt::format("BEN{}", i);
    record.model = "B738";
    record.recordTime_s = 1000.0 + kStep_s * step;
    record.lat_deg = 51.0 + 0.01 * (i % 30);
    record.lon_deg = 3.0 + 0.01 * (i / 30) + kSpeed_kt * kStep_s * step / 3600.0 / 60.0 / 0.62;
    record.alt_ft = 12000.0 + 100.0 * (i % 50);
    record.groundSpeed_kt = kSpeed_kt;
    record.track_deg = 90.0;
    record.airborne = true;
    return record;
}

// N aircraft in the simulator, each with a track of 15 samples ahead.
void lf_fillTraffic(std::uint32_t count) {
    traffic::gf_resetTrafficState();
    traffic::gf_initTrafficState();
    catalogue::g_validModels = {"B738"};
    catalogue::g_largeTypes = {"B738"};
    std::vector<feed::LiveTrafficRecord> first;
    for (std::uint32_t i = 0; i < count; ++i) first.push_back(lf_record(i, 0));
    traffic::gf_updateFromTrafficRecords(first, 30, traffic::BatchRoute::Matching);
    traffic::gf_trafficSimTick();
    std::lock_guard lock(traffic::g_trafficMutex);
    for (auto& aircraft : traffic::g_liveAircraft) {
        aircraft.state = traffic::StateInSim;
        aircraft.setPhase(traffic::PhaseAirborne);
        aircraft.objectId = aircraft.hexId - 0x400000 + 10;
        aircraft.liveryTitle = "Airliner 737-800 Bench";
        const std::uint32_t i = aircraft.hexId - 0x400000;
        aircraft.samples.clear();
        for (int step = 0; step < 15; ++step) {
            traffic::TrackSample sample = traffic::TrackSample::from(lf_record(i, step));
            sample.dueTick = traffic::g_trafficTickCount.load() + 200 * step + static_cast<std::int32_t>(i % 200);
            aircraft.samples.push_back(sample);
        }
        aircraft.lastUpdateTime_s = lf_record(i, 14).recordTime_s;
    }
}

// Every 20 ticks the simulator answers the in-range poll with one event per aircraft.
void lf_answerInRange(std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i)
        simlink::gf_postSimEvent({i + 10, 0, 0, simlink::kInRange, 100.0, 12000.0});
}

void BM_TrafficTick(benchmark::State& state) {
    const auto count = static_cast<std::uint32_t>(state.range(0));
    simlink::g_simRequestsStopped.store(true);  // no simulator behind the link
    lf_fillTraffic(count);
    std::vector<double> ticks_us;
    ticks_us.reserve(70000);
    int step = 15;
    for (auto _ : state) {
        const std::int32_t tick = traffic::g_trafficTickCount.load();
        if (tick % 200 == 0) {
            std::vector<feed::LiveTrafficRecord> batch;
            for (std::uint32_t i = 0; i < count; ++i) batch.push_back(lf_record(i, step));
            ++step;
            traffic::gf_updateFromTrafficRecords(batch, 30, traffic::BatchRoute::Matching);
        }
        if (tick % 20 == 0) lf_answerInRange(count);
        const auto start = std::chrono::steady_clock::now();
        traffic::gf_trafficSimTick();
        const auto end = std::chrono::steady_clock::now();
        const double elapsed_us = std::chrono::duration<double, std::micro>(end - start).count();
        state.SetIterationTime(elapsed_us / 1e6);
        ticks_us.push_back(elapsed_us);
        {
            // The link sends what was swapped in.
            std::lock_guard lock(simlink::g_simQueueMutex);
            simlink::g_positionUpdates->clear();
            simlink::g_removeObjectQueue.clear();
            simlink::g_createQueue.clear();
            simlink::g_clientEventQueue.clear();
        }
    }
    std::sort(ticks_us.begin(), ticks_us.end());
    auto percentile = [&](double p) {
        return ticks_us.empty() ? 0.0 : ticks_us[static_cast<std::size_t>(p * (ticks_us.size() - 1))];
    };
    state.counters["p50_us"] = percentile(0.50);
    state.counters["p90_us"] = percentile(0.90);
    state.counters["p99_us"] = percentile(0.99);
    state.counters["p999_us"] = percentile(0.999);
    state.counters["max_us"] = ticks_us.empty() ? 0.0 : ticks_us.back();
    std::size_t inSim = 0;
    {
        std::lock_guard lock(traffic::g_trafficMutex);
        for (const auto& a : traffic::g_liveAircraft) inSim += a.state == traffic::StateInSim;
    }
    state.counters["in_sim_at_end"] = static_cast<double>(inSim);
    traffic::gf_resetTrafficState();
    simlink::g_simRequestsStopped.store(false);
}
BENCHMARK(BM_TrafficTick)->Arg(50)->Arg(300)->Arg(1000)->Iterations(60000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

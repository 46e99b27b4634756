// One simulator frame of the link with a full sky: the positions of every live aircraft and
// the in-range answers, through the simulator layer.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/simconnect/simulated_simulator.h"
#include "simlink/ids.h"
#include "simlink/link_host.h"
#include "simlink/sim_connection.h"
#include "simlink/sim_events.h"
#include "simlink/sim_queues.h"
#include "simlink/user_aircraft.h"

namespace {

// Owns one simulated session for the length of a benchmark. The connection handle and the
// installed simulator are global, so only one of these may exist at a time.
struct ConnectedSky {
    std::shared_ptr<platform::SimulatedSimulator> sim = std::make_shared<platform::SimulatedSimulator>();
    std::vector<DWORD> aircraft;

    explicit ConnectedSky(int count) {
        // Empty callbacks keep user interface work out of the measurement.
        simlink::gf_linkHost().repaintSources = [] {};
        simlink::gf_linkHost().setStatusLine = [](std::string_view) {};
        sim->updateUser([](platform::SimObjectState& u) {
            u.lat_deg = 50;
            u.lon_deg = 8;
        });
        // Installed and started before the connection is opened, so that the open call finds a
        // running simulator.
        platform::gf_installSimulator(sim);
        sim->start();
        sim->setFlightRunning(true);
        SimConnect_Open(&simlink::g_simConnect, "Vurn", nullptr, 0, nullptr, 0);
        simlink::lf_setupSimConnect();
        // The aircraft stand in a line northwards, about 111 m apart. With 300 of them the last is
        // some 33 km from the user.
        for (int i = 0; i < count; ++i)
            aircraft.push_back(sim->addForeignAircraft("Jet", "T" + std::to_string(i), 50 + i * 1e-3, 8, 3000));
        sim->setTrackLimit(16);
        dispatch();
    }
    // Undoes the constructor in reverse: the connection is closed while its simulator is still
    // installed, and the global handle is cleared so that no stale one remains.
    ~ConnectedSky() {
        SimConnect_Close(simlink::g_simConnect);
        simlink::g_simConnect = nullptr;
        platform::gf_installSimulator(nullptr);
    }
    void dispatch() { SimConnect_CallDispatch(simlink::g_simConnect, simlink::lf_dispatch, nullptr); }
};

void BM_FrameWithPositions(benchmark::State& state) {
    ConnectedSky sky(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        {
            // The inner block releases the queue mutex before the frame step and the dispatch,
            // which therefore run without it.
            std::lock_guard lock(simlink::g_simQueueMutex);
            for (DWORD id : sky.aircraft) simlink::g_positionUpdates->push_back({{50, 8, 0, 0, 1, 3000, 0, 250}, id});
        }
        sky.sim->stepFrames(1);
        sky.dispatch();
    }
    // One item is one aircraft, so the rate is in aircraft per second while the time per iteration
    // is that of a whole frame.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithPositions)->Arg(50)->Arg(300);

void BM_InRangeAnswers(benchmark::State& state) {
    ConnectedSky sky(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        {
            std::lock_guard lock(simlink::g_simQueueMutex);
            // The radius is in metres. At 195.2 km it takes in the whole line of aircraft, so the
            // request covers all of them.
            SimConnect_RequestDataOnSimObjectType(simlink::g_simConnect, simlink::kReqAircraftInRange,
                                                  simlink::kDefInRange, 195200, SIMCONNECT_SIMOBJECT_TYPE_AIRCRAFT);
        }
        sky.dispatch();
        // Taken in each iteration, so that the events of one request are not left for the next.
        benchmark::DoNotOptimize(simlink::gf_takeSimEvents());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InRangeAnswers)->Arg(300);

}  // namespace

// The threads that meet the traffic manager at once: the reader hands batches over, the
// simulator link posts events, the window removes aircraft and asks for callsigns, while
// the main loop ticks. Run under ThreadSanitizer this finds any access to the aircraft
// lists outside their lock; without it the lists must still come out consistent.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <iterator>

#include <pugixml.hpp>

#include "airports/park_airport.h"
#include "airports/stand_list.h"
#include "core/exit_request.h"
#include "core/parameter_catalogue.h"
#include "core/run_flags.h"
#include "traffic/static_parking.h"
#include "traffic_fixture.h"

namespace traffictest {
namespace {

TEST_F(TrafficTest, ReaderLinkAndWindowMeetTheTickWithoutARace) {
    constexpr int kTicks = 3000;
    std::atomic<int> finished{0};

    std::jthread reader([&] {
        for (int batch = 0; batch < 150; ++batch) {
            std::vector<feed::LiveTrafficRecord> records;
            for (std::uint32_t i = 0; i < 40; ++i)
                records.push_back(gf_record({.hexId = 0x400000 + i,
                                             .callsign = fmt::format("KLM{}", i),
                                             .time_s = 1000.0 + 2.0 * batch,
                                             .lat_deg = 52.0 + 0.001 * batch,
                                             .lon_deg = 4.0 + 0.01 * i}));
            traffic::gf_updateFromTrafficRecords(
                records, batch % 3 == 0 ? 0 : 1,
                batch % 3 == 0 ? traffic::BatchRoute::CreationBuffer : traffic::BatchRoute::Matching);
            std::this_thread::yield();
        }
        ++finished;
    });
    std::jthread linkThread([&] {
        for (std::uint32_t n = 0; n < 3000; ++n) {
            simlink::gf_postSimEvent({1000 + n % 40, 0x400000 + n % 40, 0, n % 7, 100.0, 5.0});
            std::this_thread::yield();
        }
        ++finished;
    });
    std::jthread window([&] {
        for (int n = 0; n < 1000; ++n) {
            core::CALLSIGN_2_OBJECTID.setValue(fmt::format("KLM{}", n % 40));
            traffic::gf_reportCallsignQuery();
            traffic::gf_blockCallsign(fmt::format("KLM{}", n % 40));
            traffic::gf_dropPendingLiveCreatesOf(fmt::format("KLM{}", (n + 7) % 40));
            traffic::gf_syncLiveCount();
            traffic::gf_setTrafficBuffering(n % 2 == 0);
            std::this_thread::yield();
        }
        ++finished;
    });

    // The tick runs on until every other thread has done its share.
    for (int t = 0; t < kTicks || finished.load() < 3; ++t) traffic::gf_trafficSimTick();
    reader.join();
    linkThread.join();
    window.join();

    // Refused creations may have ended the run on the way.
    core::g_exitRequested.store(false);
    core::g_exitCode.store(core::kExitNotYetSet);
    std::lock_guard lock(traffic::g_trafficMutex);
    std::set<std::uint32_t> addresses;
    for (const auto& aircraft : traffic::g_liveAircraft) {
        EXPECT_TRUE(addresses.insert(aircraft.hexId).second) << "one aircraft per address";
        EXPECT_LE(aircraft.samples.size(), traffic::kMaxTrackSamples);
    }
}

// The exit saves the park airport's learned data while a tick that outlived the exit's wait
// may still run: the save erases the options that were not learned from the stands in place,
// and the parking adjustment numbers them again.
TEST_F(TrafficTest, TheExitsSaveMeetsTheParkingWithoutARace) {
    testsupport::WorkingFolder folder;
    traffic::gf_setParkedFetcher([](const feed::ParkedFetchRequest&) { return feed::ParkedFetchResult{true, {}}; },
                                 true);
    airports::g_parkAirportCode = "EHAM";
    airports::g_parkAirportPublisher = "stock";
    airports::g_parkAirportFilePath = "airports/archive/stock/EHAM.xml";
    for (int i = 0; i < 8; ++i) {
        airports::Stand stand("S" + std::to_string(i), {}, 52.30 + 0.001 * i, 4.76, 0.0, 30.0, false, false, false);
        for (int n = 0; n < 50; ++n) {
            airports::StandOption o;
            o.airline = "KLM";
            o.type = "B738";
            o.registration = fmt::format("PH-{:03}", n);
            o.day = 1 + n % 7;
            o.hours.set(static_cast<std::size_t>(n % 48));
            o.open = n % 2 == 0;
            o.number = static_cast<std::uint32_t>(n + 1);
            stand.options.push_back(o);
        }
        airports::g_stands.push_back(std::move(stand));
        airports::g_stands.back().number = static_cast<std::uint32_t>(i + 1);
    }
    airports::g_parkAirportActive = true;
    airports::g_parkAirportUpdateCount = 1;

    std::atomic<bool> saved{false};
    std::jthread exitThread([&] {
        traffic::gf_stopParkAirportAtExit();
        saved = true;
    });
    for (int n = 0; n < 50 || !saved.load(); ++n) traffic::gf_adjustParking(0);
    exitThread.join();

    EXPECT_FALSE(airports::g_parkAirportActive.load());
    pugi::xml_document learned;
    ASSERT_TRUE(learned.load_file("airports/learned/stock/EHAM.xml"));
    for (const pugi::xml_node parkpos : learned.child("parkpositions").children("parkpos"))
        EXPECT_EQ(std::distance(parkpos.children("opt").begin(), parkpos.children("opt").end()), 25);
    traffic::gf_setParkedFetcher(nullptr, false);
    airports::g_stands.clear();
    airports::g_parkAirportCode.clear();
    airports::g_parkAirportFilePath.clear();
}

}  // namespace
}  // namespace traffictest

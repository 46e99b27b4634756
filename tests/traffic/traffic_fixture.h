/*
 * Gives each test a known start for the program's global state (logger, run flags, catalogue,
 * traffic lists, link queues) and clears it again afterwards. Records go from a RecordSpec through
 * gf_record and hand() into the traffic manager; tick() and tickTo() then advance it, and tests
 * read the outcome from the globals, the link's queues or logText(). Because that state is shared
 * by the whole process, a derived fixture calls the base SetUp before adding its own and the base
 * TearDown after undoing it.
 */
#pragma once
// The traffic manager on a clean state with a small catalogue, and helpers that build feed
// records. Tests drive the tick themselves; nothing waits for a clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/dbase.h"
#include "catalogue/livery_data.h"
#include "catalogue/livery_matching.h"
#include "catalogue/model_fixes.h"
#include "catalogue/regcode_tables.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/thread_random.h"
#include "feed/live_traffic_record.h"
#include "simlink/sim_connection.h"
#include "simlink/sim_events.h"
#include "simlink/sim_queues.h"
#include "support/parameter_sandbox.h"
#include "support/run_flags.h"
#include "support/temp_folder.h"
#include "support/working_folder.h"
#include "traffic/feed_handover.h"
#include "traffic/traffic_services.h"
#include "traffic/traffic_state.h"

namespace traffictest {

// Tests name just the fields that matter to them; the defaults describe an airborne B738 at 12000
// ft flying east at 300 kt. Callers use designated initialisers, which must follow declaration
// order, so moving a field breaks them.
struct RecordSpec {
    std::uint32_t hexId = 0x484000;
    std::string callsign = "KLM1234";
    std::string model = "B738";
    double time_s = 1000.0;
    double lat_deg = 52.40;
    double lon_deg = 4.70;
    double alt_ft = 12000.0;
    double speed_kt = 300.0;
    double track_deg = 90.0;
    bool airborne = true;
    std::string registration = "";
    std::string origin = "EHAM";
    std::string destination = "EGLL";
};

// Copies field by field: a field added to RecordSpec has no effect until it is copied here too.
// What the spec lacks keeps the record's own default.
inline feed::LiveTrafficRecord gf_record(const RecordSpec& wanted) {
    feed::LiveTrafficRecord record;
    record.hexId = wanted.hexId;
    record.callsign = wanted.callsign;
    record.model = wanted.model;
    record.recordTime_s = wanted.time_s;
    record.lat_deg = wanted.lat_deg;
    record.lon_deg = wanted.lon_deg;
    record.alt_ft = wanted.alt_ft;
    record.groundSpeed_kt = wanted.speed_kt;
    record.track_deg = wanted.track_deg;
    record.airborne = wanted.airborne;
    record.registration = wanted.registration;
    record.origin = wanted.origin;
    record.destination = wanted.destination;
    return record;
}

class TrafficTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Done at both ends of a test, so flags left by a test outside this fixture do not matter
        // either.
        resetRunState();
        core::g_logger.open(logFolder_.path() / "Log.txt");
        core::g_mainWindow.clearError();  // an error line of an earlier test would hide the status lines
        catalogue::gf_clearDbase();
        catalogue::gf_clearFixes();
        catalogue::g_largeTypes = {"A320", "B738"};
        catalogue::g_heavyTypes = {"B77W"};
        catalogue::g_buzjetTypes = {"C56X"};
        catalogue::g_rotorcraftTypes = {"EC35"};
        catalogue::g_highPerfTypes = {"F16"};
        // C172 is valid but stands in none of the five type lists above, which leaves one model
        // without a class.
        catalogue::g_validModels = {"A320", "B738", "B77W", "C56X", "EC35", "F16", "C172"};
        catalogue::g_uncreatableTitles.clear();
        for (auto& count : catalogue::g_matchStepCounts) count.store(0);
        // A fixed seed makes the choices drawn from this engine the same in each run.
        core::gf_threadRandomEngine().seed(1234);
        // Only KLM on the B738 and BAW on the A320 have a livery; the other five valid models have
        // none until a test installs some.
        installLiveries({{"KLM", "B738", "Airliner 737-800 KLM"}, {"BAW", "A320", "Airliner A320 BAW"}});
        traffic::gf_resetTrafficState();
        traffic::gf_initTrafficState();
        traffic::gf_setTrafficBuffering(true);
        simlink::gf_clearSimQueues();
        // The returned events are dropped on purpose: this empties what an earlier test left
        // behind.
        simlink::gf_takeSimEvents();
        for (auto* counter : {&traffic::g_trafficCounts.created, &traffic::g_trafficCounts.removed,
                              &traffic::g_trafficCounts.refused, &traffic::g_trafficCounts.unmatched,
                              &traffic::g_trafficCounts.flightPlans})
            counter->store(0);
    }

    void TearDown() override {
        traffic::gf_resetTrafficState();
        simlink::gf_clearSimQueues();
        simlink::gf_takeSimEvents();
        catalogue::g_liveries.clear();
        // Processes the now empty list, the step installLiveries also ends with, so that the
        // results do not go on describing this test's liveries.
        catalogue::gf_processScannedLiveries();
        catalogue::gf_clearDbase();
        catalogue::g_uncreatableTitles.clear();
        // Closed here because the folder holding the log file is a member and is destroyed after
        // TearDown.
        core::g_logger.close();
        resetRunState();
    }

    // A tick without a simulator counts failed requests until the link asks for an exit; neither
    // that exit nor the count may reach the next test.
    static void resetRunState() {
        testsupport::resetCoreRunFlags();
        simlink::g_simRequestErrors.store(0);
        simlink::g_simRequestsStopped.store(false);
    }

    struct Livery {
        std::string airline;
        std::string model;
        std::string title;
    };
    // Replaces the whole list, so a test that calls this loses the two liveries from SetUp unless
    // it names them again. The list is filled and sorted before it is processed; a change made to
    // it later needs the processing again.
    void installLiveries(const std::vector<Livery>& liveries) {
        catalogue::g_liveries.clear();
        for (const Livery& l : liveries) catalogue::g_liveries.emplace_back(l.airline, l.model, l.title, "", 1, false);
        catalogue::g_liveries.sort();
        catalogue::gf_processScannedLiveries();
    }

    // Ticks n times.
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) traffic::gf_trafficSimTick();
    }
    // Ticks until the traffic clock reads `tick` (the next tick to run).
    void tickTo(std::int32_t target) {
        while (traffic::g_trafficTickCount.load() < target) traffic::gf_trafficSimTick();
    }

    // Takes the batch by value, so a test can pass a braced list of records directly.
    void hand(std::vector<feed::LiveTrafficRecord> records, int delay_s,
              traffic::BatchRoute route = traffic::BatchRoute::Matching) {
        traffic::gf_updateFromTrafficRecords(records, delay_s, route);
    }

    std::string logText() {
        // Lines still buffered in the logger would otherwise be absent from the file read next.
        core::g_logger.flush();
        return testsupport::readText(logFolder_.path() / "Log.txt");
    }

    testsupport::ParameterSandbox parameters;
    testsupport::WorkingFolder work;

private:
    testsupport::TempFolder logFolder_;
};

}  // namespace traffictest

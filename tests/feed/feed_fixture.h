#pragma once
// The feed against the traffic-service stand-in on 127.0.0.1: a fresh service, clients, log,
// settings, window values and traffic hand-over for every test, and a feed clock that returns
// at once and records every pause, so that reader loops run without sleeping.
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "feed/feed_clock.h"
#include "feed/live_traffic_record.h"
#include "rt_standin.h"
#include "support/log_capture.h"
#include "support/parameter_sandbox.h"

namespace feedtest {

// The time of the stand-in's snapshots: a fixed second, so that answers are reproducible.
inline constexpr double kServiceNow_s = 1717171717.25;

// Where the user sits in the tests: Amsterdam, the stand-in's airport.
inline constexpr double kUserLat_deg = 52.3086;
inline constexpr double kUserLon_deg = 4.7639;

class RecordingFeedClock final : public feed::FeedClock {
public:
    void sleepFor(std::chrono::milliseconds duration, feed::StopRequest& stop) override;

    std::vector<std::chrono::milliseconds> sleeps() const;
    std::size_t sleepCount() const;
    // Called after every pause with the number of pauses so far (on the sleeping thread).
    void setOnSleep(std::function<void(std::size_t count, feed::StopRequest& stop)> hook);

private:
    mutable std::mutex mutex_;
    std::vector<std::chrono::milliseconds> sleeps_;
    std::function<void(std::size_t, feed::StopRequest&)> onSleep_;
};

// Scripted answers of the stand-in: a status with its message, a body as given, an empty
// body, a connection closed without answer, a "status" that is not a number.
standin::ScriptedAnswer gf_statusAnswer(int status, std::string message = {});
standin::ScriptedAnswer gf_bodyAnswer(std::string body);
standin::ScriptedAnswer gf_emptyAnswer();
standin::ScriptedAnswer gf_droppedAnswer();
standin::ScriptedAnswer gf_statusNotANumberAnswer();

// Two aircraft around the airport: an airliner 20 nm west at 30000 ft flying east, and a
// wide-body taxiing 0.5 nm from the airport.
standin::Scenario gf_testScenario();

class FeedTest : public ::testing::Test {
protected:
    FeedTest();
    ~FeedTest() override;

    // Logs in with the stand-in and copies the session to the traffic client.
    void openSession();
    void placeUser(double lat_deg, double lon_deg, double alt_ft);
    // The batches handed to the traffic manager with a delay (in order), and the delay-0 buffer.
    std::vector<std::vector<feed::LiveTrafficRecord>> handedBatches() const;
    std::vector<feed::LiveTrafficRecord> bufferedBatch() const;
    // The requests the stand-in received on a path.
    std::vector<standin::ReceivedRequest> requestsTo(const std::string& path) const;
    std::string logText() const { return log_.text(); }

    testsupport::ParameterSandbox parameters_;
    testsupport::LogCapture log_;
    RecordingFeedClock clock_;
    standin::RtStandIn service_;
};

}  // namespace feedtest

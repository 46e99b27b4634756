#pragma once
// The traffic service faked for the fuzz targets: every request of a client is answered
// without a network, the path under test with the fuzzer's bytes and the others with fixed
// good answers, so that each answer runs through the real request and reader code. Pauses
// return at once; what a pass leaves in the traffic manager's inbox is cleared after it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "feed/rt_client.h"
#include "platform/net/http_client.h"

namespace fuzzsupport {

class FakeService final : public platform::HttpTransport {
public:
    // `path` ("/v4/traffic") gets `answer`; after it the client's stop is requested when
    // `stopAfter` is set (a loop then ends after one pass).
    FakeService(std::string_view path, std::string_view answer, feed::RtClient& client, bool stopAfter = false);
    platform::HttpResult perform(const platform::HttpRequest& request) override;

private:
    std::string path_;
    std::string answer_;
    feed::RtClient& client_;
    bool stopAfter_;
};

// Once per process: a quiet log, a feed clock that does not wait, the wall clock fixed (the
// answers' times are judged against it), the user at Amsterdam.
void prepareFeed();
// A client with a session, its transport set to the fake, its centre at the user.
void openFakeSession(feed::RtClient& client, FakeService& service);
// Empties the traffic manager's inbox, the collected ids and the client's records.
void clearFeedOutput(feed::RtTrafficClient& client);
// One traffic answer through `request` (a regular pass or the buffered first request) of a
// client with a fake session, and the traffic manager's inbox emptied after it.
void runTrafficAnswer(const std::uint8_t* data, std::size_t size, bool (*request)(feed::RtTrafficClient&, int&));

}  // namespace fuzzsupport

// The first live-traffic answer of a session (five snapshots) through the real code.
#include "feed/feed_steps.h"
#include "fuzz_support.h"
#include "service_fake.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::prepareFeed();
    static feed::RtTrafficClient client;
    fuzzsupport::FakeService service("/v4/traffic", fuzzsupport::asText(data, size), client);
    fuzzsupport::openFakeSession(client, service);
    int status = 0;
    feed::lf_requestBufferedTraffic(client, status);
    fuzzsupport::clearFeedOutput(client);
    client.transport = nullptr;
    return 0;
}

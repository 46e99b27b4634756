// A regular live-traffic answer through the real request, parser, filters and hand-over.
#include "feed/feed_steps.h"
#include "fuzz_support.h"
#include "service_fake.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::prepareFeed();
    static feed::RtTrafficClient client;
    fuzzsupport::FakeService service("/v4/traffic", fuzzsupport::asText(data, size), client);
    fuzzsupport::openFakeSession(client, service);
    int status = 0;
    feed::lf_trafficPass(client, status);
    fuzzsupport::clearFeedOutput(client);
    client.transport = nullptr;
    return 0;
}

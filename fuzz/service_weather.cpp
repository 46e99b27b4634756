// The weather answer through one pass of the real weather loop (the nearest METAR answered well).
#include "feed/feed_steps.h"
#include "fuzz_support.h"
#include "service_fake.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::prepareFeed();
    static feed::RtWeatherClient client;
    fuzzsupport::FakeService service("/v4/weather", fuzzsupport::asText(data, size), client, true);
    fuzzsupport::openFakeSession(client, service);
    int status = 0;
    feed::lf_weatherLoop(client, status);
    client.transport = nullptr;
    return 0;
}

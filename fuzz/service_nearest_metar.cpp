// The nearest-METAR answer through the real request code.
#include "feed/feed_steps.h"
#include "fuzz_support.h"
#include "service_fake.h"

// Asks for the METAR nearest to a fixed position with a session id already set. The static client
// must let go of the local service before the function returns.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::prepareFeed();
    static feed::RtWeatherClient client;
    fuzzsupport::FakeService service("/v4/nearestmetar", fuzzsupport::asText(data, size), client);
    fuzzsupport::openFakeSession(client, service);
    int status = 0;
    feed::lf_requestNearestMetar(client, {52.3086, 4.7639}, status);
    client.transport = nullptr;
    return 0;
}

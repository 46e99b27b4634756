// The login's answer through the real login code.
#include "feed/feed_steps.h"
#include "fuzz_support.h"
#include "service_fake.h"

// Sends one login through a client reset beforehand, without opening a fake session, since the
// answer under test is what should supply one. The transport is detached before the service dies.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::prepareFeed();
    static feed::RtWeatherClient client;
    client.resetWeather();
    fuzzsupport::FakeService service("/v4/auth", fuzzsupport::asText(data, size), client);
    client.transport = &service;
    int status = 0;
    feed::lf_authenticate(client, status);
    client.transport = nullptr;
    return 0;
}

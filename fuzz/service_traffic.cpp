// A regular live-traffic answer through the real request, parser, filters and hand-over.
#include "feed/feed_steps.h"
#include "service_fake.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::runTrafficAnswer(data, size, &feed::lf_trafficPass);
    return 0;
}

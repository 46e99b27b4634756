// The first live-traffic answer of a session (five snapshots) through the real code.
#include "feed/feed_steps.h"
#include "service_fake.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::runTrafficAnswer(data, size, &feed::lf_requestBufferedTraffic);
    return 0;
}

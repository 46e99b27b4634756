// The test run's network. scripts/test and scripts/test-windows run every test in a network
// namespace of their own in which only the loopback is up (scripts/loopback-only, which sets
// VURN_LOOPBACK_ONLY=1): a test that reaches for anything beyond the machine fails instead of
// leaving it. This test holds the namespace to that. Outside one it sends nothing and is skipped.
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "platform/net/http_client.h"
#include "platform/os/environment.h"

namespace {

bool lf_inLoopbackOnlyNamespace() { return platform::gf_environment("VURN_LOOPBACK_ONLY") == "1"; }

TEST(LoopbackOnly, ANameBeyondTheLoopbackFailsAtOnce) {
    if (!lf_inLoopbackOnlyNamespace()) GTEST_SKIP() << "not in a loopback-only network namespace (scripts/loopback-only)";
    platform::gf_initNetwork();
    platform::HttpTimeouts timeouts;
    timeouts.connect = std::chrono::seconds(5);
    timeouts.total = std::chrono::seconds(10);
    const platform::HttpClient client(timeouts);
    struct Case {
        const char* url;
        const char* failure;  // libcurl's text: no route, no name server; never a timeout
    };
    const Case cases[] = {
        // The maker's download server, which the program asks for when no stand-in is named.
        {"https://downloads.vurn.example/downloads/release/version.json", "Couldn't resolve host name"},
    };
    for (const Case& c : cases) {
        const platform::HttpResult result = client.get(c.url);
        EXPECT_FALSE(result.transferred) << c.url;
        EXPECT_EQ(result.error, c.failure) << c.url;
    }
}

}  // namespace

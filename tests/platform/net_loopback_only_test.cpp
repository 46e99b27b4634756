// The test run's network. scripts/test and scripts/test-windows run every test in a network
// namespace of their own in which only the loopback is up (scripts/loopback-only, which sets
// VURN_LOOPBACK_ONLY=1): a test that reaches for anything beyond the machine fails instead of
// leaving it. These tests hold the namespace to that. First they check what can be checked
// without sending anything, the interfaces the process sees; only where nothing but the loopback
// is there do they try to reach beyond it. Where no namespace is asked for (neither
// VURN_LOOPBACK_ONLY=1 nor CI's VURN_LOOPBACK_REQUIRED=1) they are skipped.
#include <chrono>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/net/http_client.h"
#include "platform/net/network_interfaces.h"
#include "platform/os/environment.h"

namespace {

bool lf_loopbackOnlyExpected() {
    return platform::gf_environment("VURN_LOOPBACK_ONLY") == "1" || platform::gf_environment("VURN_LOOPBACK_REQUIRED") == "1";
}

std::vector<std::string> lf_loopbackNames(const std::vector<platform::NetworkInterface>& interfaces) {
    std::vector<std::string> names;
    for (const platform::NetworkInterface& entry : interfaces) {
        if (entry.loopback) names.push_back(entry.name);
    }
    return names;
}

// Every interface but the loopback, down or up: the namespace holds none (a machine's own
// network, a tunnel, a bridge of containers).
std::vector<std::string> lf_namesBesideTheLoopback(const std::vector<platform::NetworkInterface>& interfaces) {
    std::vector<std::string> names;
    for (const platform::NetworkInterface& entry : interfaces) {
        if (!entry.loopback) names.push_back(entry.name + (entry.up ? " (up)" : " (down)"));
    }
    return names;
}

constexpr const char* kOutside = "the tests run outside a loopback-only network namespace (scripts/loopback-only)";

TEST(LoopbackOnly, TheProcessSeesOnlyTheLoopback) {
    if (!lf_loopbackOnlyExpected()) GTEST_SKIP() << "no loopback-only network namespace asked for";
    const std::vector<platform::NetworkInterface> interfaces = platform::gf_networkInterfaces();
    EXPECT_THAT(lf_loopbackNames(interfaces), testing::Not(testing::IsEmpty())) << "no loopback listed";
    EXPECT_THAT(lf_namesBesideTheLoopback(interfaces), testing::IsEmpty()) << kOutside;
}

TEST(LoopbackOnly, ANameBeyondTheLoopbackFailsAtOnce) {
    if (!lf_loopbackOnlyExpected()) GTEST_SKIP() << "no loopback-only network namespace asked for";
    // Outside the namespace nothing is tried: a name would go to the machine's name server.
    const std::vector<std::string> beside = lf_namesBesideTheLoopback(platform::gf_networkInterfaces());
    ASSERT_THAT(beside, testing::IsEmpty()) << kOutside << ": nothing tried beyond the loopback";
    platform::gf_initNetwork();
    platform::HttpTimeouts timeouts;
    timeouts.connect = std::chrono::seconds(5);
    timeouts.total = std::chrono::seconds(10);
    const platform::HttpClient client(timeouts);
    struct Case {
        const char* url;
        const char* failure;  // libcurl's text: no name server; never a timeout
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

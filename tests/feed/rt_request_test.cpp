// The checked integer reader of the service answers.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "feed/rt_request.h"

namespace feedtest {
namespace {

// The form of the number does not matter, only its value: 2000.0 is read as 2000, while 200.5 is
// refused and not rounded. Texts, booleans and arrays are not converted, and a missing member or a
// root that is no object gives nullopt instead of an exception.
TEST(JsonInt32, OnlyIntegralNumbersWithinThirtyTwoBitsAreRead) {
    struct Case {
        const char* answer;
        std::optional<std::int32_t> expected;
    };
    // The rows step just past both limits. A plain narrowing cast would turn 18446744073709551615
    // into -1 and -9223372036854775808 into 0, so the range has to be checked before the
    // conversion.
    const std::vector<Case> cases = {
        {R"({"v":200})", 200},
        {R"({"v":-5})", -5},
        {R"({"v":2000.0})", 2000},
        {R"({"v":2147483647})", 2147483647},
        {R"({"v":-2147483648})", -2147483647 - 1},
        {R"({"v":2147483648})", std::nullopt},
        {R"({"v":-2147483649})", std::nullopt},
        {R"({"v":18446744073709551615})", std::nullopt},
        {R"({"v":-9223372036854775808})", std::nullopt},
        {R"({"v":1e10})", std::nullopt},
        {R"({"v":-1e300})", std::nullopt},
        {R"({"v":200.5})", std::nullopt},
        {R"({"v":"200"})", std::nullopt},
        {R"({"v":null})", std::nullopt},
        {R"({"v":true})", std::nullopt},
        {R"({"v":[200]})", std::nullopt},
        {R"({"w":200})", std::nullopt},
        {R"([200])", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(feed::gf_jsonInt32(nlohmann::json::parse(c.answer), "v"), c.expected) << c.answer;
    // 1e10 does not fit into 32 bits, so the default of 2000 takes its place.
    EXPECT_EQ(feed::gf_jsonIntervalOrDefault(nlohmann::json::parse(R"({"rrl":1e10})"), "rrl"), 2000);
    EXPECT_EQ(feed::gf_jsonIntervalOrDefault(nlohmann::json::parse(R"({"rrl":3000})"), "rrl"), 3000);
    // A pause of 0 or less would make the reader ask again at once, without end.
    EXPECT_EQ(feed::gf_jsonIntervalOrDefault(nlohmann::json::parse(R"({"rrl":0})"), "rrl"), 2000);
    EXPECT_EQ(feed::gf_jsonIntervalOrDefault(nlohmann::json::parse(R"({"rrl":-500})"), "rrl"), 2000);
}

}  // namespace
}  // namespace feedtest

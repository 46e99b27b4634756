/*
 * Feeds literal service answers to feed::gf_readQnh, as parsed JSON and as raw text, and checks
 * the two results apart: the pressure to publish, which may be absent, and the error line, which
 * may be empty. Neither result follows from the other: "abc" publishes 1013 and still gives an
 * error line, while the UNKN placeholder publishes nothing and gives none.
 */
#include "feed/qnh.h"

#include <gtest/gtest.h>

namespace {

struct QnhCase {
    const char* answer;
    std::optional<int> published;
    const char* errorStart;  // "" when no error line
};

// Both limits are inclusive: 930 and 1080 pass, 929 does not. A number above 1080 is first
// converted from hundredths of inHg, so 2992 x 0.33865 gives 1013, but 1081 gives 366, which is
// out of range; the error line therefore names 366 and not 1081.
TEST(ReadQnh, KindsUnitsAndLimits) {
    const QnhCase cases[] = {
        {R"({"status":200,"data":{"QNH":1021}})", 1021, ""},
        {R"({"status":200,"data":{"QNH":1020.6}})", 1021, ""},
        {R"({"status":200,"data":{"QNH":"1008"}})", 1008, ""},
        {R"({"status":200,"data":{"QNH":2992}})", 1013, ""},  // hundredths of inHg
        {R"({"status":200,"data":{"QNH":930}})", 930, ""},
        {R"({"status":200,"data":{"QNH":1080}})", 1080, ""},
        {R"({"status":200,"data":{"QNH":929}})", std::nullopt, "Strange QNH 929 found in "},
        {R"({"status":200,"data":{"QNH":1081}})", std::nullopt, "Strange QNH 366 found in "},
        {R"({"status":200,"data":{"QNH":1e300}})", std::nullopt, "Strange QNH 33865307"},
        {R"({"status":200,"data":{"QNH":"abc"}})", 1013, "QNH string invalid arg: "},
        {R"({"status":200,"data":{"QNH":"99999999999"}})", 1013, "QNH string out of range: "},
        {R"({"status":200,"data":{"QNH":true}})", 1013, "No QNH found in "},
        {R"({"status":200,"data":{"QNH":null}})", std::nullopt, "No QNH found in "},
        {R"({"status":200,"data":{"QNH":{}}})", std::nullopt, "No QNH found in "},
        {R"({"status":200,"data":{}})", std::nullopt, "No QNH found in "},
        {R"({"status":200})", std::nullopt, "No QNH found in "},
        // The placeholder of a place without a station keeps the last real QNH.
        {R"({"status":200,"data":{"ICAO":"UNKN","QNH":1013,"METAR":""}})", std::nullopt, ""},
        {R"({"status":200,"data":{"ICAO":"EHAM","QNH":1013}})", 1013, ""},
        {R"({"status":200,"data":{"ICAO":null,"QNH":1022}})", 1022, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const auto reading = feed::gf_readQnh(nlohmann::json::parse(c.answer), c.answer);
        EXPECT_EQ(reading.publish_hPa, c.published);
        if (std::string(c.errorStart).empty()) {
            EXPECT_EQ(reading.errorLine, "");
        } else {
            // rfind from position 0 can match only at the start of the line, so the rest stays
            // open.
            EXPECT_EQ(reading.errorLine.rfind(c.errorStart, 0), 0U) << reading.errorLine;
        }
    }
}

TEST(ReadQnh, ErrorLineQuotesTheWholeAnswer) {
    const std::string answer = R"({"status":200,"data":{"QNH":900,"METAR":"EHAM"}})";
    EXPECT_EQ(feed::gf_readQnh(nlohmann::json::parse(answer), answer).errorLine, "Strange QNH 900 found in " + answer);
}

}  // namespace

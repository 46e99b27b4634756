#pragma once
// The QNH of a weather answer: {"status":200,"wrrl":2000,"data":{"QNH":1021,"METAR":"EHAM ..."}}.
// A pure function; the weather loop publishes what it returns.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace feed {

struct QnhReading {
    std::optional<std::int32_t> publish_hPa;  // the value to publish, when there is one
    std::string errorLine;                     // an error line for the log, when not empty
};

// data.QNH as an integer (hPa), a floating-point value (rounded) or a text (an integer);
// above 1080 it is hundredths of inHg. Values outside 930..1080 are strange and not
// published; a missing QNH publishes nothing; a QNH of another kind publishes 1013. The
// placeholder answer of a place without a station ("ICAO":"UNKN") publishes nothing either.
// answerText is the whole answer, quoted in the error lines.
QnhReading gf_readQnh(const nlohmann::json& answer, const std::string& answerText);

}  // namespace feed

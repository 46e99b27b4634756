#include "feed/qnh.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

namespace feed {

namespace {

// The standard library's integer reading of a text: leading blanks and a sign are
// accepted, trailing text ignored; invalid_argument or out_of_range otherwise.
std::int32_t qnhFromText(const std::string& text, std::string& errorLine) {
    try {
        return std::stoi(text);
    } catch (const std::invalid_argument& e) {
        errorLine = fmt::format("QNH string invalid arg: {}", e.what());
    } catch (const std::out_of_range& e) {
        errorLine = fmt::format("QNH string out of range: {}", e.what());
    }
    return 1013;
}

bool isEmptyValue(const nlohmann::json& j) { return j.is_null() || (j.is_structured() && j.empty()); }

// Where the service knows no station near the user it still answers, with the station "UNKN"
// and the standard 1013: publishing that would move every low aircraft by up to hundreds of feet
// until the next real answer, so the last real QNH stays.
bool isPlaceholderWeather(const nlohmann::json& data) {
    const auto station = data.find("ICAO");
    return station != data.end() && station->is_string() && station->get_ref<const std::string&>() == "UNKN";
}

}  // namespace

QnhReading gf_readQnh(const nlohmann::json& answer, const std::string& answerText) {
    QnhReading reading;
    const auto data = answer.find("data");
    if (data == answer.end() || !data->is_object()) {
        reading.errorLine = fmt::format("No QNH found in {}", answerText);
        return reading;
    }
    if (isPlaceholderWeather(*data)) return reading;
    const auto qnh = data->find("QNH");
    if (qnh == data->end() || isEmptyValue(*qnh)) {
        reading.errorLine = fmt::format("No QNH found in {}", answerText);
        return reading;
    }

    std::int64_t q = 1013;
    if (qnh->is_number_integer()) {
        q = qnh->get<std::int64_t>();
    } else if (qnh->is_number_float()) {
        // Limited first: rounding a value beyond 64 bits (1e300) gives no defined number.
        q = std::llround(std::clamp(qnh->get<double>(), -1e15, 1e15));
    } else if (qnh->is_string()) {
        q = qnhFromText(qnh->get<std::string>(), reading.errorLine);
    } else {
        reading.errorLine = fmt::format("No QNH found in {}", answerText);
    }

    if (q > 1080) q = std::llround(static_cast<double>(q) * 0.33865307);
    if (q < 930 || q > 1080) {
        reading.errorLine = fmt::format("Strange QNH {} found in {}", q, answerText);
        return reading;
    }
    reading.publish_hPa = static_cast<std::int32_t>(q);
    return reading;
}

}  // namespace feed

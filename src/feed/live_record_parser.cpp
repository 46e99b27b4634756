#include "feed/live_record_parser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <stdexcept>
#include <string_view>

#include <fmt/format.h>

#include "core/errors.h"
#include "feed/detail/json_elements.h"

namespace feed {

namespace {

using detail::element;
using detail::textOrEmpty;

using nlohmann::json;

double numberOrZero(const json& j) { return j.is_number() ? j.get<double>() : 0.0; }


bool isText(const json& j, std::string_view text) { return j.is_string() && j.get_ref<const std::string&>() == text; }

// "null" and non-texts are no value.
std::string codeText(const json& j) {
    std::string text = textOrEmpty(j);
    return text == "null" ? std::string() : text;
}

// The position source of element 17 as the service sends it: "adsb_icao", or with the
// provider's prefix of one letter, "X_adsb_icao".
bool isAdsbIcaoSource(const json& j) {
    if (!j.is_string()) return false;
    std::string_view source = j.get_ref<const std::string&>();
    constexpr std::string_view kAdsbIcao = "adsb_icao";
    if (source.size() == kAdsbIcao.size() + 2 && source[1] == '_' &&
        ((source[0] >= 'A' && source[0] <= 'Z') || (source[0] >= 'a' && source[0] <= 'z')))
        source.remove_prefix(2);
    return source == kAdsbIcao;
}

// A FLARM source: "flarm", "T_flarm" and the like.
bool isFlarmSource(const json& j) {
    if (!j.is_string()) return false;
    const std::string& source = j.get_ref<const std::string&>();
    constexpr std::string_view kFlarm = "flarm";
    if (source.size() < kFlarm.size()) return false;
    std::string tail = source.substr(source.size() - kFlarm.size());
    std::ranges::transform(tail, tail.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return tail == kFlarm;
}

// Step 2: the registration; false drops the record. A FLARM record without registration is
// dropped, flagged "F" or seen by a FLARM source (gliders come flagged "T" with type and
// category the other filters let pass).
bool lf_checkRegistration(const json& value, LiveTrafficRecord& record) {
    record.registration = textOrEmpty(element(value, 9));
    if (record.registration.size() > 12 || record.registration == "null") record.registration.clear();
    if (!record.registration.empty()) return true;
    return !isText(element(value, 7), "F") && !isFlarmSource(element(value, 17));
}

// Step 4: gliders, balloons, vehicles and the like are not wanted.
bool lf_isWantedAircraft(const json& value, const std::string& type) {
    static constexpr std::array<std::string_view, 5> kUnwantedCategories{"B1", "B2", "B4", "C1", "C2"};
    static constexpr std::array<std::string_view, 6> kUnwantedTypes{"GRND", "GLID", "SERV", "BALL", "PARA", "SHIP"};
    const json& category = element(value, 28);
    if (category.is_string() &&
        std::ranges::find(kUnwantedCategories, category.get_ref<const std::string&>()) != kUnwantedCategories.end())
        return false;
    return std::ranges::find(kUnwantedTypes, type) == kUnwantedTypes.end();
}

// Step 10; false drops the record.
bool lf_checkBlockedCallsign(const json& value, const LiveFilter& filter, BlockState& block,
                             LiveTrafficRecord& record, LineEffects& effects) {
    std::string& callsign = record.callsign;
    callsign = textOrEmpty(element(value, 13));
    if (callsign == "null" || callsign.find('@') != std::string::npos) {
        callsign.clear();
        return true;
    }
    if (callsign.starts_with("TOW ") || callsign == "ERARMTR0") return false;
    if (filter.blockCallsign.empty() || filter.blockCallsign != callsign) return true;
    if (block.announcementPending) {
        block.announcementPending = false;
        block.lastBlocked = callsign;
        effects.blockedHexId = record.hexId;
        effects.statusLine = "Reader: Live aircraft " + block.lastBlocked + " blocked";
    } else if (filter.blockCallsign != block.lastBlocked) {
        effects.statusLine = "Reader: Live aircraft " + block.lastBlocked + " no longer blocked";
        block.announcementPending = true;
        block.lastBlocked.clear();
    }
    return false;
}

// Step 12: QNH correction and the ground decision.
void lf_correctAltitude(const json& value, const LiveFilter& filter, LiveTrafficRecord& record) {
    const json& primary = element(value, 4);
    const json& fallback = element(value, 18);
    double alt_ft = primary.is_number() ? primary.get<double>() : fallback.is_number() ? fallback.get<double>() : 0.0;
    // 0 is the service's "no altitude"; a pressure altitude below 0 is real (a field below sea
    // level on a high-pressure day) and is corrected like any other.
    if (alt_ft != 0.0) alt_ft = std::max(0.0, alt_ft + (filter.qnh_hPa - 1013.0) * 30.0);
    const double gs_kt = record.groundSpeed_kt;
    if (alt_ft > 0.0 && alt_ft < 14000.0) {
        const double h_ft = alt_ft - filter.parkElevation_ft.value_or(-1000.0);
        const bool onGround = h_ft <= 0.0 || (h_ft <= 45.0 && gs_kt <= 120.0) || (h_ft <= 90.0 && gs_kt <= 80.0) ||
                              (h_ft <= 120.0 && gs_kt <= 43.0);
        if (onGround) alt_ft = 0.0;
    }
    if (alt_ft > 0.0 && gs_kt <= 35.0) alt_ft = 0.0;
    record.alt_ft = alt_ft;
    record.airborne = alt_ft > 0.0;
}

// Step 15 for an ADS-B record whose element 25 holds no number (ground stations and some
// transponders send the track only): read as 0 it made a Cessna on track 301 and an A320 taxiing
// on track 242 face north, and decided their push-back side from that. A moving aircraft faces
// along its track; a standing one gets no heading and keeps the one it has. Either way element 25
// gave none: headingGiven stays false.
void lf_headingWhenMissing(LiveTrafficRecord& record) {
    const bool moves = record.groundSpeed_kt > 0.0;
    // A track of 0 is the service's "no track" as much as north: no heading is made from it.
    const bool trackKnown = record.track_deg > 0.0 && record.track_deg <= 360.0;
    if (moves && trackKnown) record.trueHeading_rad = record.track_deg * core::kRadiansPerDegree;
}

bool isNoPositionBox(double lat_deg, double lon_deg) {
    return lat_deg >= 0.0 && lat_deg <= 0.0009 && lon_deg >= 0.0 && lon_deg <= 0.05;
}

}  // namespace

std::uint32_t lf_parseHexId(const std::string& text) {
    std::uint32_t hexId = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), hexId, 16);
    (void)end;
    return error == std::errc() ? hexId : 0;
}

double lf_defaultAirspeed_kt(double alt_ft) {
    if (alt_ft <= 2000.0) return 180.0;
    if (alt_ft <= 5000.0) return 220.0;
    if (alt_ft <= 10000.0) return 250.0;
    if (alt_ft <= 20000.0) return 350.0;
    return 430.0;
}

std::optional<LiveTrafficRecord> processLine(const json& value, const LiveFilter& filter, BlockState& block,
                                             LineEffects& effects) {
    if (!value.is_array()) throw std::invalid_argument("traffic record is not an array: " + value.dump());
    LiveTrafficRecord record;

    // 1. Time. Any JSON number counts: an integral time is as good as a fractional one.
    record.recordTime_s = numberOrZero(element(value, 10));
    effects.recordTime_s = record.recordTime_s;

    // 2. Registration.
    if (!lf_checkRegistration(value, record)) return std::nullopt;

    // 3. Type.
    record.model = textOrEmpty(element(value, 8));
    if (record.model == "0" || record.model == "ZZZZ") record.model.clear();

    // 4. Unwanted kinds of aircraft.
    if (!lf_isWantedAircraft(value, record.model)) return std::nullopt;

    // 5. Position.
    record.lat_deg = numberOrZero(element(value, 1));
    record.lon_deg = numberOrZero(element(value, 2));
    if (record.lat_deg < -90.0 || record.lat_deg > 90.0 || record.lon_deg < -180.0 || record.lon_deg > 180.0 ||
        isNoPositionBox(record.lat_deg, record.lon_deg)) {
        throw nwk::SysErrorException(744, fmt::format("lalo:{}", core::gf_positionText({record.lat_deg, record.lon_deg})));
    }

    // 6. Range.
    const core::Position position{record.lat_deg, record.lon_deg};
    if (core::gf_distanceNm(filter.rangeCentre, position) > filter.range_nm) return std::nullopt;

    // 7. True heading, trusted from ADS-B only; a missing one is made in step 15.
    bool headingMissing = false;
    if (isAdsbIcaoSource(element(value, 17))) {
        const json& heading = element(value, 25);
        headingMissing = !heading.is_number();
        const double heading_deg = numberOrZero(heading);
        if (!headingMissing && heading_deg == 0.0) {
            record.trueHeading_rad = core::kTwoPi;
        } else if (heading_deg > 0.0 && heading_deg <= 360.0) {
            record.trueHeading_rad = heading_deg * core::kRadiansPerDegree;
        } else if (heading_deg > 360.0) {
            throw nwk::SysErrorException(746, fmt::format("true heading:{:.2F}", heading_deg));
        }
        record.headingGiven = record.trueHeading_rad.has_value();
    }

    // 8. Address.
    const std::string hexText = textOrEmpty(element(value, 0));
    if (hexText.empty()) return std::nullopt;
    record.hexId = lf_parseHexId(hexText);
    if (record.hexId <= 10000U) return std::nullopt;

    // 9. Ground speed.
    record.groundSpeed_kt = numberOrZero(element(value, 5));

    // 10, 11. Callsign; an aircraft needs a registration or a callsign.
    if (!lf_checkBlockedCallsign(value, filter, block, record, effects)) return std::nullopt;
    if (record.registration.empty() && record.callsign.empty()) return std::nullopt;

    // 12. Altitude.
    lf_correctAltitude(value, filter, record);

    // 13. Collection happens before the ground filter on purpose: the traffic manager
    // learns about every aircraft near the user, also those it will not show.
    effects.reachedCollection = true;
    effects.collectCallsign = record.callsign;
    effects.collectHexId = record.hexId;

    // 14. On the ground: only near the park airport.
    if (!record.airborne &&
        (!filter.parkAirport || core::gf_distanceNm(*filter.parkAirport, position) > 5.0))
        return std::nullopt;

    // 15. The rest.
    record.track_deg = numberOrZero(element(value, 3));
    if (headingMissing) lf_headingWhenMissing(record);
    if (record.track_deg == 0.0 && record.trueHeading_rad) record.track_deg = *record.trueHeading_rad * core::kDegreesPerRadian;
    record.verticalRate_fpm = numberOrZero(element(value, 15));
    record.origin = codeText(element(value, 11));
    record.destination = codeText(element(value, 12));
    if (record.airborne) {
        const json& bank = element(value, 23);
        if (bank.is_number()) {
            const double bank_deg = bank.get<double>();
            if (bank_deg != 0.0 && bank_deg != -1.0) record.bank_rad = -bank_deg * core::kRadiansPerDegree;
        }
    }
    const json& airspeed = element(value, 20);
    record.airspeed_kt = airspeed.is_number() ? airspeed.get<double>() : lf_defaultAirspeed_kt(record.alt_ft);
    record.stationary = false;
    return record;
}

}  // namespace feed

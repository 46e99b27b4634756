/*
 * Asks the traffic service for the aircraft parked in a box of 3 nm around the park airport and
 * turns the answer into a list of stands to fill, at most one aircraft to a stand. The fetch
 * borrows the session id and time offset of the shared traffic client and parses the answer's
 * members one at a time, so that a bad one costs only itself. Parsing cleans the texts, completes
 * them from the aircraft database and applies the user's filters. The ageing step then needs the
 * whole list, since it sorts by age before it removes duplicates.
 */
#include "feed/parked_traffic.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

#include <fmt/format.h>

#include "catalogue/aircraft_types.h"
#include "catalogue/dbase.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/product.h"
#include "core/week_slot.h"
#include "feed/detail/json_elements.h"
#include "feed/live_record_parser.h"
#include "feed/rt_client.h"
#include "feed/rt_request.h"

namespace feed {

namespace {

using detail::element;
using detail::textOrEmpty;

using nlohmann::json;

// 3 * 1.852 km over 111.2 km to the degree, the same reckoning as the live query box.
constexpr double kBoxHalfHeight_deg = 0.04996402877697842;  // 3 nm
constexpr double kBoxHalfWidth_ft = 18228.34647;            // 3 nm
constexpr std::size_t kMaxRegistration = 12;
constexpr std::size_t kMaxCallsign = 8;

// Integers, texts and null all count as 0, so a member with neither coordinate ends up at 0/0,
// which the position check rejects.
double floatOrZero(const json& j) { return j.is_number_float() ? j.get<double>() : 0.0; }

// Whole seconds, the fraction cut off: 1717160000.9 gives 1717160000. A text or null throws, which
// costs the caller this one member.
std::int64_t lf_seenSeconds(const json& time) {
    if (time.is_number_float()) {
        // Beyond a million years the cast to an integer would be undefined: such a time is no time.
        const double seconds = std::trunc(time.get<double>());
        // Written as a negated "less than" so that a NaN, for which every comparison is false, is
        // refused as well.
        if (!(std::abs(seconds) < 3.2e13))
            throw std::invalid_argument(fmt::format("time {} is out of range", time.get<double>()));
        return static_cast<std::int64_t>(seconds);
    }
    if (time.is_number_integer()) return time.get<std::int64_t>();
    throw std::invalid_argument(fmt::format("type must be number, but is {}", time.type_name()));
}

// A family name becomes one concrete model. "0" and "ZZZZ" become empty, which leaves the model to
// the database entry of the registration, if there is one.
std::string lf_canonicalType(std::string type) {
    if (type == "0" || type == "ZZZZ") return {};
    if (type == "A380") return "A388";
    if (type == "B767") return "B763";
    if (type == "B747") return "B744";
    if (type == "B757") return "B752";
    if (type == "B777") return "B77W";  // the family's most flown model, as for its siblings
    return type;
}

std::string lf_cleanCallsign(std::string callsign) {
    // The length is tested before the leading dot goes, so a dot followed by eight characters is
    // dropped whole.
    if (callsign == "null" || callsign.find('@') != std::string::npos || callsign.find("00000") != std::string::npos ||
        callsign.size() > kMaxCallsign)
        return {};
    if (!callsign.empty() && callsign.front() == '.') callsign.erase(0, 1);
    return callsign;
}

// Some parked records carry the registration ("G-ZBKI") in the callsign slot and none in its
// own: a flight callsign never holds a '-', so it is taken as the registration, and the
// database then knows the aircraft's airline instead of it being placed as a private one.
void lf_takeRegistrationFromCallsign(ParkedTrafficRecord& record) {
    // Runs on the cleaned callsign and never replaces a registration the record already has. The
    // callsign keeps its text, so both fields then hold the same one.
    if (!record.registration.empty() || record.callsign.find('-') == std::string::npos) return;
    record.registration = record.callsign;
}

// Half hours since 1970, so that two times a day or more apart differ by a day or more.
std::int64_t lf_halfHoursSince1970(std::int64_t seconds) {
    constexpr std::int64_t kHalfHour_s = 1800;
    // Division rounds towards zero, so a negative remainder takes one more off: -1 s falls in half
    // hour -1, not 0.
    return seconds / kHalfHour_s - (seconds % kHalfHour_s < 0 ? 1 : 0);
}

// The first three categories pass whatever the user chose, the next three follow their switches,
// and a value outside the list is refused.
bool lf_categoryWanted(core::AircraftCategory category, const ParkedFilter& filter) {
    switch (category) {
        case core::Buzjets:
        case core::Large:
        case core::Heavy: return true;
        case core::Light: return filter.lightAircraft;
        case core::HighPerf: return filter.highPerfAircraft;
        case core::Rotorcraft: return filter.helicopters;
    }
    return false;
}

std::vector<platform::FormField> lf_parkedQuery(const std::string& guid, const ParkedBox& box, std::int32_t offset) {
    return {{"GUID", guid},
            {"top", fmt::format("{:.2F}", box.top)},
            {"bottom", fmt::format("{:.2F}", box.bottom)},
            {"left", fmt::format("{:.2F}", box.left)},
            {"right", fmt::format("{:.2F}", box.right)},
            {"querytype", "parkedtraffic"},
            {"toffset", std::to_string(offset)}};
}

// The request and the parsing of every member; false with the status when the service refused,
// false with `unreached` set when the request did not reach it.
bool lf_requestParkedTraffic(const ParkedFetchRequest& request, std::vector<ParkedTrafficRecord>& records, int& status,
                             bool& unreached) {
    RtTrafficClient& client = g_rtTrafficClient;
    const std::string guid = client.guid();
    if (guid.empty()) return false;
    records.clear();
    bool result = false;
    try {
        // A buffer of its own: the live requests write to the client's answerText, and this
        // function may run on another thread.
        std::string answerText;
        const ServiceAnswer answer =
            lf_requestRt(client, "/v4/traffic", lf_parkedQuery(guid, lf_parkedBox(request.parkAirport),
                                                                client.timeOffset_min.load()),
                         answerText);
        if (answer.noHandle) {
            core::g_logger.logError(kNoHandleLine);
            return true;
        }
        if (!answer.transferred) {
            core::g_logger.logErrorf("{} curl parkedtraffic code_pt: {}", gf_nowTimeText(), answer.error);
            unreached = true;
            return false;
        }
        if (answer.empty) {
            status = kStatusNotANumber;
            return false;
        }
        if (answer.status != 200) {
            status = answer.status;
            return false;
        }
        // Set before the parsing: an answer without aircraft is a success with an empty list, and
        // an exception from here on leaves the result true.
        result = true;
        const auto data = answer.json.find("data");
        if (data == answer.json.end() || data->empty()) return true;
        for (const auto& [key, value] : data->items()) {
            try {
                if (auto record = processParkedLine(key, value, request.filter)) records.push_back(std::move(*record));
            } catch (const nwk::SysErrorException&) {
                // a bad position: dropped without a word
            } catch (const std::exception& e) {
                core::g_logger.logf("exception in processLine: {}", e.what());
            }
        }
    } catch (const ServiceErrorPage& e) {
        core::g_logger.logErrorf("parkedtraffic exception: {}", e.what());
        unreached = true;
    } catch (const std::exception& e) {
        core::g_logger.logErrorf("parkedtraffic exception: {}", e.what());
    }
    return result;
}

}  // namespace

std::string lf_isNullText(const json& value) {
    const json& registration = element(value, 4);
    if (!registration.is_string()) return {};
    const auto& text = registration.get_ref<const std::string&>();
    return text == "null" || text.size() > kMaxRegistration ? std::string() : text;
}

std::optional<ParkedTrafficRecord> processParkedLine(std::string_view key, const json& value,
                                                     const ParkedFilter& filter) {
    if (!value.is_array()) throw std::invalid_argument(fmt::format("type must be array, but is {}", value.type_name()));
    ParkedTrafficRecord record;
    record.hexId = lf_parseHexId(std::string(key));
    // Addresses up to and including 10000 (hex 2710) are dropped without a log line.
    if (record.hexId <= 10000U) return std::nullopt;
    record.seen_s = lf_seenSeconds(element(value, 5));
    record.registration = lf_isNullText(value);
    record.model = lf_canonicalType(textOrEmpty(element(value, 3)));
    record.lat_deg = floatOrZero(element(value, 0));
    record.lon_deg = floatOrZero(element(value, 1));
    // The second half refuses a small rectangle north-east of 0/0, where missing coordinates land;
    // 0.0005/0.03 is refused too.
    if (record.lat_deg < -90.0 || record.lat_deg > 90.0 || record.lon_deg < -180.0 || record.lon_deg > 180.0 ||
        (record.lat_deg >= 0.0 && record.lat_deg <= 0.0009 && record.lon_deg >= 0.0 && record.lon_deg <= 0.05))
        throw nwk::SysErrorException(744, fmt::format("lalo:{}", core::gf_positionText({record.lat_deg, record.lon_deg})));
    record.callsign = lf_cleanCallsign(textOrEmpty(element(value, 6)));
    lf_takeRegistrationFromCallsign(record);
    if (!record.registration.empty()) {
        // Looked up before the model is checked, so a record with an unusable type can still pass
        // on the database's model. The operator code, when present, wins over the airline.
        if (const auto entry = catalogue::gf_lookupRegistration(record.registration)) {
            record.airline = entry->airline;
            if (!entry->model.empty()) record.model = entry->model;
            if (!entry->operatorCode.empty()) record.airline = entry->operatorCode;
            // Only a registration the database knows stands in for a missing callsign; it then
            // counts in the later search for duplicate callsigns.
            if (record.callsign.empty()) record.callsign = record.registration;
        }
    }
    if (!catalogue::gf_isValidModel(record.model)) return std::nullopt;
    if (!lf_categoryWanted(catalogue::gf_typeCategory(record.model), filter)) return std::nullopt;
    const json& stand = element(value, 2);
    if (!stand.is_string()) return std::nullopt;
    record.stand = stand.get<std::string>();
    const std::string_view standId = lf_standOfAirport(record.stand, filter.airportCode);
    // An empty reserved or user stand means none; without the first test an empty stand text would
    // equal it and the record would be dropped.
    if (!standId.empty() && (standId == filter.reservedStand || standId == filter.userStand)) return std::nullopt;
    return record;
}

// The length test keeps the index of the "_" inside the text. The result is a view into
// serviceStand and lives no longer than that text.
std::string_view lf_standOfAirport(std::string_view serviceStand, std::string_view airportCode) {
    if (airportCode.empty() || serviceStand.size() <= airportCode.size() || !serviceStand.starts_with(airportCode) ||
        serviceStand[airportCode.size()] != '_')
        return serviceStand;
    return serviceStand.substr(airportCode.size() + 1);
}

void lf_ageParkedRecords(std::vector<ParkedTrafficRecord>& records, std::time_t now_s, std::int32_t maxFit,
                         bool parkTrafficOnly) {
    // Ages count half-hour boundaries, not elapsed time: seen at 1717160000 (half hour 953977) and
    // now 1717160400 (953978) gives age 1 after 400 s.
    const std::int64_t now = lf_halfHoursSince1970(static_cast<std::int64_t>(now_s));
    const auto halfHoursAgo = [now](const ParkedTrafficRecord& r) {
        return std::max<std::int64_t>(0, now - lf_halfHoursSince1970(r.seen_s));
    };
    // An age equal to maxFit stays.
    if (!parkTrafficOnly)
        std::erase_if(records, [&](const ParkedTrafficRecord& r) { return halfHoursAgo(r) > maxFit; });
    // Must come before the duplicates are removed, because there the first record wins, and so the
    // youngest. It compares the unlimited ages, so 60 half hours still goes before 100; equal ages
    // keep their order.
    std::stable_sort(records.begin(), records.end(), [&](const ParkedTrafficRecord& a, const ParkedTrafficRecord& b) {
        return halfHoursAgo(a) < halfHoursAgo(b);
    });
    // What stays from more than a day ago (parked traffic only) is as old as an age can say.
    for (ParkedTrafficRecord& record : records)
        record.age = static_cast<std::int32_t>(std::min<std::int64_t>(halfHoursAgo(record), core::kSlotsPerDay - 1));
    std::set<std::string> stands;
    std::set<std::string> callsigns;
    std::erase_if(records, [&](const ParkedTrafficRecord& r) {
        // The stand is entered before the callsign is looked at, so a record dropped for its
        // callsign still holds its stand against older ones.
        if (!stands.insert(r.stand).second) return true;
        if (!r.callsign.empty() && !callsigns.insert(r.callsign).second) return true;
        return false;
    });
}

// The height is a fixed number of degrees, but a degree of longitude shrinks towards the poles, so
// the sides are found by going 3 nm west and east.
ParkedBox lf_parkedBox(const core::Position& airport) {
    return {airport.lat_deg + kBoxHalfHeight_deg, airport.lat_deg - kBoxHalfHeight_deg,
            core::gf_destinationPoint(airport, -core::kPi / 2.0, kBoxHalfWidth_ft).lon_deg,
            core::gf_destinationPoint(airport, core::kPi / 2.0, kBoxHalfWidth_ft).lon_deg};
}

ParkedFetchResult gf_fetchParkedTraffic(const ParkedFetchRequest& request) {
    ParkedFetchResult result;
    int status = 0;
    // A failure leaves no records. An unreached service returns before the status is judged, as no
    // status came from it; of the refusals only 400 throws, the others are logged and return with
    // ok false.
    if (!lf_requestParkedTraffic(request, result.records, status, result.unreached)) {
        result.records.clear();
        if (result.unreached) return result;  // told by the request's error line
        if (status == 400) throw nwk::SysErrorException(400, "RT API parameter fault");
        if (status == 401)
            core::g_logger.logErrorf("RT Parked traffic: re-authentication to RT API is needed {}",
                                     core::kProductShortName);
        else
            core::g_logger.logErrorf("RT parkedtraffic error status: {}", status);
        result.records.clear();
        return result;
    }
    lf_ageParkedRecords(result.records, core::gf_trafficTime().seconds, request.maxFit, request.parkTrafficOnly);
    result.ok = true;
    return result;
}

}  // namespace feed

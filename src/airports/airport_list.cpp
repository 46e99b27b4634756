/*
 * Loads the airports into a vector sorted by code and the names into a hash map, and looks
 * airports up by binary search. The two reads treat errors differently: a bad airport file becomes
 * a UserErrorException, while an unreadable names file just adds nothing. gf_findAirport relies on
 * the sort made while loading, so whatever changes g_airports must keep that order; before the
 * list is read it finds nothing.
 */
#include "airports/airport_list.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include <pugixml.hpp>

#include "core/errors.h"
#include "core/log.h"
#include "core/paths.h"

namespace airports {

std::vector<AirportRecord> g_airports;
std::unordered_map<std::string, std::string, Fnv1aHash> g_airportNames;

namespace {

constexpr std::size_t kAirportsReserved = 44000;
// Set only after a load that succeeded, so a failed read can be tried again.
bool g_airportsRead = false;

// The standard library's text-to-number rule (leading blanks and a sign allowed, trailing
// characters ignored), but without the locale; errors carry the usual texts.
template <typename Number>
Number lf_parseNumber(std::string_view text, const char* name) {
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || (text[start] >= '\t' && text[start] <= '\r'))) ++start;
    // std::from_chars takes neither leading blanks nor a plus sign, so both are stepped over
    // first: " +52.3" is parsed from the "5".
    if (start < text.size() && text[start] == '+') ++start;
    Number value{};
    const auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value);
    // Empty text ends here too, and that is what a missing attribute gives, so one airport without
    // a "lat" fails the whole list.
    if (error == std::errc::invalid_argument) throw std::invalid_argument(std::string("invalid ") + name + " argument");
    if (error == std::errc::result_out_of_range) throw std::out_of_range(std::string(name) + " argument out of range");
    return value;
}

std::vector<AirportRecord> lf_loadAirportList(const std::filesystem::path& file) {
    pugi::xml_document document;
    const pugi::xml_parse_result loaded = document.load_file(file.c_str());
    if (!loaded) throw std::runtime_error(file.string() + " not loaded " + loaded.description());
    const pugi::xml_node root = document.child("airports");
    if (!root) throw std::runtime_error(file.string() + " not found");

    std::vector<AirportRecord> list;
    list.reserve(kAirportsReserved);
    for (const pugi::xml_node airport : root.children("airport")) {
        AirportRecord record;
        record.code = airport.attribute("code").value();
        record.iata = airport.attribute("iata").value();
        record.lat = lf_parseNumber<double>(airport.attribute("lat").value(), "stod");
        record.lon = lf_parseNumber<double>(airport.attribute("lon").value(), "stod");
        record.alt = lf_parseNumber<float>(airport.attribute("alt").value(), "stof");
        list.push_back(std::move(record));
    }
    // The binary search in gf_findAirport needs this order. The stable sort makes the first of
    // several equal codes in the file the one it finds.
    std::stable_sort(list.begin(), list.end(),
                     [](const AirportRecord& a, const AirportRecord& b) { return a.code < b.code; });
    list.shrink_to_fit();
    return list;
}

}  // namespace

bool gf_readAirports() { return gf_readAirportsFrom(core::g_inputFolder / core::g_airportsMsfsFileName); }

bool gf_readAirportsFrom(const std::filesystem::path& file) {
    // After a successful read the file argument is ignored, even if it names another file; a list
    // read as empty keeps giving false.
    if (g_airportsRead) return !g_airports.empty();
    try {
        // The list is built completely before it is assigned, so a failed load leaves g_airports
        // as it was.
        g_airports = lf_loadAirportList(file);
        g_airportsRead = true;
        core::g_logger.logf("{} airports read from \"{}\"", g_airports.size(), file.string());
        return !g_airports.empty();
    } catch (const pugi::xpath_exception& e) {
        // xpath_exception derives from std::exception, so this handler has to come first or its
        // number would never be used.
        throw nwk::UserErrorException(87, e.what());
    } catch (const std::exception& e) {
        throw nwk::UserErrorException(88, e.what());
    }
}

bool gf_readAirportNames() {
    return gf_readAirportNamesFrom(core::g_inputFolder / core::g_airportsMsfsNamesFileName);
}

bool gf_readAirportNamesFrom(const std::filesystem::path& file) {
    pugi::xml_document document;
    if (document.load_file(file.c_str())) {
        for (const pugi::xml_node airport : document.child("AirportNames").children("airport")) {
            // try_emplace leaves an existing entry alone, so reading again, or reading a second
            // file, adds new codes without changing known names.
            g_airportNames.try_emplace(airport.attribute("ICAO").value(), airport.attribute("name").value());
        }
    }
    core::g_logger.logf("{} airport names read from \"{}\"", g_airportNames.size(), file.string());
    return !g_airportNames.empty();
}

std::optional<AirportRecord> gf_findAirport(std::string_view code) {
    const auto it = std::lower_bound(g_airports.begin(), g_airports.end(), code,
                                     [](const AirportRecord& a, std::string_view c) { return a.code < c; });
    // lower_bound gives the first code not less than the text, which may be another one: with EHAM
    // and EHTX in the list, "EHB" lands on EHTX and is turned down here.
    if (it == g_airports.end() || it->code != code) return std::nullopt;
    return *it;
}

std::string gf_airportDisplayText(const AirportRecord& record) {
    std::string text = record.code.empty() ? "?" : record.code;
    if (!record.iata.empty()) text += " (" + record.iata + ")";
    return text;
}

namespace detail {

void resetAirportLists() {
    g_airports.clear();
    g_airportNames.clear();
    // Without this the next read would return false at once, the list being empty, and never open
    // the file.
    g_airportsRead = false;
}

}  // namespace detail

}  // namespace airports

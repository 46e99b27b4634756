/*
 * Turns parking files into stands, options and single header values. The stand reader walks the
 * parkpos elements and builds each stand with its options, taking airline and type from the
 * registration database where it knows the aircraft. The header readers return nullopt for an
 * absent parameter, which lets callers choose their own default. The small query functions load
 * the file anew on each call and keep nothing in memory. Load failures become plain return values,
 * whereas a repeated stand id is thrown to the caller.
 */
#include "airports/parking_file_reader.h"

#include <unordered_set>

#include <fmt/format.h>

#include "airports/parking_file.h"
#include "airports/parking_folders.h"
#include "airports/parking_lookup.h"
#include "catalogue/dbase.h"
#include "core/errors.h"
#include "core/geo.h"
#include "core/log.h"
#include "core/parameters_xml.h"
#include "core/text_split.h"

namespace airports {

namespace {


// Reports through found whether the parameter exists, because a parameter without a value
// attribute gives the same empty attribute as a missing one. Asking a null node for an attribute
// is allowed in pugixml.
pugi::xml_attribute lf_paramValue(const pugi::xml_document& document, std::string_view name, bool& found) {
    const pugi::xml_node node = core::gf_findParameterNode(document, name);
    found = static_cast<bool>(node);
    return node.attribute("value");
}

StandOption lf_readOption(const pugi::xml_node& opt, std::uint32_t number) {
    StandOption option;
    option.callsign = core::gf_splitColonPair(opt.attribute("cs").value(), option.coupleCallsign);
    option.registration = opt.attribute("reg").value();
    // Needs the registration read just above: a known aircraft overrides the airl and type
    // attributes of the file.
    std::tie(option.airline, option.type) = lf_optionAirlineAndType(option.registration, opt);
    option.soft = core::gf_xmlAttributeAsBool(opt, "soft");
    // A missing day attribute gives 0.
    option.day = opt.attribute("day").as_uint(0);
    option.hours = lf_hours2bitset(opt.attribute("hh").value());
    option.number = number;
    return option;
}

}  // namespace

// ---- Hours text ----

HoursBitset lf_hours2bitset(std::string_view text) {
    // Slots set before a bad piece survive: "14,15,99" logs the bad position and returns 14 and
    // 15.
    HoursBitset hours;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(',', start);
        // The last piece has no comma after it. A trailing comma is harmless, as "14," ends the
        // loop with start at 3, but a leading one gives an empty piece, which stoi rejects.
        if (end == std::string_view::npos) end = text.size();
        const std::string piece(text.substr(start, end - start));
        start = end + 1;
        try {
            const int slot = std::stoi(piece);
            // A negative number becomes a huge size_t in the cast, so it fails the same range
            // check as one that is too large.
            hours.set(static_cast<std::size_t>(slot));  // throws out_of_range outside 0..47
        } catch (const std::out_of_range& e) {
            // stoi's own overflow and the bitset's position error both land here.
            const bool overflow = std::string_view(e.what()).find("stoi") != std::string_view::npos;
            core::g_logger.logErrorf("exception {} in lf_hours2bitset",
                                     overflow ? "stoi argument out of range" : "invalid bitset position");
            break;
        } catch (const std::invalid_argument&) {
            core::g_logger.logErrorf("exception {} in lf_hours2bitset", "invalid stoi argument");
            break;
        }
    }
    return hours;
}

// ---- Stands ----

std::pair<std::string, std::string> lf_optAirlineAndType(const pugi::xml_node& element) {
    return {element.attribute("airl").value(), element.attribute("type").value()};
}

// For a registration in the database the operator code is preferred, with the record's airline
// standing in when that code is empty. The attributes of the element count only for unknown
// registrations.
std::pair<std::string, std::string> lf_optionAirlineAndType(const std::string& registration,
                                                            const pugi::xml_node& element) {
    const auto record = catalogue::gf_lookupRegistration(registration);
    if (!record) return lf_optAirlineAndType(element);
    return {record->operatorCode.empty() ? record->airline : record->operatorCode, record->model};
}

// Appends to stands without clearing it. A document without parkpositions adds nothing, and when a
// repeated id throws, the stands before it have already been added.
void lf_readParkPositions(const pugi::xml_document& document, StandList& stands) {
    const pugi::xml_node parkpositions = document.child("parkpositions");
    if (!parkpositions) return;
    std::unordered_set<std::string> ids;
    for (const pugi::xml_node parkpos : parkpositions.children("parkpos")) {
        std::string id = parkpos.attribute("id").value();
        // A missing id reads as an empty string, so two stands without an id count as a repeat as
        // well.
        if (!ids.insert(id).second) {
            throw nwk::UserErrorException(94, "Parking position " + id + " appears more than once?");
        }
        const double latitude = core::gf_xmlAttributeAsDouble(parkpos, "latitude");
        const double longitude = core::gf_xmlAttributeAsDouble(parkpos, "longitude");
        const double radius_m = core::gf_xmlAttributeAsDouble(parkpos, "radius");

        std::vector<StandOption> options;
        // Room for 128 options avoids repeated regrowth while reading; shrink_to_fit afterwards
        // asks for the unused part back, as the vector lives on in the stand.
        options.reserve(128);
        std::uint32_t counter = 1;
        for (const pugi::xml_node opt : parkpos.children("opt")) {
            std::string couple;
            // Skipped before the counter moves, so numbers stay consecutive: a normal option, a
            // "TOW " one and another normal one give 1 and 2. The trailing space matters, since a
            // callsign like "TOWER1" is kept.
            if (core::gf_splitColonPair(opt.attribute("cs").value(), couple).starts_with("TOW ")) continue;
            options.push_back(lf_readOption(opt, counter++));
        }
        options.shrink_to_fit();

        // The file holds the heading in degrees and the stand takes radians, so 90.0 is passed as
        // about 1.571.
        stands.emplace_back(std::move(id), std::move(options), latitude, longitude,
                            core::gf_xmlAttributeAsDouble(parkpos, "heading") * core::kRadiansPerDegree, radius_m,
                            core::gf_xmlAttributeAsBool(parkpos, "cargo"), core::gf_xmlAttributeAsBool(parkpos, "ramp"),
                            core::gf_xmlAttributeAsBool(parkpos, "heli"));
    }
}

StandOption lf_readLearnedOption(const pugi::xml_node& opt, std::uint32_t number) {
    StandOption option = lf_readOption(opt, number);
    // This flag is the only difference from an option read by lf_readParkPositions.
    option.open = true;
    return option;
}

// ---- Header values ----

std::optional<bool> lf_apfParamBool(const pugi::xml_document& document, std::string_view name) {
    bool found = false;
    const pugi::xml_attribute value = lf_paramValue(document, name, found);
    if (!found) return std::nullopt;
    // A parameter that is present but has no value attribute is false, not nullopt.
    return value && core::gf_parseParameterBool(value.value());
}

std::optional<std::int32_t> lf_apfParamInt(const pugi::xml_document& document, std::string_view name) {
    bool found = false;
    const pugi::xml_attribute value = lf_paramValue(document, name, found);
    if (!found) return std::nullopt;
    // A present parameter with a missing or non-numeric value gives 0, so value_or in the callers
    // covers only an absent parameter.
    return value.as_int(0);
}

std::optional<std::string> lf_apfParamText(const pugi::xml_document& document, std::string_view name) {
    bool found = false;
    const pugi::xml_attribute value = lf_paramValue(document, name, found);
    if (!found) return std::nullopt;
    return std::string(value.value());
}

// False for a missing file as well as for malformed XML; callers do not learn which.
bool lf_loadApf(pugi::xml_document& document, const std::filesystem::path& path) {
    return static_cast<bool>(document.load_file(path.c_str()));
}

std::int32_t gf_readNumParkpos(const std::filesystem::path& path) {
    pugi::xml_document document;
    if (!lf_loadApf(document, path)) return 0;
    // Returns the count stated in the header, without counting the parkpos elements.
    return lf_apfParamInt(document, "num_parkpos").value_or(0);
}

std::string lf_readApfPublisherField(const std::filesystem::path& path) {
    pugi::xml_document document;
    if (!lf_loadApf(document, path)) return {};
    return lf_apfParamText(document, "publisher").value_or("");
}

std::string gf_readApfPublisherInfo(const std::filesystem::path& path) {
    pugi::xml_document document;
    if (!lf_loadApf(document, path)) return fmt::format("\"{}\" not found", path.string());
    const auto publisher = lf_apfParamText(document, "publisher");
    // Text is returned only for the exact publisher "unknown" with both other names shorter than
    // four bytes. Manufacturer "abc" and no creator give "manufacturer=abc, creator=".
    if (!publisher || *publisher != "unknown") return {};
    const std::string manufacturer = lf_apfParamText(document, "manufacturer").value_or("");
    const std::string creator = lf_apfParamText(document, "creator").value_or("");
    if (manufacturer.size() >= 4 || creator.size() >= 4) return {};
    return fmt::format("{}={}, {}={}", "manufacturer", manufacturer, "creator", creator);
}

bool gf_readApfQualityFactors(std::string_view code) {
    pugi::xml_document document;
    if (!lf_loadApf(document, g_archiveStockFolder / gf_apfXmlName(code))) return false;
    const auto real = lf_apfParamInt(document, "Qf_real");
    const auto soft = lf_apfParamInt(document, "Qf_soft");
    // One factor of 0 or more is enough; -1 stands for no factor, so -1 and 10 give true, -1 and
    // -1 false.
    return (real && *real >= 0) || (soft && *soft >= 0);
}

// Compares ids exactly and builds no stands, so a repeated id does not matter here. Exceptions end
// as false, which lets the reading of the park-airport list carry on with its next line.
bool gf_readApfForGateCheck(std::string_view code, std::string_view standId) {
    try {
        const std::filesystem::path path = gf_findApfPath(code);
        if (path.empty()) return false;
        pugi::xml_document document;
        if (!lf_loadApf(document, path)) return false;
        const pugi::xml_node parkpositions = document.child("parkpositions");
        if (!parkpositions) return false;
        for (const pugi::xml_node parkpos : parkpositions.children("parkpos")) {
            if (standId == parkpos.attribute("id").value()) return true;
        }
        return false;
    } catch (const std::exception& e) {
        core::g_logger.logErrorf("exception in gf_readApfForGateCheck: {}", e.what());
        return false;
    }
}

}  // namespace airports

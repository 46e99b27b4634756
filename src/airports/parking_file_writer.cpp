/*
 * Builds a parking file as an XML document in memory and saves it: meta info, then "parameters",
 * then one "parkpos" per stand under "parkpositions". The dump flag chooses between two shapes.
 * Without it each stand gets its full geometry and no options; with it the user's parking settings
 * and the stands' options are added, while geometry is mostly cut down to what changed. The
 * handmade flag and an "unknown" publisher add further parameters. A false from a parameter or
 * section step travels up to gf_writeApf, which then saves nothing.
 */
#include <fmt/format.h>

#include "airports/park_airports.h"
#include "airports/parking_file.h"
#include "catalogue/dbase.h"
#include "core/file_utils.h"
#include "core/meta_info.h"
#include "core/parameter_catalogue.h"
#include "core/parameters_xml.h"

namespace airports {

namespace {

// Stand headings are held in radians and written in degrees.
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kMetresPerNm = 1852.0;

void lf_setAttribute(pugi::xml_node node, const char* name, const std::string& value) {
    node.append_attribute(name).set_value(value.c_str());
}

void lf_setBoolAttribute(pugi::xml_node node, const char* name, bool value) {
    node.append_attribute(name).set_value(value ? "true" : "false");
}

// Metres with one decimal, for example 0.02 nm * 1852 = 37.04, written "37.0". Both attribute sets
// use it, so a radius reads the same in either.
std::string lf_radiusText(const Stand& stand) { return fmt::format("{:.1F}", stand.radius_nm * kMetresPerNm); }

// Everything needed to place a stand without another file. Six decimals of a degree keep latitude
// to about 0.1 m.
void lf_writeFullSet(pugi::xml_node parkpos, const Stand& stand) {
    lf_setAttribute(parkpos, "latitude", fmt::format("{:.6f}", stand.latitude));
    lf_setAttribute(parkpos, "longitude", fmt::format("{:.6f}", stand.longitude));
    lf_setAttribute(parkpos, "heading", fmt::format("{:.1F}", stand.heading * kDegreesPerRadian));
    lf_setAttribute(parkpos, "radius", lf_radiusText(stand));
    // A helipad gets "heli" in place of "cargo", so its cargo flag is not written here.
    if (stand.heli) {
        lf_setBoolAttribute(parkpos, "heli", true);
    } else {
        lf_setBoolAttribute(parkpos, "cargo", stand.cargo);
    }
    lf_setBoolAttribute(parkpos, "ramp", stand.ramp);
    if (stand.manual) lf_setBoolAttribute(parkpos, "manual", true);
}

// Only the values that changed, each paired with a "_change" attribute that marks it. A stand
// whose cargo flag alone changed gets "cargo_change" and "cargo" but no radius.
void lf_writeChangeSet(pugi::xml_node parkpos, const Stand& stand) {
    if (stand.radiusChanged) {
        lf_setBoolAttribute(parkpos, "radius_change", true);
        lf_setAttribute(parkpos, "radius", lf_radiusText(stand));
    }
    if (stand.cargoChanged) {
        lf_setBoolAttribute(parkpos, "cargo_change", true);
        lf_setBoolAttribute(parkpos, "cargo", stand.cargo);
    }
}

// The range the user set. While AUTO_RANGE is on, LATERAL_RANGE holds the range computed from
// the aircraft's situation (8 nm on the ground) and the user's own is kept aside; written as it
// stood, the next visit took the 8 for the range to go back to, and a user who had set 40
// found 8 when AUTO_RANGE went off.
std::int32_t lf_userLateralRange() {
    if (!core::AUTO_RANGE.value()) return core::LATERAL_RANGE.value();
    return core::LATERAL_RANGE.clamp(g_savedLateralRange.load());
}

}  // namespace

// Numbers of the set slots in ascending order, joined by commas: slots 0, 5 and 23 give "0,5,23",
// and no set slot gives "".
std::string lf_parkPosHoursText(const HoursBitset& hours) {
    std::string text;
    for (std::size_t slot = 0; slot < hours.size(); ++slot) {
        if (!hours.test(slot)) continue;
        if (!text.empty()) text += ',';
        text += std::to_string(slot);
    }
    return text;
}

void lf_parkPosOptionsText(pugi::xml_node parkpos, const StandOption& option, const AirportParkingFile&) {
    pugi::xml_node opt = parkpos.append_child("opt");
    lf_setAttribute(opt, "reg", option.registration);
    // Airline and type are left out for a known registration, because lf_optionAirlineAndType
    // takes them from the aircraft database on reading. For an unknown one the file is the only
    // source.
    if (!catalogue::gf_isKnownRegistration(option.registration)) {
        lf_setAttribute(opt, "airl", option.airline);
        lf_setAttribute(opt, "type", option.type);
    }
    if (option.soft) lf_setBoolAttribute(opt, "soft", true);
    lf_setAttribute(opt, "day", std::to_string(option.day));
    lf_setAttribute(opt, "hh", lf_parkPosHoursText(option.hours));
    // Both callsigns share one attribute, split by a colon: "AB1" with couple "AB2" gives
    // "AB1:AB2". A couple callsign alone gives ":AB2", so its place after the colon is kept; with
    // neither, "cs" is left out.
    std::string callsigns = option.callsign;
    if (!option.coupleCallsign.empty()) callsigns += ":" + option.coupleCallsign;
    if (!callsigns.empty()) lf_setAttribute(opt, "cs", callsigns);
}

void lf_writeParkPos(pugi::xml_node parkpositions, const Stand& stand, bool dump, const AirportParkingFile& file) {
    pugi::xml_node parkpos = parkpositions.append_child("parkpos");
    lf_setAttribute(parkpos, "id", stand.id);
    // A handmade file is read back as a full parking file: each of its stands needs its
    // position and kind, also when its radius or cargo flag changed.
    if (!dump || stand.manual || file.handmade) {
        lf_writeFullSet(parkpos, stand);
    } else if (stand.radiusChanged || stand.cargoChanged) {
        // In a dump, a stand that is neither manual nor changed, in a file that is not handmade,
        // falls through both branches and carries just its id and options.
        lf_writeChangeSet(parkpos, stand);
    }
    if (!dump) return;
    for (const StandOption& option : stand.options) {
        // Fake options only fill the stands of this visit; they are never learned data.
        if (option.number == 0 || option.fake) continue;
        lf_parkPosOptionsText(parkpos, option, file);
    }
}

// Each append is guarded by ok, so after the first failure the later ones are skipped and false is
// returned. The document then holds a partial "parameters" node and must not be saved.
bool lf_writeApfParameters(pugi::xml_document& document, const AirportParkingFile& file, bool dump) {
    pugi::xml_node parameters = document.append_child("parameters");
    if (!parameters) return false;
    using core::gf_appendBoolParameterNode;
    using core::gf_appendIntParameterNode;
    using core::gf_appendParameterNode;
    bool ok = gf_appendParameterNode(parameters, "airport_name", file.airportName) &&
              gf_appendParameterNode(parameters, "publisher", file.publisher);
    if (file.handmade) ok = ok && gf_appendBoolParameterNode(parameters, "handmade", true);
    // Written under the same file-level conditions as the full geometry: a handmade file, or one
    // written without dump.
    if (file.handmade || !dump) ok = ok && gf_appendParameterNode(parameters, "altitude", fmt::format("{}", file.altitude));
    // This count is what lf_linkAirport reads back through gf_readNumParkpos to compare an
    // archived file with a scenery file, so it has to match the number of "parkpos" elements
    // written below.
    ok = ok && gf_appendIntParameterNode(parameters, "num_parkpos", static_cast<std::int32_t>(file.stands.size()));
    if (file.handmade) {
        ok = ok && gf_appendIntParameterNode(parameters, "Qf_real", file.qfReal) &&
             gf_appendIntParameterNode(parameters, "Qf_soft", file.qfSoft);
    }
    // With no known publisher, the path, manufacturer and creator are recorded so that the file
    // still tells where its stands came from.
    if (file.publisher == "unknown") {
        ok = ok && gf_appendParameterNode(parameters, "BGLpath", file.bglPath) &&
             gf_appendParameterNode(parameters, "manufacturer", file.manufacturer) &&
             gf_appendParameterNode(parameters, "creator", file.creator);
    }
    // From here on come the user's settings, which belong to a dump only.
    if (!dump) return ok;
    ok = ok && gf_appendIntParameterNode(parameters, core::LATERAL_RANGE.name, lf_userLateralRange()) &&
         gf_appendBoolParameterNode(parameters, core::AUTO_RANGE.name, core::AUTO_RANGE.value()) &&
         gf_appendBoolParameterNode(parameters, core::WEEK.name, core::WEEK.value()) &&
         gf_appendBoolParameterNode(parameters, core::PARK_FAKE.name, core::PARK_FAKE.value()) &&
         gf_appendBoolParameterNode(parameters, core::PARK_SOFT.name, core::PARK_SOFT.value()) &&
         gf_appendIntParameterNode(parameters, core::parking_percentage.name, core::parking_percentage.value()) &&
         gf_appendBoolParameterNode(parameters, core::INITIAL_LOAD_ONLY.name, core::INITIAL_LOAD_ONLY.value()) &&
         gf_appendIntParameterNode(parameters, core::MAX_FIT.name, core::MAX_FIT.value()) &&
         gf_appendBoolParameterNode(parameters, core::RT_PARKTRAFFIC_ONLY.name, core::RT_PARKTRAFFIC_ONLY.value());
    // Written only when it differs from its default, so a missing MAX_LIVE in a dump means the
    // default was in force.
    if (core::MAX_LIVE.value() != core::MAX_LIVE.defaultValue) {
        ok = ok && gf_appendIntParameterNode(parameters, core::MAX_LIVE.name, core::MAX_LIVE.value());
    }
    return ok && gf_appendBoolParameterNode(parameters, core::LEARN_SOFT.name, core::LEARN_SOFT.value());
}

// Fills the document in file order. After a false it may be partly filled, so callers have to
// discard it.
bool gf_buildApfDocument(const AirportParkingFile& file, bool dump, pugi::xml_document& document) {
    if (!core::gf_writeMetaInfo(document)) return false;
    if (!lf_writeApfParameters(document, file, dump)) return false;
    pugi::xml_node parkpositions = document.append_child("parkpositions");
    if (!parkpositions) return false;
    for (const Stand& stand : file.stands) lf_writeParkPos(parkpositions, stand, dump, file);
    return true;
}

bool gf_writeApf(const AirportParkingFile& file, const std::filesystem::path& path, bool dump) {
    pugi::xml_document document;
    // The && keeps the save from running on an incomplete document, so a failed build leaves an
    // existing file at the path untouched.
    return gf_buildApfDocument(file, dump, document) && core::gf_saveXmlDocumentWhole(document, path);
}

}  // namespace airports

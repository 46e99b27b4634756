// Reading input/dbase.xml into the catalogue's type, airline, wingspan and registration tables.
#include <algorithm>
#include <exception>
#include <stdexcept>

#include <fmt/format.h>
#include <fmt/std.h>

#include "catalogue/aircraft_types.h"
#include "catalogue/dbase.h"
#include "catalogue/detail/publisher_patterns.h"
#include "catalogue/detail/text_pieces.h"
#include "catalogue/regcode_scrambling.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/parameters_xml.h"
#include "core/paths.h"

namespace catalogue {

// Whatever is added to these tables must also be emptied in gf_clearDbase, or a second read would
// mix old and new entries.
CodeSet g_validModels;
CodeSet g_heavyTypes;
CodeSet g_largeTypes;
CodeSet g_buzjetTypes;
CodeSet g_highPerfTypes;
CodeSet g_rotorcraftTypes;
CodeSet g_cargoTypes;
CodeSet g_icaoAirlines;
CodeSet g_cargoOperators;
std::vector<std::vector<std::string>> g_similarGroups;
std::vector<std::vector<std::string>> g_publisherPatterns;
std::map<std::string, double, std::less<>> g_wingspans;
// Raised only by entries of the wingspans section; the default sizes of categories do not enter
// it.
double g_maxHalfSpan = 0.0;
// Indexed by AircraftCategory, and all 0 until lf_computeCategoryWingspans has run.
std::array<double, kAircraftCategoryCount> g_categoryHalfSpans{};
std::unordered_map<std::string, DbaseRegistrationRecord> g_dbaseRegistrations;

namespace {

constexpr double kMetresPerNm = 1852.0;

std::string lf_pathText(const std::filesystem::path& path) { return path.string(); }

// Every comma piece of the attribute over all items of the section, as stored.
CodeSet lf_readSectionItems(const pugi::xml_document& doc, const char* section, const char* item,
                            const char* attribute) {
    CodeSet pieces;
    // For a missing section pugixml returns a null node without children, so the loop does nothing
    // and the check below treats missing and empty alike.
    for (pugi::xml_node node : doc.child(section).children(item))
        for (std::string& piece : detail::nonEmptyPieces(node.attribute(attribute).value()))
            pieces.insert(std::move(piece));
    // Counts the pieces as stored, before decoding; what a caller drops afterwards does not bring
    // this error.
    if (pieces.empty())
        throw nwk::UserErrorException(61,
                                      fmt::format("In an xml file section {} {} {} is empty ", section, item, attribute));
    return pieces;
}

void lf_readTypeSection(const pugi::xml_document& doc, const char* section, const char* item, CodeSet& target) {
    for (const std::string& stored : lf_readSectionItems(doc, section, item, "types")) {
        std::string type = lf_decryptTypeCode(stored);
        // A piece that decodes to nothing is left out, so the empty text never becomes a type.
        if (!type.empty()) target.insert(std::move(type));
    }
}

// A bad code is skipped with an error line: one damaged entry must not stop every start.
void lf_readCodeSection(const pugi::xml_document& doc, const char* section, CodeSet& target) {
    for (const std::string& stored : lf_readSectionItems(doc, section, "ICAO", "codes")) {
        try {
            // The decoding throws for a bad code, and the try block sits inside the loop so that
            // the codes after it are still read.
            target.insert(gf_decryptAirline(stored));
        } catch (const std::runtime_error& e) {
            core::g_logger.logErrorf("{} in section {}, skipped", e.what(), section);
        }
    }
}

// The tables of the sections every good file has.
struct RequiredTables {
    // References let the same reading code fill either the shared tables or the scratch sets of
    // gf_checkDbaseFile. Both callers initialise this struct by position and all members have one
    // type, so the compiler would not notice a changed order.
    CodeSet& validModels;
    CodeSet& highPerfTypes;
    CodeSet& heavyTypes;
    CodeSet& largeTypes;
    CodeSet& buzjetTypes;
    CodeSet& rotorcraftTypes;
    CodeSet& cargoTypes;
    CodeSet& icaoAirlines;
    CodeSet& cargoOperators;
};

// Throws nwk::UserErrorException 61 at the first section that is missing or empty.
void lf_readRequiredSections(const pugi::xml_document& doc, const RequiredTables& tables) {
    // When a section throws, the tables of the sections before it are already filled and the later
    // ones are untouched.
    lf_readTypeSection(doc, "aircrafts", "aircraft", tables.validModels);
    lf_readTypeSection(doc, "high_performance", "hpf", tables.highPerfTypes);
    lf_readTypeSection(doc, "heavy", "hvy", tables.heavyTypes);
    lf_readTypeSection(doc, "large", "lar", tables.largeTypes);
    lf_readTypeSection(doc, "buzjet", "bzj", tables.buzjetTypes);
    lf_readTypeSection(doc, "rotorcraft", "rot", tables.rotorcraftTypes);
    lf_readTypeSection(doc, "cargo_types", "cargo_type", tables.cargoTypes);
    lf_readCodeSection(doc, "ICAO_airlines", tables.icaoAirlines);
    lf_readCodeSection(doc, "cargo_operators", tables.cargoOperators);
}

// Throws nwk::UserErrorException 60 when the file does not load as XML.
void lf_loadDbase(pugi::xml_document& doc, const std::filesystem::path& path) {
    const pugi::xml_parse_result loaded = doc.load_file(path.c_str());
    if (!loaded)
        throw nwk::UserErrorException(60, fmt::format("\"{}\" not read because of {}", lf_pathText(path),
                                                      loaded.description()));
}

void lf_readSimilarTypes(const pugi::xml_document& doc) {
    g_similarGroups.reserve(64);
    // This section is optional: without it the loop finds no node and no group is stored.
    for (pugi::xml_node node : doc.child("similar_types").children("similar")) {
        std::vector<std::string> group;
        for (const std::string& stored : detail::nonEmptyPieces(node.attribute("types").value())) {
            std::string type = lf_decryptTypeCode(stored);
            if (!type.empty()) group.push_back(std::move(type));
        }
        // Only the types within a group are sorted; the groups themselves keep the order of the
        // file.
        std::sort(group.begin(), group.end());
        if (!group.empty()) g_similarGroups.push_back(std::move(group));
    }
    g_similarGroups.shrink_to_fit();
}

// "Pub,abc,def" becomes {"Pub", "abc", "def"}. A text without any piece gives no group, so every
// group has a front() for gf_findPublisher to return as the name.
std::vector<std::vector<std::string>> lf_splitEachAtComma(const std::vector<std::string>& texts) {
    std::vector<std::vector<std::string>> groups;
    for (const std::string& text : texts) {
        std::vector<std::string> group = detail::nonEmptyPieces(text);
        if (!group.empty()) groups.push_back(std::move(group));
    }
    return groups;
}

void lf_readPublishers(const pugi::xml_document& doc, const std::filesystem::path& path) {
    try {
        std::vector<std::string> names;
        for (pugi::xml_node node : doc.child("publishers").children("pub")) names.emplace_back(node.attribute("names").value());
        // std::unique removes only neighbouring equals, hence the sort first. It also fixes the
        // search order, in which gf_findPublisher takes the first group that matches. Whole texts
        // are compared, so two entries with one name but different patterns both stay.
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        g_publisherPatterns.reserve(640);
        for (auto& group : lf_splitEachAtComma(names)) g_publisherPatterns.push_back(std::move(group));
        g_publisherPatterns.shrink_to_fit();
        // Must follow the last change to g_publisherPatterns: gf_findPublisher indexes the
        // compiled expressions by the same group and pattern positions, and compares only the
        // number of groups before it relies on them.
        detail::lf_compilePublisherPatterns();
    } catch (const std::exception& e) {
        throw nwk::SysErrorException(299, fmt::format("exception {} in reading publishers from \"{}\"", e.what(),
                                                      lf_pathText(path)));
    }
}

void lf_readWingspans(const pugi::xml_document& doc, const std::filesystem::path& path) {
    try {
        for (pugi::xml_node node : doc.child("wingspans").children("wingspan")) {
            const std::string type = lf_attributeText(node, "type");
            // Looks in g_validModels, so the required sections must have been read before.
            if (!gf_isValidModel(type)) {
                core::g_logger.logErrorf("wingspan model {} is no valid model, skipped", type);
                continue;
            }
            // A span of 35.8 m gives 17.9 m, about 0.00967 nm.
            const double halfSpan_nm = core::gf_xmlAttributeAsDouble(node, "meters") * 0.5 / kMetresPerNm;
            g_wingspans.emplace(type, halfSpan_nm);  // the first entry of a type wins
            g_maxHalfSpan = std::max(g_maxHalfSpan, halfSpan_nm);
        }
    } catch (const std::exception& e) {
        throw nwk::SysErrorException(288, fmt::format("exception {} in reading wingspans from \"{}\"", e.what(),
                                                      lf_pathText(path)));
    }
    // Always computed, so that a category without entries gets a usable size.
    lf_computeCategoryWingspans();
}

void lf_readRegistrations(const pugi::xml_document& doc) {
    g_dbaseRegistrations.clear();
    for (pugi::xml_node node : doc.child("dbase").children("db")) {
        const std::string key = lf_decryptRegcodeField(node.attribute("reg").value());
        DbaseRegistrationRecord record;
        // Both codes are decoded before anything is stored, so one bad code drops the whole
        // record, not just its field.
        try {
            record.airline = gf_decryptAirline(node.attribute("airl").value());
            record.operatorCode = gf_decryptAirline(node.attribute("opr").value());
        } catch (const std::runtime_error& e) {
            core::g_logger.logErrorf("{} in the record of regcode {}, skipped", e.what(), key);
            continue;
        }
        record.model = lf_attributeText(node, "type");
        record.cargo = core::gf_xmlAttributeAsBool(node, "cargo");
        // emplace keeps the record already there, so the first one of a registration wins and
        // later ones are only logged.
        if (!g_dbaseRegistrations.emplace(key, std::move(record)).second)
            core::g_logger.logErrorf("regcode {} already exists", key);
    }
}

}  // namespace

void gf_clearDbase() {
    for (CodeSet* set : {&g_validModels, &g_heavyTypes, &g_largeTypes, &g_buzjetTypes, &g_highPerfTypes,
                         &g_rotorcraftTypes, &g_cargoTypes, &g_icaoAirlines, &g_cargoOperators})
        set->clear();
    g_similarGroups.clear();
    g_publisherPatterns.clear();
    // With no patterns left this empties the compiled expressions too, keeping both tables the
    // same size.
    detail::lf_compilePublisherPatterns();
    g_wingspans.clear();
    g_maxHalfSpan = 0.0;
    g_categoryHalfSpans = {};
    g_dbaseRegistrations.clear();
}

bool gf_readDbaseFile(const std::filesystem::path& path) {
    pugi::xml_document doc;
    lf_loadDbase(doc, path);
    // Comes after loading, so a file that is no readable XML leaves the previous tables in use. A
    // missing required section shows only after this point, when the old contents are gone;
    // gf_checkDbaseFile can find that out beforehand.
    gf_clearDbase();  // a second read (a downloaded update) replaces, never adds to, the first
    lf_readRequiredSections(doc, {g_validModels, g_highPerfTypes, g_heavyTypes, g_largeTypes, g_buzjetTypes,
                                  g_rotorcraftTypes, g_cargoTypes, g_icaoAirlines, g_cargoOperators});
    lf_readSimilarTypes(doc);
    lf_readPublishers(doc, path);
    // Needs the type sets from the required sections twice: to accept a model and to put its span
    // into a category average.
    lf_readWingspans(doc, path);
    lf_readRegistrations(doc);
    core::g_logger.logf("{} dbase records from \"{}\" read", g_dbaseRegistrations.size(), lf_pathText(path));
    return true;
}

void gf_checkDbaseFile(const std::filesystem::path& path) {
    pugi::xml_document doc;
    lf_loadDbase(doc, path);
    // One set for each member of RequiredTables. Their contents are dropped on return; the result
    // of the check is whether an exception was thrown.
    std::array<CodeSet, 9> scratch;
    lf_readRequiredSections(doc, {scratch[0], scratch[1], scratch[2], scratch[3], scratch[4], scratch[5], scratch[6],
                                  scratch[7], scratch[8]});
}

bool gf_readDbase() { return gf_readDbaseFile(core::g_inputFolder / kDbaseFileName); }

}  // namespace catalogue

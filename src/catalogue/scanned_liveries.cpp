/*
 * Stores g_liveries as XML and reads it back, so that a later run can do without a scan. Both
 * directions work on the global list: saving walks it in order, and reading empties it and fills
 * it in file order. The element and attribute names are spelled out in lf_saveLiveryElement and
 * again in lf_readScannedLiveriesFrom, so a change in one needs the same change in the other.
 */
#include "catalogue/scanned_liveries.h"

#include <fmt/format.h>

#include "core/errors.h"
#include "core/file_utils.h"
#include "core/log.h"
#include "core/meta_info.h"
#include "core/paths.h"

namespace catalogue {

void lf_saveLiveryElement(pugi::xml_node& liveries, const LiveryData& livery) {
    pugi::xml_node element = liveries.append_child("liv");
    element.append_attribute("airl").set_value(livery.airline.c_str());
    element.append_attribute("type").set_value(livery.model.c_str());
    // Written only for cargo liveries; startsTrue reads the missing attribute back as false.
    if (livery.cargo) element.append_attribute("cargo").set_value("true");
    element.append_attribute("title").set_value(livery.title.c_str());
    element.append_attribute("atcid").set_value(livery.atcId.c_str());
}

void lf_saveScannedLiveries() { lf_saveScannedLiveriesTo(core::g_liveriesScannedPath); }

void lf_saveScannedLiveriesTo(const std::filesystem::path& file) {
    // An empty list leaves an existing file as it is, so the previous result stays readable.
    if (g_liveries.empty()) return;
    pugi::xml_document document;
    core::gf_writeMetaInfo(document);  // a missing header only makes the next read log it
    pugi::xml_node liveries = document.append_child("liveries");
    for (const LiveryData& livery : g_liveries) lf_saveLiveryElement(liveries, livery);
    core::gf_saveXmlDocument(document, file);
    core::g_logger.logf("{} liveries in {}", g_liveries.size(), file.string());
}

void lf_readScannedLiveries() { lf_readScannedLiveriesFrom(core::g_liveriesScannedPath); }

namespace {
// A missing attribute has the value "" in pugixml, never null, so the first character is then the
// terminator and the result is false. Only that character counts: "true", "Yes" and "1" are all
// true.
bool startsTrue(const pugi::xml_attribute& attribute) {
    const char first = attribute.value()[0];
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}
}  // namespace

void lf_readScannedLiveriesFrom(const std::filesystem::path& file) {
    // Emptied before anything can throw, so a failed read never leaves liveries of an earlier one
    // behind.
    g_liveries.clear();
    const std::string pathText = file.string();
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_file(file.c_str());
    if (!parsed) {
        // A truncated file (a save cut short) is worth telling apart from a missing one.
        if (std::filesystem::exists(file)) core::g_logger.logErrorf("{}: {}", pathText, parsed.description());
        throw nwk::UserErrorException(51, fmt::format("File {} not found", pathText));
    }
    core::gf_checkMetaInfo(document);  // logs "meta data incorrect?"; reading goes on
    const pugi::xml_node liveries = document.child("liveries");
    if (!liveries) throw nwk::UserErrorException(52, fmt::format("{} does not contain a <liveries> section", pathText));
    for (const pugi::xml_node element : liveries.children("liv")) {
        g_liveries.emplace_back(element.attribute("airl").value(), element.attribute("type").value(),
                                element.attribute("title").value(), element.attribute("atcid").value(), 0,
                                startsTrue(element.attribute("cargo")));
    }
    if (g_liveries.empty()) throw nwk::UserErrorException(53, pathText + " does not contain liveries");
    core::g_logger.logf("No scan done, {} liveries read from {}", g_liveries.size(), pathText);
}

}  // namespace catalogue

/*
 * Reads type and airline codes from aircraft.cfg lines or from the file's path, and settles them
 * against the known models, airlines and fix tables. The type comes from icao_type_designator,
 * then from base_container through the conversion table, while lf_fixModelFromPath takes it from
 * an IVAO folder name instead; all three end in settleTypeCode. Airline codes are read by
 * lf_readIcaoAirline and later turned into records one at a time by lf_finishLiveryRecord, which
 * changes the section values and the title flag shared by the codes of one section. An empty
 * string means that no usable code was found.
 */
#include "catalogue/livery_codes.h"

#include <array>
#include <stdexcept>

#include <fmt/format.h>

#include "catalogue/aircraft_types.h"
#include "catalogue/detail/cfg_text.h"
#include "catalogue/fltsim_sections.h"
#include "core/text_split.h"
#include "catalogue/model_fixes.h"

namespace catalogue {

// The keys are container folder names without the leading "..\" and must match in exact letter
// case.
const std::unordered_map<std::string, std::string> g_modelConversionTable = {
    {"Asobo_FlightDesignCT", "FDCT"}, {"Asobo_DA40_TDI", "DA40"},
    {"Asobo_Longitude", "C700"},      {"Asobo_DA40_NG", "DA40"},
    {"Asobo_VL3", "VL3"},             {"Asobo_Cap10C", "CP10"},
    {"Asobo_Savage_Cub", "SAVG"},     {"Asobo_CJ4", "C25C"},
    {"Asobo_Savage_ShockUltra", "SAVG"}, {"Asobo_C152", "C152"},
    {"Asobo_XCub", "CC19"},           {"Asobo_C152_Aerobat", "C152"},
    {"Asobo_Pitts", "PTS2"},          {"Asobo_C172sp_AS1000", "C172"},
    {"Asobo_SR22", "SR22"},           {"Asobo_C172sp_classic", "C172"},
    {"Asobo_Icon", "A5"},             {"Asobo_Bonanza_G36", "BE36"},
    {"Asobo_TBM930", "TBM9"},         {"Asobo_Baron_G58", "B58T"},
    {"Asobo_KingAir350", "B350"},     {"Asobo_B747_8i", "B748"},
    {"Asobo_E330", "E300"},           {"Asobo_B787_10", "B78X"},
    {"Asobo_DV20", "DV20"},           {"Asobo_208B_GRAND_CARAVAN_EX", "C208"},
    {"Asobo_DR400", "DR40"},          {"Asobo_A320_NEO", "A20N"},
    {"Asobo_DA62", "DA62"},           {"FlyByWire_A320_NEO", "A20N"},
};

bool lf_isHouseCode(std::string_view code) {
    static constexpr std::array<std::string_view, 5> kHouseCodes = {"BOE", "AIB", "EMB", "BBA", "AED"};
    for (std::string_view house : kHouseCodes)
        if (code == house) return true;
    return false;
}

std::string lf_readIcaoTypeDesignator(std::string_view line) {
    const auto raw = detail::keyLineValue(line, "icao_type_designator");
    if (!raw) return {};
    std::string type = core::gf_unquote(*raw);
    // "A320neo" is cut to "A320". An empty value gives the same result as another key's line, so
    // the caller searches on.
    if (type.size() > 4) type.resize(4);
    detail::toUpperAscii(type);
    return type;
}

std::string lf_readBaseContainer(std::string_view line) {
    const auto raw = detail::keyLineValue(line, "base_container");
    if (!raw) return {};
    const std::string value = core::gf_unquote(*raw);
    // Usually "..\Name": the name follows the first three characters.
    if (value.size() < 3) throw std::out_of_range(fmt::format("base_container value \"{}\" too short", value));
    // "..\Asobo_CJ4" is looked up as "Asobo_CJ4" and gives "C25C". A name outside the table gives
    // an empty result, and the search goes on with the next line.
    const auto found = g_modelConversionTable.find(value.substr(3));
    if (found == g_modelConversionTable.end()) return {};
    return detail::upperAscii(found->second);
}

bool lf_readIcaoAirline(std::string_view line, std::string& airline) {
    const auto raw = detail::keyLineValue(line, "icao_airline");
    if (!raw) return false;
    std::string value = core::gf_unquote(*raw);
    // Must be tested before the upper-casing, which would destroy the lower-case letters it
    // compares.
    const bool recorder = value == "ZZZZecorder";
    detail::toUpperAscii(value);
    // Traffic packages mark their generic liveries with ZZZZ.
    airline = value.empty() || recorder || value == "ZZZZ" ? std::string("ZZZ") : std::move(value);
    return true;
}

namespace {

// Valid as it is, fixed by fixes.xml, or reported and empty.
std::string settleTypeCode(const std::string& candidate, std::string_view path) {
    if (gf_isValidModel(candidate)) return candidate;
    const auto fix = g_modelFixes.find(candidate);
    if (fix != g_modelFixes.end()) {
        lf_addFixMessage(fmt::format("Fix: {} found in {} changed into {}", candidate, path, fix->second));
        // The replacement is returned without another validity check, so an entry in g_modelFixes
        // has to name a valid model itself.
        return fix->second;
    }
    lf_addInvalidModel(candidate, path);
    return {};
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && detail::upperAscii(a) == detail::upperAscii(b);
}

// The word after "IVAO_" when the path ends in
// <something><sep><package><sep>SimObjects<sep>Airplanes<sep>IVAO_<word><sep>aircraft.cfg
// (letter case ignored, either separator), else empty.
std::string ivaoFolderWord(std::string_view path, std::string_view package) {
    // The last five components and where the fifth from the end begins.
    std::vector<std::string_view> parts;
    std::size_t end = path.size();
    while (parts.size() < 5) {
        // The test for 0 keeps end - 1 from wrapping around when the path starts with a separator.
        const auto sep = end == 0 ? std::string_view::npos : path.find_last_of("/\\", end - 1);
        if (sep == std::string_view::npos) return {};
        parts.push_back(path.substr(sep + 1, end - sep - 1));
        end = sep;
    }
    // ".+" needs a character before the separator in front of the package folder.
    if (end == 0) return {};
    // The parts run from the end: for "D:/IVAO_MTL/SimObjects/Airplanes/IVAO_B738/aircraft.cfg"
    // parts[0] is the file name, parts[1] is "IVAO_B738" and parts[4] is "IVAO_MTL", which gives
    // "B738".
    if (!equalsIgnoringCase(parts[0], "aircraft.cfg") || !equalsIgnoringCase(parts[2], "Airplanes") ||
        !equalsIgnoringCase(parts[3], "SimObjects") || !equalsIgnoringCase(parts[4], package))
        return {};
    const std::string_view folder = parts[1];
    if (folder.size() <= 5 || !equalsIgnoringCase(folder.substr(0, 5), "IVAO_")) return {};
    const std::string_view word = folder.substr(5);
    for (char c : word)
        if (!detail::isWordChar(c)) return {};
    return std::string(word);
}

}  // namespace

std::string lf_fixTypeDesignator(std::string_view path, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        std::string candidate = lf_readIcaoTypeDesignator(line);
        // The first non-empty designator decides, even when it proves invalid; base_container is
        // only consulted when no line has one.
        if (!candidate.empty()) return settleTypeCode(candidate, path);
    }
    return lf_fixBaseContainer(path, lines);
}

std::string lf_fixBaseContainer(std::string_view path, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        std::string candidate = lf_readBaseContainer(line);
        if (!candidate.empty()) return settleTypeCode(candidate, path);
    }
    // Paths with either fragment get no message, but the result is empty for them as well.
    if (path.find("pmdg-aircraft-7") == std::string_view::npos && path.find("fnx-aircraft-3") == std::string_view::npos)
        lf_addSectionError(fmt::format("Line icao_type_designator= is missing in [General] section of {}", path));
    return {};
}

std::string lf_fixModelFromPath(std::string_view path) {
    std::string word = ivaoFolderWord(path, "IVAO_MTL");
    if (word.empty()) word = ivaoFolderWord(path, "ivao_x-csl");
    if (word.empty()) {
        lf_addInvalidModel("  ", path);
        return {};
    }
    // A folder word such as "B738WLfa" is cut to "B738". Its letter case is kept for the lookups.
    if (word.size() > 4) word.resize(4);
    return settleTypeCode(word, path);
}

void lf_finishLiveryRecord(std::string code, SectionValues& section, std::string_view path, std::string_view folder,
                           bool& registerTitle, std::list<LiveryData>& records) {
    // The tables see the code as written, before a fourth letter is removed below.
    if (g_pvtFixes.contains(code) || g_govFixes.contains(code)) {
        lf_addFixMessage(fmt::format("Fix: {} found in {} changed into {}", code, path, "PVT"));
        code = "PVT";
    }
    // "DLHX" and "DLHC" both become "DLH"; other four-letter codes go to the airline check
    // unchanged.
    if (code.size() == 4 && (code[3] == 'X' || code[3] == 'C')) code.resize(3);
    if (code.empty() || !gf_isIcaoAirline(code)) {
        lf_addInvalidAirline(code, path, section.headerLine);
        return;
    }
    // This clears the section's own value, so codes handled after ZZZ get no registration either.
    if (code == "ZZZ") section.atcId.clear();
    // "CARGO,RAMP" marks a cargo livery, "CARGO,GATE" does not. The search needs upper case, which
    // lf_procesFltSimSection provides.
    const bool cargo = section.parkingTypes.find("CARGO") != std::string::npos &&
                       section.parkingTypes.find("GATE") == std::string::npos;
    LiveryData record = lf_makeLiveryRecord(section.folderNumber, std::move(code), section.model, cargo, section.title,
                                            section.atcId, registerTitle);
    if (record.airline.empty()) {
        lf_addIncompleteSection(repeatedTitleMessage(folder, section.headerLine, section.title));
        return;
    }
    records.push_back(std::move(record));
    // Cleared only once a record is kept, so after a rejected airline the next code of the section
    // still checks and takes the title.
    registerTitle = false;
}

}  // namespace catalogue

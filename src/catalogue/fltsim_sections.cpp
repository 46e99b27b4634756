/*
 * Turns the text lines of [fltsim.N] sections into livery records and reports sections that cannot
 * be used. The numbering check works on a whole file, while the two section functions each take
 * the lines of one section with the header first. Both drop trailing filler, read the keys in one
 * pass with the small key readers, and then apply the title and airline rules. The standard path
 * takes its airlines from icao_airline and leaves the records to lf_finishLiveryRecord; the IVAO
 * path takes one airline from the title and builds its record itself. Both read g_dontUseTitles,
 * which must be filled beforehand.
 */
#include "catalogue/fltsim_sections.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "catalogue/aircraft_types.h"
#include "catalogue/detail/cfg_text.h"
#include "core/text_split.h"
#include "catalogue/livery_codes.h"
#include "core/log.h"
#include "core/parameter_catalogue.h"

namespace catalogue {

namespace {

bool startsWithComment(std::string_view line) { return line.starts_with("//"); }

bool startsWithSemicolonComment(std::string_view line) {
    const auto first = line.find_first_not_of(" \t\v\f\r\n");
    return first != std::string_view::npos && line[first] == ';';
}

// Only text is folded to lower case, so prefix must be passed in lower case or it cannot match.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// "  [fltsim.12]  " in any letter case, optionally followed by a ';' comment: the digits.
std::string_view headerDigits(std::string_view line) {
    std::size_t pos = 0;
    while (pos < line.size() && detail::isRegexBlank(line[pos])) ++pos;
    constexpr std::string_view kOpen = "[fltsim.";
    if (!startsWithIgnoringCase(line.substr(pos), kOpen)) return {};
    pos += kOpen.size();
    const std::size_t digitsStart = pos;
    while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9') ++pos;
    // At least one digit and a closing bracket are required, so "[fltsim.]" and "[fltsim.1a]" give
    // an empty result.
    if (pos == digitsStart || pos >= line.size() || line[pos] != ']') return {};
    const std::string_view digits = line.substr(digitsStart, pos - digitsStart);
    ++pos;
    while (pos < line.size() && detail::isRegexBlank(line[pos])) ++pos;
    // Only a ';' comment may follow the bracket: "[FLTSIM.12] ; new" gives "12", while
    // "[fltsim.12] new" gives an empty result.
    if (pos < line.size() && line[pos] != ';') return {};
    return digits;
}

// Drops trailing empty and "//" lines (never the header itself).
void dropTrailingNonKeyLines(std::vector<std::string>& section) {
    while (section.size() > 1 && (section.back().empty() || startsWithComment(section.back()))) section.pop_back();
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool isDontUseTitle(const std::string& title) {
    return std::find(g_dontUseTitles.begin(), g_dontUseTitles.end(), title) != g_dontUseTitles.end();
}

// Sections with these titles are left out without a message. The first two names match anywhere in
// the title, "-STUB" only at its end and only while SUPPRESS_STUB is set.
bool isSkippedTitle(std::string_view title) {
    return contains(title, "FenixA320") || contains(title, "PMDG 737") ||
           (core::SUPPRESS_STUB.value() && title.ends_with("-STUB"));
}

// Reads the registrations of a standard section's atc_id value: one good code is the
// registration; none, several or a bad one leave it empty.
std::string standardRegistration(const std::string& value, const std::string& title) {
    // Without a ';' the find gives npos and substr keeps the whole value. A value that starts with
    // ';' leaves nothing and is logged as invalid.
    const std::string_view beforeComment = std::string_view(value).substr(0, value.find(';'));
    if (beforeComment.empty()) {
        core::g_logger.logf("invalid atc_id={} ==> in: {}", value, title);
        return {};
    }
    const std::vector<std::string> codes = core::gf_splitCommaList(beforeComment);
    for (const std::string& code : codes) {
        if (code.empty()) {
            core::g_logger.logf("empty regcode in {} {}", title, value);
            return {};
        }
        // size() counts bytes, so a code with multi-byte characters can pass the limit with fewer
        // than 13 visible ones.
        if (code.size() > 12) {
            core::g_logger.logf("regcode: {}, has more than 12 chars or contains UTF16 chars in \"{}\"?", code, title);
            return {};
        }
        if (contains(code, "*")) {
            core::g_logger.logErrorf("{} {} wild cards no longer supported, atc_id skipped ", title, code);
            return {};
        }
    }
    // "D-AIZA" is returned as it is, while "D-AIZA,D-AIZB" passes every check and still gives an
    // empty result, because no single aircraft can be chosen.
    return codes.size() == 1 ? codes.front() : std::string{};
}

// Applies the rules of standardRegistration, but does not cut the value at ';' first, and treats
// one particular registration as none.
std::string ivaoRegistration(const std::string& value, const std::string& title) {
    const std::vector<std::string> codes = core::gf_splitCommaList(value);
    for (const std::string& code : codes) {
        if (code.empty()) {
            core::g_logger.logf(" empty regcode in: {}", value);
            return {};
        }
        if (code.size() > 12) {
            core::g_logger.logf("regcode: {}, has more than 12 chars in title: {}", code, title);
            return {};
        }
        if (contains(code, "*")) {
            core::g_logger.logErrorf("{} {} wild cards no longer supported, atc_id skipped ", title, code);
            return {};
        }
        if (code == "G-BAFM") return {};
    }
    return codes.size() == 1 ? codes.front() : std::string{};
}

// Whether folder/texture.<name> is a directory. Letter case is ignored, as on the
// simulator's file system, when the exact name does not exist.
bool textureFolderExists(const std::filesystem::path& textureFolder) {
    std::error_code error;
    if (std::filesystem::is_directory(textureFolder, error)) return true;
    const std::string wanted = detail::upperAscii(textureFolder.filename().string());
    // If the parent folder cannot be opened, the error_code overload gives an end iterator, so the
    // loop is skipped and the folder counts as missing.
    for (const auto& entry : std::filesystem::directory_iterator(textureFolder.parent_path(), error)) {
        std::error_code typeError;
        if (entry.is_directory(typeError) && detail::upperAscii(entry.path().filename().string()) == wanted) return true;
    }
    return false;
}

// The three word characters after the model (and a 'W' for the variant folders) and any
// blanks at the start of an IVAO title, matched in any letter case; empty when it does not fit.
std::string airlineFromIvaoTitle(std::string_view title, std::string_view model, bool variant) {
    // With model "B738" the title "B738 DLH Lufthansa" gives "DLH". For a variant folder the
    // prefix is "B738W", so "B738WDLH" gives "DLH" too.
    std::string prefix(model);
    if (variant) prefix += 'W';
    if (title.size() < prefix.size() || detail::upperAscii(title.substr(0, prefix.size())) != detail::upperAscii(prefix))
        return {};
    std::size_t pos = prefix.size();
    while (pos < title.size() && detail::isRegexBlank(title[pos])) ++pos;
    // pos never passes the end of the title, so this unsigned subtraction cannot wrap.
    if (title.size() - pos < 3) return {};
    for (std::size_t i = pos; i < pos + 3; ++i)
        if (!detail::isWordChar(title[i])) return {};
    // ".*$": the rest must not hold a line break.
    if (title.find_first_of("\r\n", pos + 3) != std::string_view::npos) return {};
    // The letters are returned in the title's own case; only the prefix comparison ignores case.
    return std::string(title.substr(pos, 3));
}

}  // namespace

std::string lf_fltsimNumber(std::string_view line) {
    if (startsWithComment(line) || startsWithSemicolonComment(line)) return {};
    const std::string_view digits = headerDigits(line);
    if (!digits.empty()) return std::string(digits);
    // Reached when headerDigits turned the line down although it holds a section opening in one of
    // these two spellings. The number 10000 lets lf_checkFltsimNumbering recognise such a header
    // after sorting.
    if (contains(line, "[fltsim.") || contains(line, "[FLTSIM.")) return "10000";
    return {};
}

bool lf_checkFltsimNumbering(const std::vector<std::string>& lines, std::string_view path) {
    std::vector<std::int32_t> numbers;
    for (const std::string& line : lines) {
        const std::string text = lf_fltsimNumber(line);
        if (text.empty()) continue;
        std::int32_t number = 0;
        // from_chars reports digits that do not fit 32 bits, such as 9999999999, as an error, and
        // the whole file is then rejected.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (error != std::errc{} || end != text.data() + text.size()) {
            core::g_logger.logErrorf("fltsim num {} incorrect", line);
            return false;
        }
        numbers.push_back(number);
    }
    if (numbers.empty()) {
        lf_addEmptyCfgFile(std::string(path));
        return false;
    }
    std::sort(numbers.begin(), numbers.end());
    for (std::size_t expected = 0; expected < numbers.size(); ++expected) {
        const std::int32_t number = numbers[expected];
        if (number == static_cast<std::int32_t>(expected)) continue;
        if (number == 10000)
            lf_addSectionError(fmt::format("{} contains a [fltsim.] section without a number", path));
        else
            lf_addSectionError(fmt::format("{} contains non-consecutive [fltsim.x] numbers at .x={}", path, number));
        return false;
    }
    return true;
}

bool lf_readTitle(std::string_view line, std::string& title) {
    const auto raw = detail::keyLineValue(line, "title");
    if (!raw) return false;
    // A title line whose value cannot be read still counts as the title line and yields an empty
    // title. lf_readTexture returns false in that case and leaves its output untouched.
    title = detail::quotedOrRawValue(*raw).value_or(std::string{});
    return true;
}

bool lf_readTexture(std::string_view line, std::string& texture) {
    const auto raw = detail::keyLineValue(line, "texture");
    if (!raw) return false;
    auto value = detail::quotedOrRawValue(*raw);
    if (!value) return false;
    texture = std::move(*value);
    return true;
}

bool lf_readAtcId(std::string_view line, std::string& atcId) {
    const auto raw = detail::keyLineValue(line, "atc_id");
    if (!raw) return false;
    std::string value = core::gf_unquote(*raw);
    // A shorter value is treated as if the line were not an atc_id line: the output stays
    // unchanged and the callers can still take a later atc_id line.
    if (value.size() < 5) return false;
    atcId = std::move(value);
    return true;
}

bool lf_readAtcParkingTypes(std::string_view line, std::string& parkingTypes) {
    const auto raw = detail::keyLineValue(line, "atc_parking_types");
    if (!raw) return false;
    std::string value = core::gf_unquote(*raw);
    if (value.empty()) return false;
    parkingTypes = std::move(value);
    return true;
}

std::string repeatedTitleMessage(std::string_view folder, std::string_view headerLine, std::string_view title) {
    return fmt::format("{} {} title \"{}\" already exists", folder, headerLine, title);
}

std::string repeatedIvaoTitleMessage(std::string_view folder, std::string_view headerLine, std::string_view title) {
    return fmt::format("{} {} title already exists: {}", folder, headerLine, title);
}

// An empty value doubles as the "not read yet" mark for each key. A key whose value came out
// empty, such as a registration that standardRegistration refused, may therefore be read again
// from a later line, whereas a second line after a usable value drops the whole section. No record
// is appended before all lines have been read, so a dropped section leaves none behind.
void lf_procesFltSimSection(std::list<LiveryData>& records, std::int32_t folderNumber,
                            std::vector<std::string>& section, const std::string& model, std::string_view path,
                            std::string_view folder, TitleCheck titleCheck) {
    try {
        if (section.empty()) return;
        // This shortens the caller's vector. The header stays, so front() below remains valid.
        dropTrailingNonKeyLines(section);
        SectionValues values;
        values.folderNumber = folderNumber;
        values.model = model;
        values.headerLine = section.front();
        const auto dropSection = [&](std::string_view what) {
            lf_addIncompleteSection(fmt::format("{} {} {}", folder, values.headerLine, what));
        };
        std::string airlines;
        std::string value;
        for (std::size_t i = 1; i < section.size(); ++i) {
            const std::string& line = section[i];
            if (values.title.empty()) {
                if (lf_readTitle(line, value)) {
                    // Trimmed before it is stored, so a title of blanks only counts as missing and
                    // a later title line can still fill it.
                    values.title = core::gf_trim(value);
                    if (isSkippedTitle(values.title)) return;
                    continue;
                }
            } else if (lf_readTitle(line, value)) {
                dropSection("has more than one title key");
                return;
            }
            if (airlines.empty()) {
                if (lf_readIcaoAirline(line, value)) {
                    airlines = value;
                    core::gf_normalizeCommaList(airlines);
                    // The whole list is compared, so only a lone house code becomes ZZZ; "BOE,DLH"
                    // stays as it is.
                    if (lf_isHouseCode(airlines)) airlines = "ZZZ";
                    continue;
                }
            } else if (contains(line, "icao_airline")) {
                dropSection("has more than one icao_airline key");
                return;
            }
            if (values.parkingTypes.empty()) {
                if (lf_readAtcParkingTypes(line, value)) {
                    core::gf_normalizeCommaList(value);
                    detail::toUpperAscii(value);
                    values.parkingTypes = value;
                    continue;
                }
            } else if (contains(line, "atc_parking_types")) {
                dropSection("has more than one atc_parking_types key");
                return;
            }
            if (values.atcId.empty()) {
                if (lf_readAtcId(line, value)) {
                    // The title only serves the log messages here, and it is still empty when
                    // atc_id stands above title.
                    values.atcId = standardRegistration(value, values.title);
                    continue;
                }
            } else if (contains(line, "atc_id=")) {
                lf_addIncompleteSection(fmt::format("{}, {}, has more than one atc_id key", folder, values.headerLine));
                return;
            }
        }
        if (airlines.empty()) {
            const AircraftCategory category = gf_typeCategory(model);
            // Types outside these three categories fall back to PVT when no airline was read. For
            // the three categories the list stays empty and the section is dropped further down.
            if (category != Buzjets && category != Large && category != Heavy) airlines = "PVT";
        }
        if (values.title.empty()) {
            dropSection("misses title");
            return;
        }
        // Tested before the missing airline, so a title that is not wanted anyway causes no
        // message about its other keys.
        if (isDontUseTitle(values.title)) return;
        if (airlines.empty()) {
            dropSection("empty icao_airline=");
            return;
        }
        std::vector<std::string> codes = lf_splitFields(airlines);
        // "DLH,AUA,DLH" becomes AUA, DLH, so a repeated code gives one record. Sorting also puts
        // ZZZ behind ordinary three-letter codes, which matters because lf_finishLiveryRecord
        // clears the shared atcId when it meets ZZZ.
        std::sort(codes.begin(), codes.end());
        codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
        // Passed by reference through all codes: the first record kept takes the title and clears
        // the flag. Otherwise the second airline would collide with the section's own title.
        bool registerTitle = titleCheck == TitleCheck::Now;
        for (std::string& code : codes)
            lf_finishLiveryRecord(std::move(code), values, path, folder, registerTitle, records);
    } catch (const std::exception& e) {
        // Logged here because the exception itself need not name the file, then passed on to the
        // caller. Records appended before it stay in the list.
        core::g_logger.logf("exception in lf_procesFltSimSection: {}, file: {}", e.what(), path);
        throw;
    }
}

// Gives at most one record, and each rejected section returns a default LiveryData, so callers
// must test airline before using the result.
LiveryData lf_procesIvaoFltSimSection(std::int32_t folderNumber, std::vector<std::string>& section,
                                      const std::string& model, std::string_view path, std::string_view folder,
                                      TitleCheck titleCheck) {
    if (section.empty()) return {};
    // In these folders the titles carry a 'W' straight after the model, which airlineFromIvaoTitle
    // then expects as part of the prefix.
    const bool variant = contains(folder, "IVAO_B738WLfa") || contains(folder, "IVAO_B739WLfa") ||
                         contains(folder, "IVAO_A320wCFM") || contains(folder, "IVAO_A320wIAE") ||
                         contains(folder, "IVAO_A319fIAEw");
    dropTrailingNonKeyLines(section);
    const std::string& header = section.front();
    const auto sectionMessage = [&](std::string_view what) {
        lf_addIncompleteSection(fmt::format("{} {}{}", folder, header, what));
    };
    // Separate flags are needed because a title may be read and be empty. A second title line
    // therefore drops the section even after an empty first one, unlike in the standard sections.
    bool titleRead = false, textureRead = false;
    std::string rawTitle, texture, parkingTypes, atcId, value;
    for (std::size_t i = 1; i < section.size(); ++i) {
        const std::string& line = section[i];
        if (lf_readTitle(line, value)) {
            if (titleRead) {
                sectionMessage(" has more than one title key");
                return {};
            }
            titleRead = true;
            rawTitle = value;
            continue;
        }
        if (parkingTypes.empty()) {
            if (lf_readAtcParkingTypes(line, value)) {
                parkingTypes = value;  // read for its checks only: IVAO liveries are never cargo
                continue;
            }
        } else if (contains(line, "atc_parking_types")) {
            sectionMessage(" has more than one atc_parking_types key");
            return {};
        }
        if (atcId.empty()) {
            if (lf_readAtcId(line, value)) {
                atcId = ivaoRegistration(value, core::gf_trim(rawTitle));
                continue;
            }
        } else if (contains(line, "atc_id=")) {
            lf_addIncompleteSection(fmt::format("{}, {}, has more than one atc_id key", folder, header));
            return {};
        }
        // The first texture line with a value wins; later ones are ignored without a message.
        if (!textureRead && lf_readTexture(line, value)) {
            textureRead = true;
            texture = value;
        }
    }
    std::string title = core::gf_trim(rawTitle);
    if (title.size() < rawTitle.size())
        core::g_logger.logf("removed spaces around title \"{}\" --> \"{}\"", rawTitle, title);

    const std::filesystem::path textureFolder = std::filesystem::path(folder) / ("texture." + texture);
    // Checked before the title, so a section lacking both is reported for its texture folder only.
    if (!textureFolderExists(textureFolder)) {
        lf_addIncompleteSection(fmt::format("{} {} does not exist", textureFolder.string(), header));
        return {};
    }
    if (title.empty()) {
        sectionMessage(" misses title");
        return {};
    }
    if (isDontUseTitle(title)) return {};

    std::string code = airlineFromIvaoTitle(title, model, variant);
    if (code.empty()) {
        sectionMessage(" misses airlinecode in title");
        return {};
    }
    // House codes are compared in upper case while the code keeps the title's letter case, so only
    // an upper-case one becomes ZZZ here.
    if (lf_isHouseCode(code)) code = "ZZZ";
    if (!gf_isIcaoAirline(code)) {
        lf_addInvalidAirline(code, path, header);
        return {};
    }
    if (code == "ZZZ") atcId.clear();
    LiveryData record = lf_makeLiveryRecord(folderNumber, std::move(code), model, false, title, std::move(atcId),
                                            titleCheck == TitleCheck::Now);
    // An empty airline in the new record is taken to mean that the title is already in use; the
    // record is still returned, and the caller sees it as none.
    if (record.airline.empty()) lf_addIncompleteSection(repeatedIvaoTitleMessage(folder, header, title));
    return record;
}

}  // namespace catalogue

// Look-ups in the aircraft database: registrations and scenery publishers.
#include <optional>
#include <regex>

#include <fmt/format.h>

#include "catalogue/dbase.h"
#include "catalogue/detail/publisher_patterns.h"
#include "catalogue/regcode_scrambling.h"
#include "core/log.h"

namespace catalogue {

namespace {

const DbaseRegistrationRecord* lf_findExact(const std::string& key) {
    auto it = g_dbaseRegistrations.find(key);
    return it == g_dbaseRegistrations.end() ? nullptr : &it->second;
}

// Queries often lack the '-' of the stored form: "PHXBA" is stored "PH-XBA", "DAXNA" "D-AXNA".
const DbaseRegistrationRecord* lf_findRegistration(std::string_view registration) {
    if (registration.empty()) return nullptr;
    const std::string query(registration);
    if (const auto* found = lf_findExact(query)) return found;
    if (query.size() < 5 || query.find('-') != std::string::npos) return nullptr;
    if (const auto* found = lf_findExact(query.substr(0, 2) + '-' + query.substr(2))) return found;
    return lf_findExact(query.substr(0, 1) + '-' + query.substr(1));
}

// One compiled expression per entry of g_publisherPatterns; none for an invalid pattern.
std::vector<std::vector<std::optional<std::regex>>> g_compiledPublisherPatterns;

// The pattern must match within the whole path: ".*" + pattern + ".*" as a full match, which
// differs from a plain search for patterns with a top-level '|' ("a|b" means "ends in a or
// begins with b").
std::optional<std::regex> lf_compile(std::string_view pattern) {
    if (detail::lf_publisherPatternFault(pattern)) return std::nullopt;
    try {
        const std::string wrapped = ".*" + std::string(pattern) + ".*";
        return std::regex(wrapped, std::regex::ECMAScript | std::regex::icase);
    } catch (const std::exception&) {
        core::g_logger.log("EXCEPTION ");
        return std::nullopt;
    }
}

// The head of a pattern for a log line: a refused pattern may be 100,000 characters long.
std::string lf_patternHead(std::string_view pattern) {
    constexpr std::size_t kShown = 60;
    return pattern.size() <= kShown ? std::string(pattern) : std::string(pattern.substr(0, kShown)) + "...";
}

}  // namespace

namespace detail {

void lf_compilePublisherPatterns() {
    g_compiledPublisherPatterns.clear();
    g_compiledPublisherPatterns.reserve(g_publisherPatterns.size());
    for (const auto& group : g_publisherPatterns) {
        auto& compiled = g_compiledPublisherPatterns.emplace_back();
        for (const std::string& pattern : group) {
            if (const auto fault = lf_publisherPatternFault(pattern))
                core::g_logger.logErrorf("publisher pattern \"{}\" refused: {}", lf_patternHead(pattern), *fault);
            compiled.push_back(lf_compile(pattern));
        }
    }
}

}  // namespace detail

std::optional<DbaseRegistrationRecord> gf_lookupRegistration(std::string_view registration) {
    if (const auto* found = lf_findRegistration(registration)) return *found;
    return std::nullopt;
}

bool gf_isKnownRegistration(std::string_view registration) { return lf_findRegistration(registration) != nullptr; }

std::string gf_airlineOfRegistration(std::string_view registration) {
    const auto* found = lf_findRegistration(registration);
    return found ? found->airline : std::string();
}

std::string gf_modelOfRegistration(std::string_view registration) {
    const auto* found = lf_findRegistration(registration);
    return found ? found->model : std::string();
}

std::string gf_operatorOfRegistration(std::string_view registration) {
    const auto* found = lf_findRegistration(registration);
    return found ? found->operatorCode : std::string();
}

bool gf_matchPublisherPattern(std::string_view path, std::string_view pattern) {
    const std::optional<std::regex> compiled = lf_compile(pattern);
    return compiled && std::regex_match(path.begin(), path.end(), *compiled);
}

std::string gf_findPublisher(std::string_view path) {
    // Patterns set without the reader (no compiled form) are compiled per test instead;
    // nothing here writes shared state, so any thread may search.
    const bool compiledReady = g_compiledPublisherPatterns.size() == g_publisherPatterns.size();
    for (std::size_t g = 0; g < g_publisherPatterns.size(); ++g) {
        const auto& group = g_publisherPatterns[g];
        for (std::size_t p = 0; p < group.size(); ++p) {
            if (path.find(group[p]) != std::string_view::npos) return group.front();
            const bool matches = compiledReady ? (g_compiledPublisherPatterns[g][p] &&
                                                  std::regex_match(path.begin(), path.end(), *g_compiledPublisherPatterns[g][p]))
                                               : gf_matchPublisherPattern(path, group[p]);
            if (matches) return group.front();
        }
    }
    return "unknown";
}

std::string gf_xmlAttributeText(const pugi::xml_node& node, const char* name) {
    return node.attribute(name).value();  // pugixml gives "" for a missing node or attribute
}

std::string lf_attributeText(const pugi::xml_node& node, const char* name) {
    return lf_decryptTypeCode(gf_xmlAttributeText(node, name));
}

}  // namespace catalogue

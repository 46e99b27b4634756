/*
 * Reads and writes settings as entries of one XML file. A save goes from the typed object to
 * saveOneValue, which loads the file, changes or appends one entry and writes the whole document
 * back, all under one recursive lock. A read works on a document the caller has already loaded: it
 * finds the entry by an XPath query, stores its value or the default, and reports whether the
 * entry was there. The file's path has its own lock, held only while the path is worked out,
 * copied or replaced.
 */
#include "core/parameters_xml.h"

#include <charconv>
#include <system_error>

#include <fmt/format.h>

#include "core/file_utils.h"
#include "core/log.h"
#include "core/parameter_registry.h"
#include "core/product.h"
#include "platform/os/known_folders.h"

namespace core {
namespace {

std::mutex g_pathMutex;
std::filesystem::path g_path;  // empty until first use or set

}  // namespace

std::filesystem::path gf_parametersXmlPath() {
    std::lock_guard lock(g_pathMutex);
    // Empty means not set, so setting an empty path brings the default back on the next call.
    if (g_path.empty()) {
        g_path = platform::gf_knownFolderPath(platform::kCsidlAppData) / std::string(kProductShortName) / std::string(g_parametersFileName);
    }
    return g_path;
}

void gf_setParametersXmlPath(const std::filesystem::path& path) {
    std::lock_guard lock(g_pathMutex);
    g_path = path;
}

// Recursive because each save() holds it while saveOneValue locks it again; a plain mutex would
// deadlock there.
std::recursive_mutex& gf_parametersFileMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

// The key goes into the quoted XPath text unescaped, so it must not contain an apostrophe.
std::string gf_parameterQuery(std::string_view key) {
    return fmt::format("/parameters/parameter[@name='{}']", key);
}

pugi::xml_node gf_findParameterNode(const pugi::xml_node& document, std::string_view key) {
    try {
        return document.select_node(gf_parameterQuery(key).c_str()).node();
    } catch (const pugi::xpath_exception& e) {
        // A malformed query ends up looking like a missing entry, apart from this log line.
        g_logger.logErrorf("parameter query for {} failed: {}", key, e.what());
        return {};
    }
}

namespace {
pugi::xml_node lf_appendEntry(pugi::xml_node parent, std::string_view key, std::string_view value) {
    if (!parent) return {};
    pugi::xml_node node = parent.append_child("parameter");
    if (!node) return {};
    // pugixml wants null-terminated text, which a string_view does not promise, hence the copies.
    const std::string keyText(key);
    const std::string valueText(value);
    if (!node.append_attribute("name").set_value(keyText.c_str())) return {};
    if (!node.append_attribute("value").set_value(valueText.c_str())) return {};
    return node;
}
}  // namespace

bool gf_appendBoolParameterNode(pugi::xml_node parent, std::string_view key, bool value) {
    return static_cast<bool>(lf_appendEntry(parent, key, gf_boolText(value)));
}

bool gf_appendIntParameterNode(pugi::xml_node parent, std::string_view key, std::int32_t value) {
    return static_cast<bool>(lf_appendEntry(parent, key, std::to_string(value)));
}

bool gf_appendParameterNode(pugi::xml_node parent, std::string_view key, std::string_view value) {
    return static_cast<bool>(lf_appendEntry(parent, key, value));
}

// The match is case-sensitive and may sit anywhere in the key.
bool lf_isFolderParameter(std::string_view key) {
    return key.find("lfolder") != std::string_view::npos || key.find("afolder") != std::string_view::npos;
}

// Only the first character counts: "yes" and "1" give true, while "on", "0" and " true" (leading
// blank) give false.
bool gf_parseParameterBool(std::string_view text) {
    if (text.empty()) return false;
    const char c = text.front();
    return c == '1' || c == 't' || c == 'T' || c == 'y' || c == 'Y';
}

double gf_xmlAttributeAsDouble(const pugi::xml_node& element, const char* attributeName) {
    if (!element) return 0.0;
    const pugi::xml_attribute attribute = element.attribute(attributeName);
    if (!attribute) return 0.0;
    // Like strtod, but never under the locale: leading blanks and a '+' are accepted.
    std::string_view text = attribute.value();
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
        text.remove_prefix(1);
    // from_chars accepts neither leading blanks nor a plus sign, so both are stripped first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0.0;
    // Parsing stops at the first character that does not fit: "12.5nm" gives 12.5. Text without a
    // number, or one out of range, gives 0.0.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    return ec == std::errc() ? value : 0.0;
}

bool gf_xmlAttributeAsBool(const pugi::xml_node& element, const char* attributeName) {
    if (!element) return false;
    const pugi::xml_attribute attribute = element.attribute(attributeName);
    return attribute && gf_parseParameterBool(attribute.value());
}

namespace detail {

bool loadParametersFile(pugi::xml_document& document, bool& unreadable, std::string& problem) {
    unreadable = false;
    problem.clear();
    const std::filesystem::path path = gf_parametersXmlPath();
    const pugi::xml_parse_result result = document.load_file(path.c_str());
    if (result) return true;
    std::error_code ec;
    // A missing file is the normal first-run case: the caller gets false with unreadable still
    // false, and nothing is reported.
    if (result.status == pugi::status_file_not_found || !std::filesystem::exists(path, ec)) return false;
    unreadable = true;
    const std::filesystem::path aside = path.parent_path() / std::string(kUnreadableParametersFileName);
    // The error code version does not throw; a failed rename only changes the wording of the
    // problem text.
    std::filesystem::rename(path, aside, ec);
    problem = fmt::format("The settings file \"{}\" could not be read ({}), {} \"{}\"", path.string(),
                          result.description(), ec ? "and could not be kept as" : "kept as", aside.string());
    // A failed parse can leave part of the tree behind, and the caller goes on to append to this
    // document.
    document.reset();
    return false;
}

void saveOneValue(std::string_view key, const std::string& valueText, const std::string& logLine) {
    std::lock_guard lock(gf_parametersFileMutex());
    pugi::xml_document document;
    bool unreadable = false;
    std::string problem;
    const bool loaded = detail::loadParametersFile(document, unreadable, problem);
    if (unreadable) g_logger.logError(problem);
    // Also empty when the file parsed but has no "parameters" element; one is then appended.
    pugi::xml_node root = loaded ? document.child("parameters") : pugi::xml_node();
    if (!root) {
        root = document.append_child("parameters");
        // A file that could not be read was kept aside: write every setting we hold, not just this one.
        if (unreadable) gf_appendAllParameters(root);
    }
    // Searched only after the refill above, which may already have added this key; appending
    // without looking would make a duplicate.
    pugi::xml_node node = gf_findParameterNode(document, key);
    if (node) {
        pugi::xml_attribute attribute = node.attribute("value");
        if (!attribute) attribute = node.append_attribute("value");  // else the change would be lost
        attribute.set_value(valueText.c_str());
    } else {
        gf_appendParameterNode(root, key, valueText);
    }
    // Logged before the write, so on failure the change line is followed by the failure line.
    gf_logLine(logLine);
    if (!gf_saveXmlDocumentWhole(document, gf_parametersXmlPath())) gf_logLine("saving xml did not work?");
}

}  // namespace detail

void gf_removeParameter(const Parameter& parameter) {
    std::lock_guard lock(gf_parametersFileMutex());
    pugi::xml_document document;
    const std::filesystem::path path = gf_parametersXmlPath();
    // Without a loadable file there is nothing to remove, so it is neither created nor renamed
    // here.
    if (!document.load_file(path.c_str())) return;
    pugi::xml_node root = document.child("parameters");
    if (root) {
        const pugi::xml_node node = gf_findParameterNode(document, parameter.name);
        // The query searches the whole document, but remove_child only works on a direct child of
        // this root.
        if (node && node.parent() == root) {
            root.remove_child(node);
            gf_logLine("Parameter " + parameter.name + " removed");
        }
    }
    if (!gf_saveXmlDocumentWhole(document, path)) gf_logLine("saving xml did not work?");
}

// ---- per-type read, save and log ----

void BoolParameter::log() const { gf_logLine(fmt::format("{}={}", name, gf_boolText(value()))); }
void IntParameter::log() const { gf_logLine(fmt::format("{}={}", name, value())); }
void StringParameter::log() const { gf_logLine(fmt::format("{}={}", name, value())); }

// The default applies only when the entry is missing; an entry without a "value" attribute reads
// as false.
bool BoolParameter::read(const pugi::xml_document& document) {
    const pugi::xml_node node = gf_findParameterNode(document, name);
    setValue(node ? gf_xmlAttributeAsBool(node, "value") : defaultValue);
    log();
    return static_cast<bool>(node);
}

// Only a value from the file is clamped: with limits 10 and 300, "500" becomes 300, and an entry
// without a "value" attribute reads as 0 and becomes 10.
bool IntParameter::read(const pugi::xml_document& document, bool logIt) {
    const pugi::xml_node node = gf_findParameterNode(document, name);
    // pugixml's integer rule: blanks skipped, sign, 0x prefix, stops at the first other
    // character, 0 without digits, saturating at the 32-bit limits.
    setValue(node ? clamp(node.attribute("value").as_int(0)) : defaultValue);
    if (logIt) log();
    return static_cast<bool>(node);
}

// An entry with an empty value stays empty and does not fall back to the default.
bool StringParameter::read(const pugi::xml_document& document) {
    const pugi::xml_node node = gf_findParameterNode(document, name);
    setValue(node ? std::string(node.attribute("value").value()) : defaultValue);
    log();
    return static_cast<bool>(node);
}

// Each save reads the value under the file's lock: a start-up read that sets the value in
// between cannot leave the file and the memory apart.
void BoolParameter::save() const {
    std::lock_guard lock(gf_parametersFileMutex());
    const bool v = value();
    detail::saveOneValue(name, gf_boolText(v), fmt::format("{}={}", name, gf_boolText(v)));
}

void IntParameter::save() const {
    std::lock_guard lock(gf_parametersFileMutex());
    // Read once, so the file and the log line show the same number even if another thread sets a
    // new one meanwhile.
    const std::int32_t v = value();
    detail::saveOneValue(name, std::to_string(v), fmt::format("{}={}", name, v));
}

void StringParameter::save() const {
    std::lock_guard lock(gf_parametersFileMutex());
    const std::string v = value();
    detail::saveOneValue(name, v, fmt::format("{}={}", name, v));
}

}  // namespace core

#include "airports/learned_hand_edits.h"

#include <algorithm>
#include <map>
#include <span>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace airports {

namespace {

constexpr std::size_t kShownCharacters = 40;

// The elements the writer of a learned file makes, by the element that holds them.
bool lf_writtenElement(const pugi::xml_node& parent, const pugi::xml_node& node) {
    if (node.type() != pugi::node_element) return false;
    const std::string_view name = node.name();
    const std::string_view parentName = parent.type() == pugi::node_document ? "" : parent.name();
    if (parentName.empty()) return name == "meta" || name == "parameters" || name == "parkpositions";
    if (parentName == "meta") return name == "info";
    if (parentName == "parameters") return name == "parameter";
    if (parentName == "parkpositions") return name == "parkpos";
    if (parentName == "parkpos") return name == "opt";
    return false;
}

// The attribute that tells apart the elements of one name; nullptr when their order does.
const char* lf_keyAttribute(std::string_view name) {
    if (name == "info" || name == "parameter") return "name";
    if (name == "parkpos") return "id";
    return nullptr;
}

// The written element that stands for the element as read: the one with the same key, else
// the one of the same name at the same place among its kind (the n-th opt of a stand).
pugi::xml_node lf_counterpart(const pugi::xml_node& asRead, const pugi::xml_node& writtenParent,
                              std::map<std::string, int>& seenOfName) {
    const int place = seenOfName[asRead.name()]++;
    if (const char* key = lf_keyAttribute(asRead.name()))
        return writtenParent.find_child_by_attribute(asRead.name(), key, asRead.attribute(key).value());
    int index = 0;
    for (const pugi::xml_node candidate : writtenParent.children(asRead.name()))
        if (index++ == place) return candidate;
    return {};
}

// The attributes the program reads and writes, by element; none for the containers (and for
// the elements it does not know), which it writes without attributes.
std::span<const std::string_view> lf_knownAttributes(std::string_view element) {
    static constexpr std::string_view kNamed[] = {"name", "value"};
    static constexpr std::string_view kParkpos[] = {"id",     "latitude", "longitude", "heading", "radius",
                                                    "cargo",  "ramp",     "heli",      "manual",  "radius_change",
                                                    "cargo_change"};
    static constexpr std::string_view kOpt[] = {"reg", "airl", "type", "soft", "day", "hh", "cs"};
    if (element == "info" || element == "parameter") return kNamed;
    if (element == "parkpos") return kParkpos;
    if (element == "opt") return kOpt;
    return {};
}

bool lf_handMadeAttribute(const pugi::xml_node& element, const pugi::xml_attribute& attribute) {
    const std::span<const std::string_view> known = lf_knownAttributes(element.name());
    return std::find(known.begin(), known.end(), attribute.name()) == known.end();
}

// An attribute of the user's own on an element the program writes (a note on a stand).
void lf_carryAttributes(const pugi::xml_node& asRead, pugi::xml_node written) {
    for (const pugi::xml_attribute attribute : asRead.attributes())
        if (lf_handMadeAttribute(asRead, attribute) && !written.attribute(attribute.name()))
            written.append_copy(attribute);
}

std::string lf_shortened(std::string_view text) {
    if (text.size() <= kShownCharacters) return std::string(text);
    return std::string(text.substr(0, kShownCharacters)) + "...";
}

std::string lf_describe(const pugi::xml_node& node) {
    switch (node.type()) {
        case pugi::node_comment:
            return fmt::format("comment <!--{}-->", lf_shortened(node.value()));
        case pugi::node_element:
            return fmt::format("element <{}>", node.name());
        case pugi::node_pi:
            return fmt::format("processing instruction <?{} {}?>", node.name(), lf_shortened(node.value()));
        case pugi::node_doctype:
            return fmt::format("document type <!DOCTYPE {}>", lf_shortened(node.value()));
        case pugi::node_declaration:
            return "XML declaration";
        case pugi::node_cdata:
            return fmt::format("character data <![CDATA[{}]]>", lf_shortened(node.value()));
        default:
            return fmt::format("text \"{}\"", lf_shortened(node.value()));
    }
}

void lf_collectHandEdits(const pugi::xml_node& asRead, std::vector<std::string>& notKept) {
    for (const pugi::xml_attribute attribute : asRead.attributes())
        if (lf_handMadeAttribute(asRead, attribute))
            notKept.push_back(fmt::format("attribute {}=\"{}\" of <{}>", attribute.name(),
                                          lf_shortened(attribute.value()), asRead.name()));
    for (const pugi::xml_node child : asRead.children()) {
        if (lf_writtenElement(asRead, child))
            lf_collectHandEdits(child, notKept);
        else
            notKept.push_back(lf_describe(child));
    }
}

// Walks the children as read in order: a written element found again becomes the place after
// which the next hand-made part goes (and its own children are walked); a hand-made part is
// copied there and becomes that place itself, so that a run of them keeps its order.
void lf_carryChildren(const pugi::xml_node& asRead, pugi::xml_node written, std::vector<std::string>& notKept) {
    pugi::xml_node place;  // none: at the start
    std::map<std::string, int> seenOfName;
    for (const pugi::xml_node child : asRead.children()) {
        if (lf_writtenElement(asRead, child)) {
            const pugi::xml_node counterpart = lf_counterpart(child, written, seenOfName);
            if (counterpart) {
                place = counterpart;
                lf_carryAttributes(child, counterpart);
                lf_carryChildren(child, counterpart, notKept);
            } else {
                lf_collectHandEdits(child, notKept);
            }
            continue;
        }
        const pugi::xml_node copy = place ? written.insert_copy_after(child, place) : written.prepend_copy(child);
        if (copy)
            place = copy;
        else
            notKept.push_back(lf_describe(child));
    }
}

}  // namespace

std::vector<std::string> gf_carryOverHandEdits(const pugi::xml_document& asRead, pugi::xml_document& written) {
    std::vector<std::string> notKept;
    lf_carryChildren(asRead, written, notKept);
    return notKept;
}

}  // namespace airports

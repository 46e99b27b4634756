/*
 * Writes and checks the identifying header of the program's XML data files. Both directions take
 * their keys from the same global items, so a renamed item changes writing and lookup together.
 * Writing leaves the values of author, date and version alone, while checking loads what it finds
 * into them.
 */
#include "core/meta_info.h"

#include <fmt/format.h>

#include "core/log.h"
#include "core/product.h"
#include "core/time_text.h"
#include "core/version.h"

namespace core {

StringParameter g_metaAuthor{"author", ""};
StringParameter g_metaDate{"date", ""};
StringParameter g_metaVersion{"version", ""};
StringParameter g_metaCopyright{"copyright", "Copyright (c) Vurn. Free for private use with the Vurn program only."};

std::string lf_metaInfoQuery(std::string_view key) { return fmt::format("/meta/info[@name='{}']", key); }

namespace {

bool lf_appendMetaInfoNode(pugi::xml_node meta, std::string_view key, const std::string& value) {
    pugi::xml_node info = meta.append_child("info");
    if (!info) return false;
    // The view need not end in a null character, which set_value relies on, so the key is copied
    // first.
    const std::string keyText(key);
    return info.append_attribute("name").set_value(keyText.c_str()) &&
           info.append_attribute("value").set_value(value.c_str());
}

}  // namespace

bool gf_writeMetaInfo(pugi::xml_document& document) {
    pugi::xml_node meta = document.append_child("meta");
    if (!meta) return false;
    return lf_appendMetaInfoNode(meta, g_metaAuthor.name, std::string(kProductShortName)) &&
           lf_appendMetaInfoNode(meta, g_metaVersion.name, gf_versionToText(g_programVersion)) &&
           lf_appendMetaInfoNode(meta, g_metaDate.name, gf_dateText()) &&
           lf_appendMetaInfoNode(meta, g_metaCopyright.name, g_metaCopyright.value());
}

bool gf_readMetaInfo(const pugi::xml_document& document, StringParameter& item) {
    const pugi::xml_node info = document.select_node(lf_metaInfoQuery(item.name).c_str()).node();
    // A missing node empties the item, so no value from an earlier file lingers; a node without a
    // value attribute also gives "" but counts as found.
    item.setValue(info ? std::string(info.attribute("value").value()) : std::string());
    return static_cast<bool>(info);
}

bool gf_checkMetaInfo(const pugi::xml_document& document) {
    // Stops at the first missing item, leaving the later ones as they were. Presence is tested,
    // not what the texts say.
    const bool ok = gf_readMetaInfo(document, g_metaAuthor) && gf_readMetaInfo(document, g_metaDate) &&
                    gf_readMetaInfo(document, g_metaVersion);
    if (!ok) g_logger.logError("meta data incorrect?");
    return ok;
}

}  // namespace core

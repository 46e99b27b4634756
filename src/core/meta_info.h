#pragma once
// The header of the program's own XML data files (parking files, LiveriesScanned.xml), a
// top-level element written before the file's own content:
//   <meta>
//       <info name="author" value="Vurn" />
//       <info name="version" value="9.0.1" />
//       <info name="date" value="Jun  6, 2024" />
//       <info name="copyright" value="..." />
//   </meta>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "core/parameters.h"

namespace core {

extern StringParameter g_metaAuthor;     // "author"
extern StringParameter g_metaDate;       // "date"
extern StringParameter g_metaVersion;    // "version"
extern StringParameter g_metaCopyright;  // "copyright", fixed text

// "/meta/info[@name='KEY']"
std::string lf_metaInfoQuery(std::string_view key);

// Appends the meta element with its four items; false when an item could not be appended.
bool gf_writeMetaInfo(pugi::xml_document& document);

// Reads one item's value from the header into the item; false ("" taken) when missing.
bool gf_readMetaInfo(const pugi::xml_document& document, StringParameter& item);

// True when the header names author, date and version; else logs "meta data incorrect?".
bool gf_checkMetaInfo(const pugi::xml_document& document);

}  // namespace core

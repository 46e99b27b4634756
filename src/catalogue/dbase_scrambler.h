#pragma once
// Turns a readable dbase source document (dbase.xml's structure with plain codes) into the
// stored form with every code scrambled, so that the data is written and reviewed in plain
// text. Used by the dbase generator tool and by tests that build documents in memory.
//
// A value (or one piece of a comma list) that starts with '=' is stored as it stands without
// the '=': that writes deliberately unscrambled or damaged entries for tests.
#include <random>
#include <string_view>

#include <pugixml.hpp>

namespace catalogue {

// Throws std::invalid_argument naming the value that cannot be scrambled.
void gf_scrambleDbaseSource(const pugi::xml_document& plain, pugi::xml_document& stored, std::mt19937& engine);

// The same for a source text; returns the stored document as text.
std::string gf_scrambleDbaseSourceText(std::string_view plainXml, std::mt19937& engine);

}  // namespace catalogue

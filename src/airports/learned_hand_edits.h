#pragma once
// What a user adds by hand to a learned parking file and the program does not write itself:
// comments, processing instructions (<?editor ...?>), a <!DOCTYPE ...>, the XML declaration
// as written (with its encoding and standalone), elements it does not know (<notes>), text,
// attributes it does not know on its own elements (a note="..." on a stand). The save writes the learned file anew; these parts are
// carried over from the file as it lies on disk, each in its place.
#include <string>
#include <vector>

#include <pugixml.hpp>

namespace airports {

// Flags for reading a learned file with every part a user may add by hand, so that a save can
// keep them: comments, processing instructions, a document type, the XML declaration.
inline constexpr unsigned kLearnedFileParseFlags =
    pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_doctype | pugi::parse_declaration;

// Copies every node of asRead that the writer does not make into written, right after the
// counterpart of the node it followed (an element the writer makes: the same name, and for a
// parameter, meta info or parkpos the same name or id), and every attribute it does not know
// onto the counterpart of its element. Returns a short description of each part that has no
// place in written (it lies in an element the save no longer writes); empty when all were kept.
std::vector<std::string> gf_carryOverHandEdits(const pugi::xml_document& asRead, pugi::xml_document& written);

}  // namespace airports

#pragma once
// How a learned parking file lies on disk beyond what its XML says: the encoding of its
// characters, a byte order mark before them and its line ends. A user's editor on Windows
// saves a mark and CR LF line ends; the save writes the file again the way it found it, where
// it wrote UTF-8 without a mark and with LF before.
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace airports {

struct LearnedFileLayout {
    pugi::xml_encoding encoding = pugi::encoding_utf8;
    bool byteOrderMark = false;
    bool crLf = false;  // the file's first line ends in CR LF
};

// The layout of a file's bytes, in the encoding the XML parser found them in (its parse
// result's encoding; any other than UTF-8, UTF-16, UTF-32 and Latin-1 counts as UTF-8).
LearnedFileLayout gf_learnedFileLayout(std::string_view bytes, pugi::xml_encoding encoding);

// The document as the save writes it (tab indents, one node a line) in that layout.
std::string gf_learnedFileBytes(const pugi::xml_document& document, const LearnedFileLayout& layout);

}  // namespace airports

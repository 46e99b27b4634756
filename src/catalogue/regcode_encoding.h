#pragma once
// Writers of the scrambled forms that lf_decryptTypeCode and gf_decryptAirline read:
// used by the dbase.xml generator and by tests that build documents in memory.
#include <random>
#include <string>
#include <string_view>

namespace catalogue {

// True when every character can be scrambled and read back: 'A'..'Z', '0'..'9', '-' and
// the other characters of the scrambling range ('-'..'Z').
bool gf_isScramblableText(std::string_view plain);

// A type code of 2, 3 or 4 characters; throws std::invalid_argument otherwise or when a
// character is outside the scrambling range.
std::string gf_encodeTypeCode(std::string_view plainType);
// A 3-character airline code to its 6-character stored form; the three filler characters
// are drawn from the engine. Throws std::invalid_argument like gf_encodeTypeCode.
std::string gf_encodeAirline(std::string_view plainAirline, std::mt19937& engine);

}  // namespace catalogue

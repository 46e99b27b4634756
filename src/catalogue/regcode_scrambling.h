#pragma once
// The character routines that scramble the codes stored in dbase.xml and the daily
// data-check stamp. Every scrambled character lies in '-'..'Z' (no '+', ',', blank,
// '"' or '&'), so scrambled values stay valid inside XML attributes and comma lists.
#include <string>
#include <string_view>

namespace catalogue {

// Scrambles with the position key; '+' passes unchanged. Throws std::runtime_error
// ("regcode encrypt error") on a lower-case letter.
std::string gf_encryptRegcode(std::string_view plain);
// The inverse of gf_encryptRegcode; never throws.
std::string lf_decryptRegcodeField(std::string_view scrambled);
// 6 scrambled characters to a 3-letter airline code; "" for ""; a 3-character code passes
// unchanged with an error line; any other length throws std::runtime_error.
std::string gf_decryptAirline(std::string_view scrambled);
// 3 characters give 3, 4 give 4, anything else 2 (a 1-character text gives "" and an error
// line). Never throws.
std::string lf_decryptTypeCode(std::string_view scrambled);

}  // namespace catalogue
